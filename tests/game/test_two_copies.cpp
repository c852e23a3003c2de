// Two copies of the game on one data folder: the second says so in one line and exits, so it cannot save over
// the first one's progress. Real processes of the real executable.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts the executable with the given arguments; its stderr goes to `errFile`.
pid_t Start(const std::vector<std::string>& args, const std::string& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open("/dev/null", O_WRONLY);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(120);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(PLUMTARN_EXECUTABLE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(PLUMTARN_EXECUTABLE, argv.data());
        _exit(121);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True once some process holds a lock on the file (the first copy has come up). Read from /proc/locks: trying
// the lock here would, for a moment, take it from a copy that is starting.
bool Held(const std::string& lockFile) {
    struct stat st;
    if (stat(lockFile.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

TEST(TwoCopies, TheSecondCopyOnOneDataFolderSaysSoAndExits) {
    TempDir dir;
    const std::string data = dir.file("data");
    const std::vector<std::string> runLong{"--headless", "--data-dir", data, "--frames", "100000000"};
    pid_t first = Start(runLong, dir.file("first.txt"));
    ASSERT_GT(first, 0);
    bool up = false;
    for (int i = 0; i < 600 && !(up = Held(data + "/instance.lock")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(up) << "the first copy did not take the folder: " << dir.read("first.txt");

    EXPECT_EQ(Wait(Start({"--headless", "--data-dir", data, "--frames", "5"}, dir.file("second.txt"))), 1);
    const std::string said = dir.read("second.txt");
    EXPECT_EQ(said, "plumtarn: another copy of the game is running on " + data + "/; this one exits\n");

    kill(first, SIGKILL); // however the first copy ends, the folder is free again
    Wait(first);
    EXPECT_EQ(Wait(Start({"--headless", "--data-dir", data, "--frames", "5"}, dir.file("third.txt"))), 0)
        << dir.read("third.txt");
    // Another data folder is another player: both run.
    pid_t again = Start(runLong, dir.file("again.txt"));
    for (int i = 0; i < 600 && !Held(data + "/instance.lock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Wait(Start({"--headless", "--data-dir", dir.file("other"), "--frames", "5"}, dir.file("other.txt"))), 0)
        << dir.read("other.txt");
    kill(again, SIGKILL);
    Wait(again);
}

// A lock that cannot be taken for any reason stops the copy: it says why and exits, and never plays unlocked.
TEST(TwoCopies, ALockThatCannotBeTakenStopsTheCopy) {
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/instance.lock").c_str(), 0755), 0);
    EXPECT_EQ(Wait(Start({"--headless", "--data-dir", data, "--frames", "5"}, dir.file("said.txt"))), 1);
    EXPECT_EQ(dir.read("said.txt"),
              "plumtarn: cannot take the data folder " + data + "/ for this copy (cannot make the lock file " + data +
                  "/instance.lock: Is a directory); this one exits\n");
}

// The player's files are the player's alone: the store and the lock are made readable by their owner only, and
// a lock file of an earlier version, readable by all, is made so too.
TEST(TwoCopies, TheStoreAndTheLockAreTheOwnersAlone) {
    TempDir dir;
    const std::string data = dir.file("data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    dir.write("data/instance.lock", "");
    ASSERT_EQ(chmod((data + "/instance.lock").c_str(), 0644), 0);
    EXPECT_EQ(Wait(Start({"--headless", "--data-dir", data, "--level", "1", "--frames", "5"}, dir.file("said.txt"))), 0)
        << dir.read("said.txt");
    for (const char* name : {"UserData.db", "instance.lock"}) {
        struct stat st;
        ASSERT_EQ(stat((data + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

} // namespace
