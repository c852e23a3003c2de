#include "DirectDb.h"
#include "LockingPeer.h"
#include "Unprivileged.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "tests/support/DebugLog.h"
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

const char kPassword[] = PLUMTARN_DB_PASSWORD;

void Put32(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

// A legacy file: seven header integers, then per level the completed byte, three unused bytes, score, stars.
std::string LegacyFile(int32_t scoreBase, size_t size = PlayerInfo::kLegacyFileSize) {
    std::string out;
    for (int i = 0; i < 7; ++i) Put32(out, 0x01020304 * (i + 1));
    for (int k = 0; k < PlayerInfo::kLevelCount; ++k) {
        out.push_back(k % 3 == 0 ? 1 : 0);
        out.append("\xaa\xbb\xcc", 3);
        Put32(out, k == 7 ? -5 : scoreBase + k);
        Put32(out, k % 4);
    }
    out.resize(size, '\x7f');
    return out;
}

struct ProgressTest : ::testing::Test {
    void SetUp() override {
        eng::FileUtils::getInstance()->setWritablePath(dir.path());
        Fresh();
    }
    void TearDown() override { ReleaseGameWorld(); }
    // A new process's view: a new record and a new connection.
    PlayerInfo* Fresh() {
        PlayerInfo::Destroy();
        sqliteDB::Destroy();
        PlayerInfo::Create();
        return PlayerInfo::share();
    }
    PlayerInfo* Loaded() {
        PlayerInfo* p = Fresh();
        EXPECT_TRUE(p->Load());
        return p;
    }
    std::map<std::string, std::string> Stored() {
        sqliteDB::Destroy();
        return DirectDb(dir.file("UserData.db"), kPassword).values();
    }
    TempDir dir;
};

TEST_F(ProgressTest, Singleton) {
    PlayerInfo* p = PlayerInfo::share();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(PlayerInfo::Create());
    EXPECT_EQ(PlayerInfo::share(), p);
    PlayerInfo::Destroy();
    EXPECT_EQ(PlayerInfo::share(), nullptr);
}

TEST_F(ProgressTest, NothingStored) {
    PlayerInfo* p = Loaded();
    EXPECT_EQ(p->GetLastLevel(), 1);
    EXPECT_EQ(p->GetTotalScore(), 0);
    EXPECT_EQ(p->GetTotalStars(), 0);
    EXPECT_TRUE(Stored().empty()); // loading writes nothing
}

TEST_F(ProgressTest, LastLevel) {
    const struct {
        std::set<int> completed; // level numbers
        int32_t last;
    } cases[] = {{{}, 1}, {{1}, 2}, {{1, 2, 3, 6}, 4}, {{2, 3}, 1}};
    for (const auto& c : cases) {
        PlayerInfo* p = Fresh();
        for (int n : c.completed) p->records[n - 1].completed = true;
        EXPECT_EQ(p->GetLastLevel(), c.last);
    }
    PlayerInfo* p = Fresh();
    for (auto& r : p->records) r.completed = true;
    EXPECT_EQ(p->GetLastLevel(), 50);
}

TEST_F(ProgressTest, Totals) {
    PlayerInfo* p = Fresh();
    for (int i = 0; i < PlayerInfo::kLevelCount; ++i) {
        p->records[i].score = 2000000000; // the sum does not fit in 32 bits
        p->records[i].stars = i;
    }
    EXPECT_EQ(p->GetTotalScore(), 100000000000LL);
    EXPECT_EQ(p->GetTotalStars(), 1225);
}

TEST_F(ProgressTest, SaveWritesEveryKeyAndLoadRestores) {
    PlayerInfo* p = Fresh();
    for (int i = 0; i < PlayerInfo::kLevelCount; ++i)
        p->records[i] = LevelRecord{i % 2 == 0, i * 100 - 7, i % 3, i % 2 == 0 ? 1 + i % 3 : 0};
    p->curLevel = 12;
    p->Save();

    auto rows = Stored();
    EXPECT_EQ(rows.size(), 201u);
    EXPECT_EQ(rows["SaveData"], "1");
    EXPECT_EQ(rows["level_1_completed"], "1");
    EXPECT_EQ(rows["level_1_score"], "-7");
    EXPECT_EQ(rows["level_2_completed"], "0");
    EXPECT_EQ(rows["level_50_score"], "4893");
    EXPECT_EQ(rows["level_50_stars"], "1");
    EXPECT_EQ(rows["level_49_rating"], "1");
    EXPECT_EQ(rows["level_50_rating"], "0");

    PlayerInfo* q = Loaded();
    for (int i = 0; i < PlayerInfo::kLevelCount; ++i) {
        EXPECT_EQ(q->records[i].completed, i % 2 == 0) << i;
        EXPECT_EQ(q->records[i].score, i * 100 - 7) << i;
        EXPECT_EQ(q->records[i].stars, i % 3) << i;
        EXPECT_EQ(q->records[i].rating, i % 2 == 0 ? 1 + i % 3 : 0) << i;
    }
}

// A win keeps its stars with the best score. Progress saved before the stars were kept has none stored: each
// completed level gets the stars of its best score, written at the next save; stars a level once earned stay
// when its thresholds rise.
TEST_F(ProgressTest, StarsComeFromTheBestScoresWhereNoneAreStored) {
    eng::FileUtils::getInstance()->setResourceRoot(dir.path());
    dir.write("level.csv", "Level,2,3\nid,two_stars,three_stars\n1,300,600\n2,300,600\n3,300,600\n4,300,600\n");
    for (int id : Stage::kStarTableIds) dir.write("star_lv" + std::to_string(id) + ".csv", "r,c1\nrow,c1\nr0,0\n");
    ASSERT_TRUE(Stage::Create());

    // As the game wrote it before: completed, score and stars, no rating.
    sqliteDB* store = sqliteDB::Share();
    const struct {
        bool completed;
        int32_t score;
        int32_t rating;
    } levels[] = {{true, 250, 1}, {true, 300, 2}, {true, 900, 3}, {false, 700, 0}};
    for (int n = 1; n <= 4; ++n) {
        store->setBoolForKey(("level_" + std::to_string(n) + "_completed").c_str(), levels[n - 1].completed);
        store->setIntegerForKey(("level_" + std::to_string(n) + "_score").c_str(), levels[n - 1].score);
        store->setIntegerForKey(("level_" + std::to_string(n) + "_stars").c_str(), 0);
    }
    store->setBoolForKey("SaveData", true);

    PlayerInfo* p = Loaded();
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(p->records[n - 1].rating, levels[n - 1].rating) << "level " << n;
    EXPECT_EQ(Stored().count("level_1_rating"), 0u) << "loading writes nothing";
    p->Save();
    auto rows = Stored();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(rows["level_" + std::to_string(n) + "_rating"], std::to_string(levels[n - 1].rating)) << n;

    // The thresholds rise (a re-balance): the stars stay; a win's own stars come from the table.
    sqliteDB::Share()->setIntegerForKey("level_3_rating", 3);
    Stage::shareStage()->GetLevel(3)->two_stars = 1000;
    Stage::shareStage()->GetLevel(3)->three_stars = 2000;
    EXPECT_EQ(Loaded()->records[2].rating, 3);
    EXPECT_EQ(PlayerInfo::StarsOfWin(2, 900), 1);
    EXPECT_EQ(PlayerInfo::StarsOfWin(0, 599), 2);
    EXPECT_EQ(PlayerInfo::StarsOfWin(0, 600), 3);
    EXPECT_EQ(PlayerInfo::StarsOfWin(40, 5000), 1) << "a level the table lacks";
}

TEST_F(ProgressTest, TheOldSoundKeyIsDroppedAtTheNextSave) {
    struct Case {
        const char* name;
        bool change; // the save has progress to write, or only the key to drop
    };
    for (const Case& c : {Case{"a win", true}, Case{"nothing new", false}}) {
        SCOPED_TRACE(c.name);
        std::remove(dir.file("UserData.db").c_str());
        PlayerInfo* p = Fresh();
        p->records[0] = LevelRecord{true, 120, 0};
        p->Save();
        sqliteDB::Share()->setBoolForKey("sound_on", false); // as an earlier version left it
        ASSERT_EQ(Stored().count("sound_on"), 1u);

        p = Loaded();
        EXPECT_EQ(Stored().count("sound_on"), 1u) << "loading writes nothing";
        if (c.change) p->records[1] = LevelRecord{true, 300, 0};
        p->Save();
        auto rows = Stored();
        EXPECT_EQ(rows.count("sound_on"), 0u);
        EXPECT_EQ(rows["level_1_score"], "120");
        EXPECT_EQ(rows["level_2_score"], c.change ? "300" : "0");
        EXPECT_EQ(Loaded()->records[0].score, 120);
    }
}

TEST_F(ProgressTest, LegacyFileIsMigratedOnce) {
    for (size_t size : {size_t(628), size_t(700)}) { // bytes past 628 are ignored
        SCOPED_TRACE(size);
        std::remove(dir.file("UserData.db").c_str());
        dir.write("Plumtarn.dat", LegacyFile(1000, size));

        PlayerInfo* p = Loaded();
        for (int i = 0; i < 7; ++i) EXPECT_EQ(p->legacyHeader[i], 0x01020304 * (i + 1));
        for (int k = 0; k < PlayerInfo::kLevelCount; ++k) {
            EXPECT_EQ(p->records[k].completed, k % 3 == 0) << k;
            EXPECT_EQ(p->records[k].score, k == 7 ? -5 : 1000 + k) << k;
            EXPECT_EQ(p->records[k].stars, k % 4) << k;
        }
        auto rows = Stored();
        EXPECT_EQ(rows.size(), 201u);
        EXPECT_EQ(rows["SaveData"], "1");
        EXPECT_EQ(rows["level_8_score"], "-5");
        EXPECT_TRUE(std::ifstream(dir.file("Plumtarn.dat")).good()); // left in place

        // A changed legacy file is never read again.
        dir.write("Plumtarn.dat", LegacyFile(5000));
        PlayerInfo* again = Loaded();
        EXPECT_EQ(again->records[1].score, 1001);
        EXPECT_EQ(again->legacyHeader[0], 0);
    }
}

TEST_F(ProgressTest, ShortLegacyFileIsNotMigrated) {
    for (size_t size : {size_t(627), size_t(100), size_t(20), size_t(0)}) {
        SCOPED_TRACE(size);
        dir.write("Plumtarn.dat", LegacyFile(1000, size));
        PlayerInfo* p = Fresh();
        EXPECT_FALSE(p->LoadBin());
        p = Loaded();
        for (const LevelRecord& r : p->records) {
            EXPECT_FALSE(r.completed);
            EXPECT_EQ(r.score, 0);
        }
        EXPECT_TRUE(Stored().empty());
    }
}

TEST_F(ProgressTest, ShortLegacyFileKeepsWhatWasRead) {
    dir.write("Plumtarn.dat", LegacyFile(1000, 28 + 12 * 3 + 5));
    PlayerInfo* p = Fresh();
    EXPECT_FALSE(p->LoadBin());
    EXPECT_EQ(p->legacyHeader[6], 0x01020304 * 7);
    EXPECT_EQ(p->records[2].score, 1002);
    EXPECT_EQ(p->records[3].score, 0);
    std::remove(dir.file("Plumtarn.dat").c_str());
    EXPECT_FALSE(Fresh()->LoadBin());
}

// Only a regular file is a legacy file. A FIFO of that name would block the start-up for ever on opening
// (here a writer holds it open with a whole legacy file in it, so reading it would even succeed).
TEST_F(ProgressTest, LegacyNameThatIsNotARegularFileIsNotRead) {
    const std::string fifo = dir.file("Plumtarn.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string bytes = LegacyFile(1000);
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    EXPECT_FALSE(Fresh()->LoadBin());
    PlayerInfo* p = Loaded();
    EXPECT_EQ(p->records[0].score, 0);
    EXPECT_TRUE(Stored().empty());
    close(writer);

    std::remove(fifo.c_str());
    ASSERT_EQ(mkdir(fifo.c_str(), 0700), 0); // a folder of that name
    EXPECT_FALSE(Fresh()->LoadBin());
}

TEST_F(ProgressTest, UnusableStoreGivesFreshProgressAndKeepsTheFile) {
    {
        DirectDb other(dir.file("UserData.db"), "Other-pass1");
        other.exec("create table valDB (val_name text primary key not null, val text not null)");
        other.exec("insert into valDB values ('level_1_completed', '1')");
    }
    const std::string before = dir.read("UserData.db");
    dir.write("Plumtarn.dat", LegacyFile(1000));
    PlayerInfo* p = Loaded();
    EXPECT_EQ(p->records[0].completed, false); // migrated in memory, then replaced by the store's defaults
    EXPECT_EQ(p->GetLastLevel(), 1);
    p->records[0] = LevelRecord{true, 50, 0};
    p->Save();
    sqliteDB::Destroy();
    EXPECT_EQ(dir.read("UserData.db"), before);
}

// Which keys a save wrote: a trigger on the store's own file logs every insert and update.
struct WriteLog {
    explicit WriteLog(const std::string& path) : db(path, kPassword) {
        db.exec("create table if not exists written (k text)");
        db.exec("create trigger if not exists w1 after insert on valDB begin insert into written values "
                "(new.val_name); end");
        db.exec("create trigger if not exists w2 after update on valDB begin insert into written values "
                "(new.val_name); end");
        db.exec("delete from written");
    }
    std::multiset<std::string> keys() {
        std::multiset<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), "select k from written", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        db.exec("delete from written");
        return out;
    }
    DirectDb db;
};

// A save writes what changed since the progress was last loaded or saved, in one commit; the stored values are
// the same as if everything had been written.
TEST_F(ProgressTest, SaveWritesOnlyWhatChanged) {
    PlayerInfo* p = Fresh();
    for (int i = 0; i < PlayerInfo::kLevelCount; ++i) p->records[i] = LevelRecord{i < 10, 100 + i, 0, i < 10};
    p->Save(); // never loaded: everything
    WriteLog log(dir.file("UserData.db"));
    const struct {
        const char* what;
        std::function<void(PlayerInfo*)> change;
        std::multiset<std::string> written;
    } cases[] = {
        {"nothing", [](PlayerInfo*) {}, {}},
        {"a better score", [](PlayerInfo* q) { q->records[2].score = 500; }, {"level_3_score"}},
        {"a first win",
         [](PlayerInfo* q) {
             q->records[10] = LevelRecord{true, 80, 0, 2};
         },
         {"level_11_completed", "level_11_score", "level_11_rating"}},
        {"a win below the best", [](PlayerInfo* q) { q->records[0].completed = true; }, {}},
        {"stars and the last level",
         [](PlayerInfo* q) {
             q->records[49].stars = 3;
             q->records[49].completed = true;
         },
         {"level_50_completed", "level_50_stars"}},
    };
    for (bool reload : {false, true}) {
        std::map<std::string, std::string> expected = Stored();
        p = reload ? Loaded() : PlayerInfo::share();
        if (!p) p = Loaded();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reload ? " after a load" : " after a save"));
            c.change(p);
            p->Save();
            EXPECT_EQ(log.keys(), c.written);
        }
        // Undo everything: the keys that changed back are written again.
        for (int i = 0; i < PlayerInfo::kLevelCount; ++i) p->records[i] = LevelRecord{i < 10, 100 + i, 0, i < 10};
        p->Save();
        log.keys();
        EXPECT_EQ(Stored(), expected);
        sqliteDB::Destroy();
        PlayerInfo::Destroy();
    }
}

