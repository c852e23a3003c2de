// What the real executable says when it cannot do what a player expects: one line on stderr naming where and
// why, nothing on stdout, and an exit status that tells a failure from a game played.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs an executable in `cwd` with the environment changed as `env` says ("NAME=value" sets, "NAME" unsets),
// as user `uid` when it is not -1 (root only).
Outcome RunIn(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& env, int uid = -1) {
    TempDir logs;
    chmod(logs.path().c_str(), 0777);
    const std::string out = logs.file("out"), err = logs.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        if (uid >= 0 && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(120);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || chdir(cwd.c_str()) != 0) _exit(121);
        dup2(o, 1);
        dup2(e, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("PLUMTARN_DEBUG");
        for (const std::string& v : env) {
            const size_t eq = v.find('=');
            if (eq == std::string::npos) unsetenv(v.c_str());
            else setenv(v.substr(0, eq).c_str(), v.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(122);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = TempDir::ReadFile(out);
    run.err = TempDir::ReadFile(err);
    return run;
}

int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// The executable copied into a folder of its own, where the archive beside it is what the case puts there.
struct LoneCopy {
    LoneCopy() {
        chmod(dir.path().c_str(), 0755);
        exe = dir.write("plumtarn", TempDir::ReadFile(PLUMTARN_EXECUTABLE));
        chmod(exe.c_str(), 0755);
    }
    TempDir dir;
    std::string exe;
};

TEST(Said, NormalPlayPrintsNothing) {
    TempDir dir;
    Outcome run =
        RunIn(PLUMTARN_EXECUTABLE, {"--headless", "--data-dir", dir.file("data"), "--frames", "300"}, dir.path(), {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(Said, AMissingOrBrokenArchiveIsNamedWithEveryPlaceLookedAt) {
    for (const char* archive : {"", "not a zip file"}) {
        SCOPED_TRACE(*archive ? "a broken archive" : "no archive");
        LoneCopy copy;
        if (*archive) copy.dir.write("Resources.zip", archive);
        Outcome run =
            RunIn(copy.exe, {"--headless", "--data-dir", copy.dir.file("data"), "--frames", "60"}, copy.dir.path(), {});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        const std::string beside = copy.dir.file("Resources.zip");
        EXPECT_NE(run.err.find("Load Failed: Cannot read Resources.zip: looked at " + beside +
                               (*archive ? " (not a readable ZIP archive)" : " (not there)")),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(copy.dir.path() + "/../share/games/plumtarn/Resources.zip (not there)"),
                  std::string::npos)
            << run.err;
    }
}

// A bot wins level 1 where no progress can be kept: the game plays, and says once why its win is not kept.
TEST(Said, ProgressThatCannotBeKeptIsSaidOnce) {
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    const std::string file = dir.write("home", "a file, not a folder");
    const std::vector<std::string> win{"--headless", "--level", "1", "--bot", "greedy", "--seed", "3"};
    struct Case {
        const char* name;
        std::vector<std::string> env;
        int uid;
        std::string said;
    } cases[] = {
        {"HOME is a file",
         {"HOME=" + file, "XDG_DATA_HOME"},
         -1,
         "plumtarn: progress is not saved: cannot create " + file + "/.local/share/plumtarn/: " + file +
             " is not a folder"},
        // nobody's home in the password database is /nonexistent, where nobody may make a folder.
        {"no HOME: the password database's home",
         {"HOME", "XDG_DATA_HOME"},
         65534,
         "plumtarn: progress is not saved: cannot create /nonexistent/.local/share/plumtarn/"},
        {"no HOME and no home in the password database",
         {"HOME", "XDG_DATA_HOME"},
         54321,
         "plumtarn: progress is not saved: no home folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.uid >= 0 && geteuid() != 0) continue; // only root can be another user
        Outcome run = RunIn(PLUMTARN_EXECUTABLE, win, dir.path(), c.env, c.uid);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_EQ(run.err.find(c.said), 0u) << run.err;
        // Never a folder in the folder the game started in.
        struct stat st;
        EXPECT_NE(stat(dir.file("plumtarn").c_str(), &st), 0);
    }
}

// --report writes JSON whatever the frame times were: a real parser reads it, and every number in it is finite.
TEST(Said, ReportsAreJsonWhateverTheFrameTimes) {
    TempDir dir;
    const char* check = "import json, math, sys\n"
                        "def refuse(word): raise ValueError(word)\n"
                        "report = json.load(open(sys.argv[1]), parse_constant=refuse)\n"
                        "numbers = [v for v in report.values() if isinstance(v, (int, float))]\n"
                        "sys.exit(0 if numbers and all(math.isfinite(v) and abs(v) <= 1e12 for v in numbers) else 3)\n";
    const std::string checker = dir.write("check.py", check);
    for (const char* dt : {"1e308", "1e-308", "0", "86400"}) {
        SCOPED_TRACE(dt);
        const std::string script = dir.write("script.txt", std::string("1 dt ") + dt + "\n30 dt " + dt + "\n40 quit\n");
        const std::string report = dir.file("report.json");
        std::remove(report.c_str());
        Outcome run = RunIn(
            PLUMTARN_EXECUTABLE,
            {"--headless", "--level", "3", "--data-dir", dir.file("data"), "--script", script, "--report", report},
            dir.path(), {});
        EXPECT_EQ(run.status, 0) << run.err;
        Outcome parsed = RunIn("/usr/bin/python3", {checker, report}, dir.path(), {});
        EXPECT_EQ(parsed.status, 0) << TempDir::ReadFile(report) << parsed.err;
    }
}

} // namespace
