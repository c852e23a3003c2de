// The Debian packages plumtarn and plumtarn-dbgsym as tools/build_deb.sh makes them (the test package.build_deb,
// into PLUMTARN_DEB_DIR): lintian finds no error and no warning in them; the game's package is a game that
// names what it needs; the executable in it is built hardened, stripped, with its debug symbols in the other
// package; unpacked, it holds the game where Debian keeps games, and the game runs from there as the build
// tree's does.
#include "tests/package/InstalledKit.h"

#include <dirent.h>

#include <sstream>

namespace {

using installed::Exec;
using installed::Result;

// The package file PACKAGE_*.deb of the build.
std::string PackageFile(const std::string& package) {
    std::string found;
    if (DIR* d = opendir(PLUMTARN_DEB_DIR)) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.compare(0, package.size() + 1, package + "_") == 0 && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".deb") == 0)
                found = std::string(PLUMTARN_DEB_DIR) + "/" + name;
        }
        closedir(d);
    }
    return found;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DebianPackage : public installed::Installed {
protected:
    void SetUp() override {
        game = PackageFile("plumtarn");
        dbgsym = PackageFile("plumtarn-dbgsym");
        ASSERT_FALSE(game.empty()) << "no plumtarn_*.deb in " << PLUMTARN_DEB_DIR;
        ASSERT_FALSE(dbgsym.empty()) << "no plumtarn-dbgsym_*.deb in " << PLUMTARN_DEB_DIR;
    }
    std::string Field(const std::string& deb, const std::string& name) {
        Result r = Exec(dir, {"dpkg-deb", "--field", deb, name});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
    }
    // The package's files under dir/NAME.
    std::string Unpack(const std::string& deb, const std::string& name) {
        const std::string root = dir.file(name);
        Result r = Exec(dir, {"dpkg-deb", "-x", deb, root});
        EXPECT_EQ(r.status, 0) << r.err;
        return root;
    }
    std::string Run(const std::vector<std::string>& argv) {
        Result r = Exec(dir, argv);
        EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
        return r.out;
    }
    std::string game, dbgsym;
};

TEST_F(DebianPackage, LintianFindsNoErrorAndNoWarning) {
    Result r = Exec(dir, {"lintian", "-EviIL", "+pedantic", game, dbgsym});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& line : Lines(r.out))
        if (line.compare(0, 3, "E: ") == 0 || line.compare(0, 3, "W: ") == 0) ADD_FAILURE() << line;
    // Whatever else it says (information, pedantic notes) is shown, not failed.
    std::string notes;
    for (const std::string& line : Lines(r.out))
        if (line.size() > 3 && line[1] == ':' && line[0] != 'N') notes += line + "\n";
    if (!notes.empty()) std::printf("lintian:\n%s", notes.c_str());
}

TEST_F(DebianPackage, IsAGameThatNamesWhatItNeeds) {
    EXPECT_EQ(Field(game, "Package"), "plumtarn");
    EXPECT_EQ(Field(game, "Version"), PLUMTARN_VERSION);
    EXPECT_EQ(Field(game, "Section"), "games");
    EXPECT_EQ(Field(game, "Recommends"), "xdg-utils");
    // No public repository yet: no address to name.
    EXPECT_EQ(Field(game, "Homepage"), "");
    const std::string depends = Field(game, "Depends");
    for (const char* package :
         {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0", "libsqlcipher0",
          "libbox2d2", "libtinyxml2-9", "libminizip1", "zlib1g", "libc6", "fonts-wqy-microhei"})
        EXPECT_TRUE(Has(depends, package)) << package << " in " << depends;
    // The desktop game needs neither the Java host's libraries nor OpenGL ES of its own.
    for (const char* package : {"libgles2", "libegl1", "openjdk", "default-jre"})
        EXPECT_FALSE(Has(depends, package)) << package << " in " << depends;

    EXPECT_EQ(Field(dbgsym, "Package"), "plumtarn-dbgsym");
    EXPECT_EQ(Field(dbgsym, "Depends"), std::string("plumtarn (= ") + PLUMTARN_VERSION + ")");
}

TEST_F(DebianPackage, TheGameIsHardenedAndStrippedWithItsSymbolsInTheDebugPackage) {
    const std::string exe = Unpack(game, "root") + "/usr/games/plumtarn";
    EXPECT_TRUE(Has(Run({"readelf", "-h", exe}), "DYN (Position-Independent Executable file)"));
    EXPECT_TRUE(Has(Run({"readelf", "-l", "-W", exe}), "GNU_RELRO"));
    EXPECT_TRUE(Has(Run({"readelf", "-d", "-W", exe}), "BIND_NOW"));
    const std::string imports = Run({"readelf", "--dyn-syms", "-W", exe});
    EXPECT_TRUE(Has(imports, "__stack_chk_fail")) << "no stack protector";
    EXPECT_TRUE(Has(imports, "_chk@")) << "no fortified functions";
    const std::string sections = Run({"readelf", "-S", "-W", exe});
    EXPECT_FALSE(Has(sections, ".debug_info")) << "not stripped";
    EXPECT_FALSE(Has(sections, ".comment")) << "an unneeded section";

    // The debug package holds the symbols under the executable's build id.
    const std::string notes = Run({"readelf", "-n", exe});
    const size_t at = notes.find("Build ID: ");
    ASSERT_NE(at, std::string::npos) << notes;
    const std::string id = notes.substr(at + 10, notes.find('\n', at) - at - 10);
    ASSERT_GT(id.size(), 2u);
    const std::string symbols =
        Unpack(dbgsym, "debug") + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    ASSERT_TRUE(installed::IsFile(symbols)) << symbols;
    EXPECT_TRUE(Has(Run({"readelf", "-S", "-W", symbols}), ".debug_info"));
}

TEST_F(DebianPackage, HoldsTheGameWhereDebianKeepsGamesAndItRunsFromThere) {
    const std::string root = Unpack(game, "root");
    installed::ExpectInstalledFiles(root + "/usr");
    EXPECT_TRUE(installed::IsFile(root + "/usr/share/doc/plumtarn/copyright"));
    EXPECT_TRUE(installed::IsFile(root + "/usr/share/doc/plumtarn/changelog.gz"));
    for (const std::string& line : Lines(Run({"dpkg-deb", "--contents", game}))) {
        const std::string path = line.substr(line.rfind(' ') + 1);
        EXPECT_TRUE(path == "./" || path.compare(0, 6, "./usr/") == 0) << path;
    }
    // The software centre's view of the installed tree: metadata, menu entry and icon fit together.
    Result tree = Exec(dir, {"appstreamcli", "validate-tree", "--no-net", "--pedantic", "--explain", root});
    EXPECT_EQ(tree.status, 0) << tree.out << tree.err;
    ExpectPlaysLikeTheBuildTree(root + "/usr/games/plumtarn");
}

} // namespace
