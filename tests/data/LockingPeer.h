#pragma once
// A second process that holds a store file locked, as another copy of the game does in the middle of its
// commit: for a while, or until it is told to let go.
#include "DirectDb.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

class LockingPeer {
public:
    // holdMs 0: until finish() is called.
    LockingPeer(const std::string& path, const char* password, int holdMs) {
        int ready[2];
        if (pipe(ready) != 0) return;
        if (pipe(m_release) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(m_release[1]);
            DirectDb peer(path, password);
            if (!peer.exec("BEGIN EXCLUSIVE")) _exit(2);
            if (write(ready[1], "l", 1) != 1) _exit(3);
            if (holdMs > 0) {
                usleep(useconds_t(holdMs) * 1000);
            } else {
                char c;
                if (read(m_release[0], &c, 1) < 0) _exit(4);
            }
            _exit(peer.exec("COMMIT") ? 0 : 5);
        }
        close(ready[1]);
        close(m_release[0]);
        char c;
        m_locked = m_pid > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    ~LockingPeer() { finish(); }
    LockingPeer(const LockingPeer&) = delete;
    LockingPeer& operator=(const LockingPeer&) = delete;

    // True once the peer holds the lock.
    bool locked() const { return m_locked; }
    // Lets go (or waits for the hold to end) and returns the peer's exit code (0 when it committed).
    int finish() {
        if (m_pid <= 0) return -1;
        // Closing the pipe is the word to let go; a peer holding for a fixed time does not listen.
        close(m_release[1]);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }

private:
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    bool m_locked = false;
};