// A commit that fails leaves what it tried to write to the next save.
TEST_F(ProgressTest, AFailedSaveIsWrittenByTheNext) {
    Fresh()->Save();
    PlayerInfo* p = Loaded();
    {
        DirectDb(dir.file("UserData.db"), kPassword)
            .exec("create trigger refuse before update on valDB when new.val_name = 'level_2_score' "
                  "begin select raise(abort, 'refused'); end");
    }
    p->records[0].score = 10;
    p->records[1].score = 20;
    p->Save();
    auto rows = Stored();
    EXPECT_EQ(rows["level_1_score"], "0");
    EXPECT_EQ(rows["level_2_score"], "0");
    DirectDb(dir.file("UserData.db"), kPassword).exec("drop trigger refuse");
    p->Save();
    rows = Stored();
    EXPECT_EQ(rows["level_1_score"], "10");
    EXPECT_EQ(rows["level_2_score"], "20");
}

// Three wins on record, then the store is broken one way. The player wins levels 4 to 8, one save each: what
// the store can keep it keeps, nothing it had is lost, and a save that fails says so on stderr once (no debug
// switch) with where and why; once the store can take it again, the next save writes every win.
struct BrokenStoreCase {
    const char* name;
    std::function<void(const std::string& db)> breakIt; // on the file, before the game opens it
    std::function<void(sqliteDB& store)> breakOpen;     // on the open store
    std::function<void(sqliteDB& store)> mend;          // null: cannot be mended in the game
    const char* said;                                   // what stderr says, or null: nothing
    bool unprivileged;                                  // root writes where nobody else may
};

