// `cmake --install` into a prefix puts the game where Debian's games policy has it (the executable in games/,
// its archive in share/games/plumtarn, the manual page, the menu entry, the AppStream metadata and the icons),
// and the game run from there finds its resources: it draws what the build tree's game draws.
#include "tests/package/InstalledKit.h"

namespace {

using installed::Exec;
using installed::Result;

class CmakeInstall : public installed::Installed {};

TEST_F(CmakeInstall, PutsTheGameUnderThePrefixAndItFindsItsResources) {
    const std::string prefix = dir.file("prefix");
    Result install = Exec(dir, {CMAKE_COMMAND, "--install", PLUMTARN_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    installed::ExpectInstalledFiles(prefix);
    ExpectPlaysLikeTheBuildTree(prefix + "/games/plumtarn");
}

} // namespace
