// The whole game killed at random moments while it saves wins: every reopen finds a database that opens and
// holds the progress of one moment whole, never a mix of an old and a new save.
#include "tests/support/GameRun.h"

#include "data/PlayerInfo.h"
#include "screens/LevelLauncher.h"
#include "tests/data/DirectDb.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

namespace {

// Every level is won on its first frame: no birds, nothing to free.
std::string WinningLevels() {
    std::string csv = "Level,Colours,Special,Spawn,Goal,Base,Interval,Add,Min,Max,Most,Free,Star,Time,Hp,Name\n"
                      "id,bubbles,special,init_func,check_func,bubble_base,interval,add_count,min_add,max_add,"
                      "overflow,collect,star_level,dead_sec,hp,name\n";
    for (int n = 1; n <= PlayerInfo::kLevelCount; ++n)
        csv += std::to_string(n) + ",3,0,0,1,0,0,0,0,0,50,0,0,0,0,Won at once\n";
    return csv;
}

int ScoreOf(int generation, int level) { return generation * 1000 + level; }

// The child: win after win, each one changing every level's best score before the level is played, so that
// every save writes many keys in one commit. It says when the first win is saved, then goes on until killed.
[[noreturn]] void PlayWinsForever(const std::string& data, const std::string& resources, int start, int ready) {
    GameRun run(data, resources, nullptr, 7);
    if (!run.launched()) _exit(2);
    for (int generation = start;; ++generation) {
        const int level = (generation - 1) % PlayerInfo::kLevelCount + 1;
        eng::Director::getInstance()->replaceScene(CreateLevelScene(level));
        PlayerInfo* player = PlayerInfo::share();
        for (int n = 1; n <= PlayerInfo::kLevelCount; ++n)
            if (player) player->records[n - 1].score = ScoreOf(generation, n);
        for (int f = 0; f < 3; ++f) run.frame(false); // the scene enters; the win is saved on its first frame
        if (generation == start && (write(ready, "s", 1) != 1 || close(ready) != 0)) _exit(3);
    }
}

// The generation a database holds (0 for none yet), or -1 when it is a mix.
int GenerationOf(const std::map<std::string, std::string>& rows) {
    if (rows.empty()) return 0;
    auto value = [&](const std::string& key) {
        auto it = rows.find(key);
        return it == rows.end() ? std::string() : it->second;
    };
    const int generation = (std::atoi(value("level_1_score").c_str()) - 1) / 1000;
    for (int n = 1; n <= PlayerInfo::kLevelCount; ++n) {
        const std::string k = "level_" + std::to_string(n);
        if (value(k + "_score") != std::to_string(ScoreOf(generation, n))) return -1;
        // Level n is first won in generation n; from then on it stays completed.
        if (value(k + "_completed") != (n <= generation ? "1" : "0")) return -1;
    }
    return generation;
}

TEST(KilledWhileSaving, TheGameLeavesTheOldOrTheNewProgressWhole) {
    TempDir dir;
    const std::string data = dir.file("data"), resources = dir.file("resources");
    dir.write("resources/Data/level.csv", WinningLevels());
    std::mt19937 rng(2024);
    int last = 0, advanced = 0, torn = 0;
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PlayWinsForever(data, resources, last + 1, ready[1]);
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the game did not save its first win";
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 150000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        // A journal left behind: the kill came in the middle of a commit.
        torn += access((data + "/UserData.db-journal").c_str(), F_OK) == 0;

        DirectDb db(data + "/UserData.db", PLUMTARN_DB_PASSWORD);
        std::string check;
        ASSERT_TRUE(db.scalar("PRAGMA integrity_check", check));
        EXPECT_EQ(check, "ok");
        bool readable = false;
        const int generation = GenerationOf(db.values(&readable));
        ASSERT_TRUE(readable);
        ASSERT_GE(generation, last) << "round " << round << ": a mixed or older progress";
        advanced += generation > last;
        last = generation;
    }
    EXPECT_GT(advanced, 0) << "the game did get wins saved";
    EXPECT_GT(torn, 0) << "no kill came in the middle of a commit";
}

} // namespace
