// Web links and the account's name: which addresses may reach a browser, how the opener is started (one
// argument, no shell), and where the player's name comes from.
#include "tests/support/TempDir.h"

#include "engine/System.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace eng;

TEST(WebAddressTest, OnlyHttpAndHttpsWithoutSpacesOrControls) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://play.google.com/store/apps/dev?id=0000000000000000000", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/a?b=1&c=$(id);`id`|x", true}, // odd but harmless: it reaches no shell
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"-https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"https://example.org/\x7f", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.url), c.ok) << c.url;
}

TEST(BrowserTest, TheOpenerGetsTheAddressAsItsOneArgument) {
    TempDir dir;
    // A stand-in opener on the PATH that writes down its arguments, one per line, then its count.
    const std::string opener = dir.write("bin/xdg-open",
                                         "#!/bin/sh\n"
                                         "out=\"$(dirname \"$0\")/../args.txt\"\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                                         "echo \"count $#\" >> \"$out.tmp\"\n"
                                         "mv \"$out.tmp\" \"$out\"\n");
    // The script needs its execute bit, or the PATH search could not start it.
    chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may go stale once setenv changes PATH.
    const std::string saved = path ? path : "";
    setenv("PATH", (dir.file("bin") + ":" + saved).c_str(), 1);

    // If a shell parsed this, the substitution would create the file "pwned"; its absence is
    // checked below.
    const std::string url = "https://example.org/a?b=1&c=$(id>" + dir.file("pwned") + ");d`id`'\"";
    ASSERT_TRUE(launchBrowser(url));
    std::string args;
    // The opener may still be running, so poll for up to 500 × 10 ms = 5 s. The script renames its
    // finished file into place, so a half-written one is not read.
    for (int i = 0; i < 500 && (args = dir.read("args.txt")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(args, url + "\ncount 1\n");
    EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0) << "the address reached a shell";

    EXPECT_FALSE(launchBrowser("file:///etc/passwd"));
    // Replaces PATH instead of extending it, which hides a real opener as well.
    setenv("PATH", dir.file("nowhere").c_str(), 1);
    EXPECT_FALSE(launchBrowser("https://example.org")) << "no opener on the PATH";
    setenv("PATH", saved.c_str(), 1);
}

TEST(AccountTest, TheNameComesFromTheAccount) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string gecos = entry->pw_gecos ? entry->pw_gecos : "";
    // With no comma, find gives npos and the whole field is taken; "Player One,Room 5" gives
    // "Player One".
    const std::string full = gecos.substr(0, gecos.find(','));
    EXPECT_EQ(accountName(), full.empty() ? std::string(entry->pw_name) : full);
    EXPECT_FALSE(accountName().empty());
}

} // namespace
