#pragma once
// Runs a piece of a test in a child process whose address space may grow only a little beyond what it already
// maps, so that an allocation without bound fails there instead of taking the machine's memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define PLUMTARN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUMTARN_UNDER_ASAN 1
#endif
#endif
#ifndef PLUMTARN_UNDER_ASAN
#define PLUMTARN_UNDER_ASAN 0
#endif

// fn's result is the child's exit code; 99 when an allocation failed, 128 + the signal when it was killed. The
// sanitizer build reserves terabytes of shadow memory, so there no limit is set (its allocator stops on absurd
// requests itself).
inline int RunWithLittleMemory(const std::function<int()>& fn, long extraMb) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
#if !PLUMTARN_UNDER_ASAN
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(extraMb) << 20);
        if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(90);
#else
        (void)extraMb;
#endif
        // A child never returns into the test: whatever happens, it ends here.
        try {
            _exit(fn());
        } catch (...) {
            _exit(99);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
