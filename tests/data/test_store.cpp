/*
 * Checks the key and value store that keeps progress in an encrypted SQLite file: conversions,
 * defaults, transactions, waiting for locks, and files that cannot be read or written. Values go
 * in and out through the shared sqliteDB object, and DirectDb then opens the same file on a
 * connection of its own to see what really reached it. LockingPeer holds a lock from outside,
 * DebugLogCapture counts the messages, and RunUnprivileged makes file permissions count. Each
 * store has to be destroyed before another file is opened or the bytes on disk are compared.
 */
#include "DirectDb.h"
#include "LockingPeer.h"
#include "Unprivileged.h"
#include "data/sqliteDB.h"
#include "tests/support/DebugLog.h"
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Set by the build, so the direct connections open the file with the same password as the store
// under test.
const char kPassword[] = PLUMTARN_DB_PASSWORD;

struct StoreTest : ::testing::Test {
    void TearDown() override { ReleaseGameWorld(); }
    // Destroying first gives a new connection, so what is read afterwards comes from the file and
    // not from an earlier store. Pointers from a previous call must not be used again.
    sqliteDB* Open() {
        sqliteDB::Destroy();
        sqliteDB::Create(path);
        return sqliteDB::Share();
    }
    // Has to stay above path: members are initialised in the order of declaration, and path is
    // built from dir.
    TempDir dir;
    std::string path = dir.file("UserData.db");
};

TEST_F(StoreTest, FileIsEncryptedWithAes128UnderTheBuildPassword) {
    sqliteDB* store = Open();
    ASSERT_TRUE(store->ready);
    store->setStringForKey("greeting", "hello");
    // Closes the store so that the file is complete before its bytes are read.
    sqliteDB::Destroy();

    const std::string bytes = TempDir::ReadFile(path);
    ASSERT_GE(bytes.size(), 1024u);
    // A plain SQLite file starts with these 16 bytes, the closing zero included, hence the
    // explicit length. The key name must not be found in clear text either.
    EXPECT_NE(bytes.compare(0, 16, std::string("SQLite format 3\0", 16)), 0);
    EXPECT_EQ(bytes.find("greeting"), std::string::npos);

    std::string out;
    EXPECT_FALSE(DirectDb(path, nullptr).scalar("select count(*) from sqlite_master", out));            // plain SQLite
    EXPECT_FALSE(DirectDb(path, kPassword, nullptr).scalar("select count(*) from sqlite_master", out)); // AES-256
    EXPECT_FALSE(DirectDb(path, "wrongpasswd").scalar("select count(*) from sqlite_master", out));

    DirectDb right(path, kPassword);
    // Separates a table that was read and is empty from one that could not be read.
    bool ok = false;
    auto rows = right.values(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"greeting", "hello"}}));
    // SQLite keeps the text of the create statement, so a changed column or constraint shows up
    // here. Files that players already have carry this layout.
    ASSERT_TRUE(right.scalar("select sql from sqlite_master where name='valDB'", out));
    EXPECT_EQ(out, "CREATE TABLE valDB (val_name text primary key not null, val text not null)");
}

// A store in memory (a lab run's) works as the file does while it lives, and makes no file: neither the
// progress in the writable folder nor a file of that name in the current one. The next one starts empty.
TEST_F(StoreTest, AStoreInMemoryLeavesNoFileAndStartsEmpty) {
    // Share opens UserData.db in the writable folder by default, so a fallback to the file would
    // leave it in dir, where the check after the loop looks.
    eng::FileUtils::getInstance()->setWritablePath(dir.path());
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE(game);
        sqliteDB::Create(sqliteDB::kInMemory);
        sqliteDB* store = sqliteDB::Share();
        ASSERT_TRUE(store->ready);
        // On the second pass this fails if the 900 written by the first outlived Destroy.
        EXPECT_EQ(store->getIntegerForKey("level_1_score", -1), -1);
        ASSERT_TRUE(store->beginTransaction());
        store->setIntegerForKey("level_1_score", 900);
        EXPECT_TRUE(store->commitTransaction());
        EXPECT_EQ(store->getIntegerForKey("level_1_score"), 900);
        sqliteDB::Destroy();
    }
    EXPECT_NE(access(dir.file("UserData.db").c_str(), F_OK), 0);
    EXPECT_NE(access(sqliteDB::kInMemory, F_OK), 0);
}

