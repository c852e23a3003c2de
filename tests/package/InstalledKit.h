#pragma once
// What every installation of the game holds under its prefix, and a check that the game run from there plays
// as the build tree's does: `cmake --install` into a prefix and the Debian package unpacked into a root both
// pass it.
#include "tests/desktop/DesktopKit.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

namespace installed {

using desktop::Exec;
using desktop::Result;

const char kAppId[] = "com.velmora.plumtarn";
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

inline bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Width and height from a PNG's header; (0, 0) when it is not one.
inline std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string bytes = TempDir::ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
            uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// The files every installation has under its prefix, where Debian's games policy puts them. The manual page
// is plumtarn.6, or plumtarn.6.gz once a package build has compressed it.
inline void ExpectInstalledFiles(const std::string& prefix) {
    EXPECT_TRUE(IsFile(prefix + "/games/plumtarn"));
    EXPECT_TRUE(IsFile(prefix + "/share/games/plumtarn/Resources.zip"));
    EXPECT_TRUE(IsFile(prefix + "/share/man/man6/plumtarn.6") || IsFile(prefix + "/share/man/man6/plumtarn.6.gz"));
    EXPECT_TRUE(IsFile(prefix + "/share/metainfo/" + kAppId + ".metainfo.xml"));
    const std::string entry = TempDir::ReadFile(prefix + "/share/applications/" + kAppId + ".desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Plumtarn\n", "\nExec=plumtarn\n",
                             "\nIcon=plumtarn\n", "\nCategories=Game;"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    for (int size : kIconSizes) {
        const std::string icon =
            prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/plumtarn.png";
        EXPECT_EQ(PngSize(icon), std::make_pair(uint32_t(size), uint32_t(size))) << icon;
    }
}

class Installed : public ::testing::Test {
protected:
    // A few frames of the first level, headless, from another folder than the game's.
    Result Play(const std::string& game, const std::string& name) {
        return Exec(dir,
                    {game, "--headless", "--level", "1", "--frames", "5", "--data-dir", dir.file(name + "-data"),
                     "--screenshot", dir.file(name + ".png"), "--report", dir.file(name + ".json")},
                    {{"SDL_AUDIODRIVER", "dummy"}, {"PLUMTARN_DEBUG", "1"}}, dir.path());
    }
    void ExpectPlaysLikeTheBuildTree(const std::string& game) {
        Result reference = Play(PLUMTARN_EXE, "reference");
        ASSERT_EQ(reference.status, 0) << reference.err;
        Result installed = Play(game, "installed");
        ASSERT_EQ(installed.status, 0) << installed.err;
        EXPECT_EQ(installed.err.find("cannot open the archive"), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("no archive"), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("Load Failed"), std::string::npos) << installed.err;
        EXPECT_NE(dir.read("installed.json").find("\"level\":1,"), std::string::npos);
        EXPECT_EQ(dir.read("installed.json"), dir.read("reference.json"));
        EXPECT_EQ(dir.read("installed.png"), dir.read("reference.png")) << "the same picture";
    }
    TempDir dir;
};

} // namespace installed
