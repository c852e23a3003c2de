#pragma once
// Runs the real programs of a desktop session: the game, xdotool on the virtual X server, the packaging tools.
// Output goes to files; the environment is the test's with some variables changed.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop {

using Env = std::map<std::string, std::string>;

// A started program; Wait() gives its exit status (or 128 + the signal that ended it).
class Process {
public:
    Process(const std::vector<std::string>& argv, const Env& env, const std::string& out, const std::string& err,
            const std::string& cwd = "") {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
        }
        for (const auto& e : env)
            if (!e.second.empty()) vars.push_back(e.first + "=" + e.second);
        std::vector<char*> args, envp;
        std::vector<std::string> copy = argv;
        for (auto& a : copy) args.push_back(&a[0]);
        args.push_back(nullptr);
        for (auto& v : vars) envp.push_back(&v[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (m_pid > 0 && !m_done) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }
    bool started() const { return m_pid > 0; }
    bool running() {
        if (m_pid <= 0 || m_done) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_done = true;
            m_status = Decode(status);
            return false;
        }
        return true;
    }
    int Wait() {
        if (m_pid <= 0) return -1;
        if (m_done) return m_status;
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        m_done = true;
        m_status = Decode(status);
        return m_status;
    }
    void Signal(int sig) {
        if (m_pid > 0 && !m_done) kill(m_pid, sig);
    }

private:
    static int Decode(int status) {
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }
    pid_t m_pid = -1;
    bool m_done = false;
    int m_status = -1;
};

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a program to its end in dir, its output in files there.
inline Result Exec(const TempDir& dir, const std::vector<std::string>& argv, const Env& env = {},
                   const std::string& cwd = "") {
    static int runs = 0;
    const std::string tag = std::to_string(++runs);
    Process p(argv, env, dir.file("out-" + tag + ".txt"), dir.file("err-" + tag + ".txt"), cwd);
    Result r;
    r.status = p.Wait();
    r.out = dir.read("out-" + tag + ".txt");
    r.err = dir.read("err-" + tag + ".txt");
    return r;
}

inline bool Have(const char* program) {
    TempDir dir;
    return Exec(dir, {"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// Waits for cond, checking every 20 ms, for at most seconds; false when it never held.
template <typename Cond>
bool WaitFor(Cond cond, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lines of "KEY=VALUE" output (xdotool --shell) as numbers.
inline std::map<std::string, long> ShellValues(const std::string& text) {
    std::map<std::string, long> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = std::strtol(line.c_str() + eq + 1, nullptr, 10);
    }
    return out;
}

} // namespace desktop
