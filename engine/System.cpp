/*
 * Holds what the host sets for motion control and links, and asks the system for a browser and the
 * account name. An address has to pass isWebAddress() before it reaches the installed handler or
 * xdg-open.
 */
#include "engine/System.h"

#include "engine/Log.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace eng {

namespace {
LinkHandler g_linkHandler;
MotionControl g_motionControl = MotionControl::Keys;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}
} // namespace

void setMotionControl(MotionControl control) { g_motionControl = control; }

MotionControl motionControl() { return g_motionControl; }

bool isWebAddress(const std::string& url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "http://")) rest = 7;
    else if (startsWithNoCase(url, "https://")) rest = 8;
    else return false;
    if (url.size() == rest) return false;
    // Unsigned, so UTF-8 bytes above 0x7f pass instead of comparing as negative numbers.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

void setLinkHandler(LinkHandler handler) { g_linkHandler = std::move(handler); }

bool openLink(const std::string& url) {
    if (!g_linkHandler || !isWebAddress(url)) return false;
    g_linkHandler(url);
    return true;
}

bool launchBrowser(const std::string& url) {
    if (!isWebAddress(url)) return false;
    // argv needs writable characters, hence the local copies.
    std::string program = "xdg-open", argument = url;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so rc is used and not errno.
        debugLog("System: cannot start xdg-open: %s", std::strerror(rc));
        return false;
    }
    // The opener may run as long as the browser does; the game does not wait, and the child is reaped aside.
    std::thread([pid] {
        int status = 0;
        // Tries again when a signal interrupts the wait; an unreaped child would stay a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

std::string accountName() {
    if (const passwd* entry = getpwuid(getuid())) {
        std::string gecos = entry->pw_gecos ? entry->pw_gecos : "";
        // The full name ends at the first comma: "Player One,Room 5" gives "Player One".
        std::string full = gecos.substr(0, gecos.find(','));
        if (!full.empty()) return full;
        if (entry->pw_name && *entry->pw_name) return entry->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace eng