void SetMaxPages(sqliteDB& store, const char* count) {
    std::string sql = std::string("PRAGMA max_page_count = ") + count;
    sqlite3_exec(store.db, sql.c_str(), nullptr, nullptr, nullptr);
}

TEST_F(ProgressTest, WinsSurviveABrokenStore) {
    const BrokenStoreCase cases[] = {
        {"another version's table: an extra column that may not be null, no rows past level 3",
         [](const std::string& db) {
             DirectDb d(db, kPassword);
             d.exec("create table valDB_old as select * from valDB");
             d.exec("drop table valDB");
             d.exec("create table valDB (val_name text primary key not null, val text not null, "
                    "version integer not null)");
             d.exec("insert into valDB select val_name, val, 2 from valDB_old where val_name not like 'level\\_%' "
                    "escape '\\' or cast(substr(val_name, 7) as integer) <= 3");
             d.exec("drop table valDB_old");
         },
         nullptr, nullptr, nullptr, false},
        {"a full disk: the file may not grow",
         [](const std::string& db) {
             DirectDb d(db, kPassword);
             d.exec("delete from valDB where cast(substr(val_name, 7) as integer) > 3");
             d.exec("vacuum");
         },
         [](sqliteDB& store) {
             std::string pages;
             sqlite3_stmt* stmt = nullptr;
             sqlite3_prepare_v2(store.db, "PRAGMA page_count", -1, &stmt, nullptr);
             if (sqlite3_step(stmt) == SQLITE_ROW) pages = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
             sqlite3_finalize(stmt);
             SetMaxPages(store, pages.c_str());
             // What room the pages have left is taken, so the next new key needs a page the disk has not.
             for (int i = 0; i < 100000; ++i) {
                 const std::string pad = "insert into valDB values ('pad_" + std::to_string(i) + "', 'x')";
                 if (sqlite3_exec(store.db, pad.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) break;
             }
         },
         [](sqliteDB& store) { SetMaxPages(store, "1000000"); }, "database or disk is full", false},
        {"a read-only file in a read-only folder",
         [](const std::string& db) {
             chmod(db.c_str(), 0444);
             chmod(db.substr(0, db.rfind('/')).c_str(), 0555);
         },
         nullptr, nullptr, "readonly", true},
    };
    for (const BrokenStoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        chmod(folder.path().c_str(), 0755);
        const std::string data = folder.file("data"), db = data + "/UserData.db";
        ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
        eng::FileUtils::getInstance()->setWritablePath(data);
        PlayerInfo* p = Fresh();
        for (int i = 0; i < 3; ++i) p->records[i] = LevelRecord{true, 300 + i * 10, 0};
        p->Save();
        sqliteDB::Destroy();
        if (c.unprivileged && geteuid() == 0) {
            ASSERT_EQ(chown(db.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
        }
        c.breakIt(db);

        DebugLogCapture log(false);
        auto play = [&]() {
            int fails = 0;
            PlayerInfo* q = Loaded();
            if (c.breakOpen) c.breakOpen(*sqliteDB::Share());
            if (q->GetLastLevel() != 4) fails |= 1;
            for (int level = 4; level <= 8; ++level) {
                q->records[level - 1] = LevelRecord{true, level * 100, 0};
                q->Save();
            }
            if (c.mend) {
                c.mend(*sqliteDB::Share());
                q->Save();
            }
            sqliteDB::Destroy();
            return fails;
        };
        EXPECT_EQ(c.unprivileged ? RunUnprivileged(play) : play(), 0);
        chmod(data.c_str(), 0755);
        chmod(db.c_str(), 0644);
        const std::string said = log.text();
        if (c.said) {
            EXPECT_EQ(log.count(": progress is not saved: "), 1) << said;
            EXPECT_EQ(log.count(db), 1) << said;
            EXPECT_EQ(log.count(c.said), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        auto rows = DirectDb(db, kPassword).values();
        for (int level = 1; level <= 3; ++level)
            EXPECT_EQ(rows["level_" + std::to_string(level) + "_score"], std::to_string(300 + (level - 1) * 10));
        const bool kept = !c.said || c.mend;
        for (int level = 4; level <= 8; ++level) {
            EXPECT_EQ(rows["level_" + std::to_string(level) + "_completed"], kept ? "1" : "0") << level;
            EXPECT_EQ(rows["level_" + std::to_string(level) + "_score"], kept ? std::to_string(level * 100) : "0")
                << level;
        }
        ReleaseGameWorld();
    }
}

// A copy of the game that starts while another one saves waits for that save and loads the progress whole; its
// own win is saved over a lock held for a second, and only that win is written.
TEST_F(ProgressTest, ProgressLoadedDuringAnotherCopysSaveIsWhole) {
    PlayerInfo* p = Fresh();
    for (int i = 0; i < 49; ++i) p->records[i] = LevelRecord{true, 1000 + i, 0};
    p->Save();
    dir.write("Plumtarn.dat", LegacyFile(7));
    const std::string path = dir.file("UserData.db");
    {
        LockingPeer peer(path, kPassword, 1000);
        ASSERT_TRUE(peer.locked());
        p = Loaded();
        EXPECT_EQ(p->GetLastLevel(), 50);
        EXPECT_EQ(p->records[48].score, 1048);
        EXPECT_EQ(peer.finish(), 0);
    }
    {
        LockingPeer peer(path, kPassword, 1000);
        ASSERT_TRUE(peer.locked());
        p->records[49] = LevelRecord{true, 70, 0};
        p->Save();
        EXPECT_EQ(peer.finish(), 0);
    }
    auto rows = Stored();
    EXPECT_EQ(rows["level_50_completed"], "1");
    EXPECT_EQ(rows["level_50_score"], "70");
    EXPECT_EQ(rows["level_1_score"], "1000");
}

// Progress that could not be read whole (a read failed with an error, not for want of a key) is never saved over
// the file, and the legacy file is not migrated over progress that could not be read.
TEST_F(ProgressTest, ProgressReadWithAnErrorIsNeverSaved) {
    PlayerInfo* p = Fresh();
    for (int i = 0; i < 49; ++i) p->records[i] = LevelRecord{true, 1000 + i, 0};
    p->Save();
    dir.write("Plumtarn.dat", LegacyFile(7));
    const std::string path = dir.file("UserData.db");
    Stored();
    const std::string before = dir.read("UserData.db");
    {
        SCOPED_TRACE("locked for longer than the store waits");
        DebugLogCapture log;
        p = Fresh();
        sqliteDB::Share()->getIntegerForKey("warm", 0);
        sqliteDB::Share()->setBusyTimeout(50);
        LockingPeer peer(path, kPassword, 0);
        ASSERT_TRUE(peer.locked());
        EXPECT_TRUE(p->Load());
        p->records[49] = LevelRecord{true, 70, 0};
        p->Save();
        EXPECT_EQ(peer.finish(), 0);
        p->Save(); // the lock is gone; the progress is still not trusted
        PlayerInfo::Destroy();
        sqliteDB::Destroy();
        EXPECT_EQ(dir.read("UserData.db"), before);
        EXPECT_EQ(
            log.count("progress is not saved: the progress in " + dir.file("UserData.db") + " could not be read whole"),
            1)
            << log.text();
    }
    {
        SCOPED_TRACE("a damaged page");
        std::string damaged = before;
        for (size_t i = damaged.size() - 600; i < damaged.size() - 500; ++i) damaged[i] = char(damaged[i] ^ 0x55);
        dir.write("UserData.db", damaged);
        DebugLogCapture log;
        p = Loaded();
        p->records[49] = LevelRecord{true, 70, 0};
        p->Save();
        PlayerInfo::Destroy();
        sqliteDB::Destroy();
        EXPECT_EQ(dir.read("UserData.db"), damaged);
        EXPECT_EQ(
            log.count("progress is not saved: the progress in " + dir.file("UserData.db") + " could not be read whole"),
            1)
            << log.text();
        dir.write("UserData.db", before);
    }
    p = Loaded(); // read whole this time
    EXPECT_EQ(p->GetLastLevel(), 50);
    p->records[49] = LevelRecord{true, 70, 0};
    p->Save();
    EXPECT_EQ(Stored()["level_50_score"], "70");
}

// A child saves whole generations of progress in a loop and is killed at random moments; every reopen must
// find the database readable and holding exactly one generation.
void FillGeneration(PlayerInfo* p, int g) {
    for (int n = 1; n <= PlayerInfo::kLevelCount; ++n)
        p->records[n - 1] = LevelRecord{(g + n) % 2 == 0, g * 100 + n, g};
}

int GenerationOf(const PlayerInfo* p) {
    int g = p->records[0].stars;
    for (int n = 1; n <= PlayerInfo::kLevelCount; ++n) {
        const LevelRecord& r = p->records[n - 1];
        if (r.completed != ((g + n) % 2 == 0) || r.score != g * 100 + n || r.stars != g) return -1;
    }
    return g;
}

TEST_F(ProgressTest, KilledDuringSaveLeavesWholeProgress) {
    const std::string path = dir.file("UserData.db");
    FillGeneration(Fresh(), 0);
    PlayerInfo::share()->Save();
    PlayerInfo::Destroy();
    sqliteDB::Destroy();

    std::mt19937 rng(12345);
    int lastGeneration = 0;
    int advanced = 0;
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const int start = lastGeneration + 1;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            sqliteDB::Create(path);
            PlayerInfo::Create();
            PlayerInfo* p = PlayerInfo::share();
            sqliteDB::Share()->getIntegerForKey("warm", 0); // pays the key derivation before signalling
            if (write(ready[1], "r", 1) != 1) _exit(3);
            for (int g = start;; ++g) {
                FillGeneration(p, g);
                p->Save();
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 25000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        {
            DirectDb direct(path, kPassword);
            std::string check;
            ASSERT_TRUE(direct.scalar("PRAGMA integrity_check", check));
            EXPECT_EQ(check, "ok");
        }
        sqliteDB::Create(path);
        ASSERT_TRUE(sqliteDB::Share()->ready);
        EXPECT_TRUE(sqliteDB::Share()->getBoolForKey("SaveData", false));
        PlayerInfo::Create();
        PlayerInfo::share()->Load();
        int g = GenerationOf(PlayerInfo::share());
        ASSERT_GE(g, lastGeneration) << "round " << round;
        if (g > lastGeneration) ++advanced;
        lastGeneration = g;
        PlayerInfo::Destroy();
        sqliteDB::Destroy();
    }
    EXPECT_GT(advanced, 0); // the child did get saves through
}

} // namespace