// Values are kept as text and converted on reading. The prefix picks the base: "0x10" is 16 and
// "010" is 8, while "09" is 0 because 9 is no octal digit. Too large a number keeps its low 32
// bits, so 4294967297, which is 2^32 + 1, gives 1 and 2147483648 wraps to INT32_MIN. Text without
// digits gives 0, not the default of 99.
TEST_F(StoreTest, IntegerConversions) {
    sqliteDB* store = Open();
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"16", 16},
                 {"0x10", 16},
                 {"0X1f", 31},
                 {"010", 8},
                 {"-12", -12},
                 {"+7", 7},
                 {" 42", 42},
                 {"12abc", 12},
                 {"abc", 0},
                 {"09", 0},
                 {"4294967297", 1},
                 {"-2147483648", INT32_MIN},
                 {"2147483648", INT32_MIN}};
    for (const auto& c : cases) {
        store->setStringForKey("k", c.text);
        EXPECT_EQ(store->getIntegerForKey("k", 99), c.expected) << c.text;
    }
}

// Reading stops at the first character that does not fit, so "2.5kg" is 2.5. "x" gives 0.0 and not
// the default of -1.0, since the default is for absent or empty values.
TEST_F(StoreTest, DoubleConversions) {
    sqliteDB* store = Open();
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"3.14159", 3.14159}, {"-2.5", -2.5}, {"1e-07", 1e-07}, {"1e+08", 1e+08},
                 {"7", 7.0},           {"x", 0.0},     {"2.5kg", 2.5}};
    for (const auto& c : cases) {
        store->setStringForKey("k", c.text);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey("k", -1.0), c.expected) << c.text;
    }
}

TEST_F(StoreTest, BooleanIsTrueOnlyForOne) {
    sqliteDB* store = Open();
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"1", true}, {"0", false}, {"10", false}, {"true", false}, {"01", false}, {" 1", false}};
    // Each text is read with both defaults, to show that a stored value decides alone. The
    // comparison is with the exact text, so "01" and " 1" are false here although they read as the
    // integer 1.
    for (const auto& c : cases) {
        store->setStringForKey("k", c.text);
        EXPECT_EQ(store->getBoolForKey("k", true), c.expected) << c.text;
        EXPECT_EQ(store->getBoolForKey("k", false), c.expected) << c.text;
    }
}

// The text is in the shortest form with six significant digits, so precision is lost on writing:
// 1234567.0 is stored as "1.23457e+06" and comes back as 1234570. Counters that must stay exact
// belong in integers.
TEST_F(StoreTest, DoublesKeepSixSignificantDigits) {
    sqliteDB* store = Open();
    const struct {
        double value;
        const char* text;
    } cases[] = {{3.14159265, "3.14159"},    {1e-07, "1e-07"}, {1e+08, "1e+08"},     {100000.0, "100000"},
                 {1234567.0, "1.23457e+06"}, {0.5, "0.5"},     {-0.0001, "-0.0001"}, {2.0, "2"}};
    for (const auto& c : cases) {
        store->setDoubleForKey("d", c.value);
        EXPECT_EQ(store->getStringForKey("d"), c.text);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey("d", 0), std::strtod(c.text, nullptr));
    }
}

TEST_F(StoreTest, BooleanWritesOneOrZero) {
    sqliteDB* store = Open();
    store->setBoolForKey("b", true);
    EXPECT_EQ(store->getStringForKey("b"), "1");
    // The default of 7 differs from both possible results, so a 1 here proves that the stored
    // boolean was read as a number.
    EXPECT_EQ(store->getIntegerForKey("b", 7), 1);
    store->setBoolForKey("b", false);
    EXPECT_EQ(store->getStringForKey("b"), "0");
    EXPECT_FALSE(store->getBoolForKey("b", true));
    store->setIntegerForKey("i", -42);
    EXPECT_EQ(store->getStringForKey("i"), "-42");
}

// For numbers and booleans an empty text counts as no value and gives the default. getStringForKey
// keeps the two apart: the empty text comes back as it is, and the default is for the absent key.
TEST_F(StoreTest, EmptyTextAndAbsentKeysGiveDefaults) {
    sqliteDB* store = Open();
    store->setStringForKey("empty", "");
    for (const char* key : {"empty", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store->getIntegerForKey(key, 5), 5);
        EXPECT_EQ(store->getDoubleForKey(key, 2.5), 2.5);
        EXPECT_TRUE(store->getBoolForKey(key, true));
        EXPECT_FALSE(store->getBoolForKey(key, false));
    }
    EXPECT_EQ(store->getStringForKey("empty", "dflt"), "");
    EXPECT_EQ(store->getStringForKey("absent", "dflt"), "dflt");
}

