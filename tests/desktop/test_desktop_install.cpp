// The installed game: `cmake --install` into a prefix and the Debian package unpacked into a root both hold the
// executable, its archive, the desktop entry and the icons, and the game run from there finds its resources
// (it draws what the build tree's game draws). The package depends on the libraries the game links.
#include "tests/desktop/DesktopKit.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>

namespace {

using desktop::Exec;
using desktop::Result;

// Each size names an icon folder and is also the exact width and height its picture must have.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// stat() follows symbolic links, so a link to a regular file passes; a missing path or a folder
// does not.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Width and height from a PNG's header; (0, 0) when it is not one.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string bytes = TempDir::ReadFile(path);
    // The size fields end at byte 24: an 8-byte signature, 4 bytes of chunk length, 4 of chunk
    // type, then width at 16 and height at 20. The length test comes first so that the reads below
    // stay inside the string.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 1 << 8 = 256. The uint8_t cast matters
    // where char is signed, since the last byte of 128 is 0x80 and would otherwise widen to
    // 0xFFFFFF80 and spoil the upper bytes.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
            uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// The files every installation has under its prefix.
void ExpectInstalledFiles(const std::string& prefix) {
    EXPECT_TRUE(IsFile(prefix + "/bin/plumtarn"));
    EXPECT_TRUE(IsFile(prefix + "/share/plumtarn/Resources.zip"));
    const std::string entry = TempDir::ReadFile(prefix + "/share/applications/plumtarn.desktop");
    // The leading line break pins a key to the start of its line, so GenericName=Plumtarn would
    // not pass for Name. The section header has none because it may open the file, and Categories
    // has no line end so that more categories may follow.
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
        // The working directory is the temporary folder, so resources cannot be found merely by
        // starting next to them. The name gives each run its own data folder, screenshot and
        // report, which keeps one run's saved data from affecting the other. SDL's dummy audio
        // driver needs no sound device.
        return Exec(dir,
                    {game, "--headless", "--level", "1", "--frames", "5", "--data-dir", dir.file(name + "-data"),
                     "--screenshot", dir.file(name + ".png"), "--report", dir.file(name + ".json")},
                    {{"SDL_AUDIODRIVER", "dummy"}, {"PLUMTARN_DEBUG", "1"}}, dir.path());
    }
    // Plays the build tree's game first as the reference, then the installed one, and compares
    // what they leave behind. A failed ASSERT here ends only this helper, not the calling test.
    void ExpectPlaysLikeTheBuildTree(const std::string& game) {
        Result reference = Play(PLUMTARN_EXE, "reference");
        ASSERT_EQ(reference.status, 0) << reference.err;
        Result installed = Play(game, "installed");
        ASSERT_EQ(installed.status, 0) << installed.err;
        EXPECT_EQ(installed.err.find("cannot open the archive"), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("no archive"), std::string::npos) << installed.err;
        EXPECT_EQ(installed.err.find("Load Failed"), std::string::npos) << installed.err;
        // Equal reports alone would not show that the level was reached, as both runs could have
        // missed it in the same way.
        EXPECT_NE(dir.read("installed.json").find("\"level\":1,"), std::string::npos);
        // The comparison is byte for byte, so the report must hold nothing that varies between
        // runs, such as a path or a time.
        EXPECT_EQ(dir.read("installed.json"), dir.read("reference.json"));
        EXPECT_EQ(dir.read("installed.png"), dir.read("reference.png")) << "the same picture";
    }
    TempDir dir;
};

TEST_F(Installed, CmakeInstallPutsTheGameUnderThePrefixAndItFindsItsResources) {
    const std::string prefix = dir.file("prefix");
    // --prefix overrides the configured install prefix, so nothing is written to the system's
    // folders.
    Result install = Exec(dir, {CMAKE_COMMAND, "--install", PLUMTARN_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    ExpectInstalledFiles(prefix);
    ExpectPlaysLikeTheBuildTree(prefix + "/bin/plumtarn");
}

TEST_F(Installed, TheDebianPackageRunsFromWhereItIsUnpacked) {
    const std::string out = dir.file("package");
    // -B moves CPack's working files out of the build tree, and CPACK_OUTPUT_FILE_PREFIX names the
    // folder that receives the finished package, which is the one searched below.
    Result pack = Exec(dir,
                       {CPACK_COMMAND, "--config", std::string(PLUMTARN_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                        dir.file("cpack"), "-D", "CPACK_OUTPUT_FILE_PREFIX=" + out});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    std::string deb;
    if (DIR* d = opendir(out.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The package is found by its ending, so the test need not know the full file name.
            // The size check keeps size() - 4 from wrapping around on short names. If the folder
            // cannot be opened, deb stays empty and the assertion below stops the test.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) deb = out + "/" + name;
        }
        closedir(d);
    }
    ASSERT_FALSE(deb.empty()) << pack.out;

    Result name = Exec(dir, {"dpkg-deb", "--field", deb, "Package"});
    EXPECT_EQ(name.out, "plumtarn\n");
    Result depends = Exec(dir, {"dpkg-deb", "--field", deb, "Depends"});
    ASSERT_EQ(depends.status, 0) << depends.err;
    // Names are sought as substrings because a dependency may carry a version bound after its
    // name.
    for (const char* package :
         {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0", "libsqlcipher0",
          "libbox2d2", "libtinyxml2-9", "libminizip1", "zlib1g", "libc6", "fonts-wqy-microhei"})
        EXPECT_NE(depends.out.find(package), std::string::npos) << package << " in " << depends.out;

    const std::string root = dir.file("root");
    // dpkg-deb -x only extracts the files: no install scripts run, no dependencies are checked and
    // no root rights are needed.
    Result unpack = Exec(dir, {"dpkg-deb", "-x", deb, root});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    ExpectInstalledFiles(root + "/usr");
    // The tree lies in a temporary folder, so a resource path fixed to the real /usr would not
    // lead to this archive.
    ExpectPlaysLikeTheBuildTree(root + "/usr/bin/plumtarn");
}

} // namespace
