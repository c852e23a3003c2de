#pragma once
// Runs fn without the right to write to read-only files and folders (as nobody when the tests run as root);
// fn's result is the exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline int RunUnprivileged(const std::function<int()>& fn) {
    if (geteuid() != 0) return fn();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}