TEST_F(StoreTest, KeysAreStoredUnchangedAndNeverRunAsSql) {
    sqliteDB* store = Open();
    // Holds quotes, a complete SQL injection, two keys that differ in case alone, and bytes
    // outside ASCII. Each has to remain a key of its own.
    const char* keys[] = {"it's", "a\"b", "x'); drop table valDB; --", "Key", "key", "\xe9\xb8\x9f"};
    int i = 0;
    for (const char* key : keys) store->setIntegerForKey(key, ++i);
    store->setStringForKey("value", "'); drop table valDB; --");
    // Counts again from the start, so each key has to return the number it was given: 1 for the
    // first and 6 for the last. Two keys merged into one would show the later number for both.
    i = 0;
    for (const char* key : keys) EXPECT_EQ(store->getIntegerForKey(key, 0), ++i) << key;
    EXPECT_EQ(store->getStringForKey("value"), "'); drop table valDB; --");
    sqliteDB::Destroy();
    auto rows = DirectDb(path, kPassword).values();
    // The six keys and "value".
    EXPECT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.count("it's"), 1u);
}

TEST_F(StoreTest, ValuesSurviveReopeningAndReplace) {
    Open()->setStringForKey("k", "one");
    sqliteDB::Share()->setStringForKey("k", "two");
    // Open closes the store and opens it again, so "two" is read from the file. The single row
    // counted next shows that the second write replaced the first instead of adding to it.
    EXPECT_EQ(Open()->getStringForKey("k"), "two");
    EXPECT_EQ(DirectDb(path, kPassword).values().size(), 1u);
}

TEST_F(StoreTest, RemovedKeysAreGoneAndOthersStay) {
    sqliteDB* store = Open();
    store->setStringForKey("empty", "");
    store->setIntegerForKey("kept", 7);
    store->setBoolForKey("it's", true);
    // hasKey is true for the key with empty text too, although the number getters treat that as no
    // value.
    for (const char* key : {"empty", "kept", "it's"}) EXPECT_TRUE(store->hasKey(key)) << key;
    EXPECT_FALSE(store->hasKey("absent"));
    store->removeKey("it's");
    store->removeKey("empty");
    store->removeKey("absent"); // nothing to take away
    EXPECT_FALSE(store->hasKey("it's"));
    EXPECT_TRUE(store->getBoolForKey("it's", true)) << "absent again: the default";
    sqliteDB::Destroy();
    // Read from the file, to show that the removals were written and not just hidden by the
    // running store.
    EXPECT_EQ(DirectDb(path, kPassword).values(), (std::map<std::string, std::string>{{"kept", "7"}}));
}

TEST_F(StoreTest, ShareOpensUserDataInTheWritablePath) {
    eng::FileUtils::getInstance()->setWritablePath(dir.path());
    // No Create comes first: Share opens the default file by itself, so the writable path has to
    // be set before the first call.
    sqliteDB* store = sqliteDB::Share();
    ASSERT_TRUE(store->ready);
    store->setIntegerForKey("n", 3);
    sqliteDB::Destroy();
    EXPECT_EQ(DirectDb(dir.file("UserData.db"), kPassword).values()["n"], "3");
}

TEST_F(StoreTest, TransactionIsAllOrNothing) {
    sqliteDB* store = Open();
    ASSERT_TRUE(store->beginTransaction());
    // The refused call leaves the first transaction open, and the two writes and the commit below
    // still belong to it.
    EXPECT_FALSE(store->beginTransaction()); // no nesting
    store->setIntegerForKey("a", 1);
    store->setIntegerForKey("b", 2);
    EXPECT_EQ(store->getIntegerForKey("a", 0), 1); // visible inside
    EXPECT_TRUE(store->commitTransaction());

    ASSERT_TRUE(store->beginTransaction());
    store->setIntegerForKey("c", 3);
    store->rollbackTransaction();
    EXPECT_EQ(store->getIntegerForKey("c", 0), 0);

    // A set that fails in the middle: nothing of the group reaches the file.
    DirectDb(path, kPassword)
        .exec("create trigger refuse before insert on valDB when new.val_name = 'bad' "
              "begin select raise(abort, 'refused'); end");
    // The trigger is part of the file, so the reopened store meets it on its own connection.
    store = Open();
    ASSERT_TRUE(store->beginTransaction());
    store->setIntegerForKey("a", 10);
    store->setIntegerForKey("bad", 1);
    store->setIntegerForKey("b", 20);
    // SQLite's abort undoes the one refused insert and leaves the transaction open, so 10 and 20
    // were accepted by then. The store has to remember the failure and drop the whole group at
    // commit, which is why a is back at 1 and b at 2.
    EXPECT_FALSE(store->commitTransaction());
    // The failed commit has ended the transaction, so the caller needs no rollback and the next
    // write stands alone.
    EXPECT_FALSE(store->inTransaction());
    EXPECT_EQ(store->getIntegerForKey("a", 0), 1);
    EXPECT_EQ(store->getIntegerForKey("b", 0), 2);
    store->setIntegerForKey("d", 4); // the store goes on working
    EXPECT_EQ(store->getIntegerForKey("d", 0), 4);
}

// Files the store cannot read must come out byte for byte as they went in, and the debug log says once what
// failed and why.
struct UnreadableCase {
    const char* name;
    // Must leave a finished, closed file at path, because its bytes are read right after the call.
    std::function<void(const std::string& path)> make;
};

TEST_F(StoreTest, UnreadableFilesAreLeftAlone) {
    const UnreadableCase cases[] = {
        {"OtherPassword",
         [](const std::string& p) {
             // A valid database under another password. It holds a score, so creating a new table
             // over it would lose real progress.
             DirectDb other(p, "Other-pass1");
             other.exec("create table valDB (val_name text primary key not null, val text not null)");
             other.exec("insert into valDB values ('level_1_score', '900')");
         }},
        {"Garbage",
         [](const std::string& p) {
             std::string junk(8192, '\0');
             // Computed from the index and not random, so each run has the same bytes and a
             // failure can be repeated.
             for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
             FILE* f = std::fopen(p.c_str(), "wb");
             std::fwrite(junk.data(), 1, junk.size(), f);
             std::fclose(f);
         }},
        {"PlainSqliteWithoutKey",
         [](const std::string& p) {
             DirectDb plain(p, nullptr);
             plain.exec("create table other (x)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, and SQLite would otherwise open the previous case's file.
        std::remove(path.c_str());
        c.make(path);
        const std::string before = TempDir::ReadFile(path);
        ASSERT_FALSE(before.empty());

        // Starts before Open because the message is written while the store is being opened.
        DebugLogCapture log;
        sqliteDB* store = Open();
        EXPECT_FALSE(store->ready);
        EXPECT_EQ(store->getIntegerForKey("level_1_score", -1), -1);
        // The write is dropped without an error, and the read below still gives the default of -1.
        store->setIntegerForKey("level_1_score", 5);
        EXPECT_FALSE(store->beginTransaction());
        EXPECT_EQ(store->getIntegerForKey("level_1_score", -1), -1);
        sqliteDB::Destroy();
        EXPECT_EQ(log.count("progress is not saved: cannot read " + path +
                            "; it is left as it is (file is encrypted or is not a database)"),
                  1)
            << log.text();
        // One line in all: the reads, the write and the refused transaction after the failed open
        // add nothing to the log.
        EXPECT_EQ(log.count("\n"), 1) << log.text();
        EXPECT_EQ(TempDir::ReadFile(path), before);
        // SQLite puts its rollback journal beside the database under this name; one left behind
        // would mean that a write had been started.
        EXPECT_NE(access((path + "-journal").c_str(), F_OK), 0);
    }
}

// A lock another process holds for a second is waited for, by the first statement of a store being opened,
// by reads and by writes; nothing is lost on either side.
TEST_F(StoreTest, ALockHeldForASecondIsWaitedFor) {
    Open()->setIntegerForKey("level_1_score", 900);
    // Closed before the peer takes its lock, so that the Open below has to do all its work against
    // a locked file.
    sqliteDB::Destroy();
    {
        LockingPeer peer(path, kPassword, 1000);
        ASSERT_TRUE(peer.locked());
        sqliteDB* store = Open(); // keying and the first read wait for the peer's commit
        ASSERT_TRUE(store->ready);
        EXPECT_EQ(store->getIntegerForKey("level_1_score", -1), 900);
        EXPECT_EQ(peer.finish(), 0);
    }
    {
        // Here the store is open before the lock is taken, so the wait falls on an ordinary read
        // and not on opening.
        sqliteDB* store = sqliteDB::Share();
        LockingPeer peer(path, kPassword, 1000);
        ASSERT_TRUE(peer.locked());
        EXPECT_EQ(store->getIntegerForKey("level_1_score", -1), 900);
        store->setIntegerForKey("level_1_score", 950);
        ASSERT_TRUE(store->beginTransaction());
        store->setIntegerForKey("level_2_score", 10);
        EXPECT_TRUE(store->commitTransaction());
        // A read that waited and then succeeded does not count as failed.
        EXPECT_EQ(store->failedReads(), 0u);
        EXPECT_EQ(peer.finish(), 0);
    }
    sqliteDB::Destroy();
    auto rows = DirectDb(path, kPassword).values();
    EXPECT_EQ(rows["level_1_score"], "950");
    EXPECT_EQ(rows["level_2_score"], "10");
}

// A read that fails (the lock is held past the busy timeout) is told apart from a key that is not there.
TEST_F(StoreTest, FailedReadsAreCountedApartFromAbsentKeys) {
    sqliteDB* store = Open();
    store->setIntegerForKey("k", 5);
    EXPECT_EQ(store->getIntegerForKey("absent", -1), -1);
    EXPECT_EQ(store->failedReads(), 0u);
    // Makes each blocked read give up after 50 ms, long before the lock is released.
    store->setBusyTimeout(50);
    // The lock has to last through both reads below; it is gone once finish has returned.
    LockingPeer peer(path, kPassword, 0);
    ASSERT_TRUE(peer.locked());
    EXPECT_EQ(store->getIntegerForKey("k", -1), -1);
    // While the file is locked the store cannot know that this key is absent, so this read counts
    // as failed as well and the total is 2.
    EXPECT_EQ(store->getStringForKey("absent", "d"), "d");
    EXPECT_EQ(store->failedReads(), 2u);
    EXPECT_EQ(peer.finish(), 0);
    EXPECT_EQ(store->getIntegerForKey("k", -1), 5);
    // The count adds up over the life of the store: a later read that succeeds neither raises nor
    // clears it. Compare it before and after a group of reads to learn whether their defaults can
    // be believed.
    EXPECT_EQ(store->failedReads(), 2u);
}

// A data folder that is a regular file: the folder is not taken as made, and the store says why it keeps nothing.
TEST_F(StoreTest, DataFolderThatIsAFileIsReported) {
    const std::string notAFolder = dir.write("plumtarn", "a file");
    DebugLogCapture log;
    eng::FileUtils::getInstance()->setWritablePath(notAFolder);
    // Asks for the folder several times, and Share needs it once more, yet the message may appear
    // just once.
    for (int i = 0; i < 3; ++i) eng::FileUtils::getInstance()->getWritablePath();
    sqliteDB* store = sqliteDB::Share();
    EXPECT_FALSE(store->ready);
    sqliteDB::Destroy();
    EXPECT_EQ(log.count("FileUtils: cannot create " + notAFolder + "/: " + notAFolder + " is not a folder"), 1)
        << log.text();
    // The store gives the same reason under its own prefix, so the two counts do not overlap.
    EXPECT_EQ(log.count("progress is not saved: cannot create " + notAFolder + "/: " + notAFolder + " is not a folder"),
              1)
        << log.text();
    EXPECT_EQ(TempDir::ReadFile(notAFolder), "a file");
}

TEST_F(StoreTest, ReadOnlyFolder) {
    // A store made earlier, then the folder and file made read-only.
    const std::string ro = dir.file("ro");
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    const std::string existing = ro + "/UserData.db";
    sqliteDB::Create(existing);
    sqliteDB::Share()->setIntegerForKey("level_1_score", 900);
    sqliteDB::Destroy();
    // The folder is closed too, since SQLite needs to create a journal beside the file in order to
    // write. Both changes come after the store has been made and destroyed.
    chmod(existing.c_str(), 0444);
    chmod(ro.c_str(), 0555);
    // Lets another user pass through the temporary folder to reach ro inside it.
    chmod(dir.path().c_str(), 0755);
    const std::string before = TempDir::ReadFile(existing);

    // Root ignores permission bits, so the checks have to run without its rights. Each failed
    // check sets a bit of its own in the result: 12, for example, is 4 + 8, meaning that the
    // stored 900 was read neither before nor after the attempted write.
    int rc = RunUnprivileged([&]() {
        int fails = 0;
        sqliteDB::Create(ro + "/Missing.db"); // cannot be created
        if (sqliteDB::Share()->ready) fails |= 1;
        sqliteDB::Destroy();
        if (access((ro + "/Missing.db").c_str(), F_OK) == 0) fails |= 2;

        sqliteDB::Create(existing); // readable, not writable
        sqliteDB* store = sqliteDB::Share();
        if (store->getIntegerForKey("level_1_score", 0) != 900) fails |= 4;
        // The write cannot reach the file and has to be dropped, with the old 900 still being read
        // afterwards.
        store->setIntegerForKey("level_1_score", 5);
        if (store->getIntegerForKey("level_1_score", 0) != 900) fails |= 8;
        sqliteDB::Destroy();
        return fails;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::ReadFile(existing), before);
}

} // namespace
