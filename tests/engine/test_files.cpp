#include "EngineFixture.h"
#include "tests/support/LittleMemory.h"
#include "tests/support/TempDir.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/ZipArchive.h"
#include "tests/support/EngineWorld.h"

#include <sys/stat.h>

#include <map>

namespace {

using eng::FileUtils;

void writeZip(const std::string& path, const std::map<std::string, std::string>& entries, const char* password) {
    std::vector<std::pair<std::string, std::string>> list(entries.begin(), entries.end());
    ASSERT_TRUE(eng::ZipArchive::write(path, list, password));
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        zipPath = dir.file("Resources.zip");
        writeZip(zipPath,
                 {{"Data/level.csv", std::string(5000, 'x') + "end"},
                  {"Data/EN/StringEN.txt", "Key=Text\n"},
                  {"Data/empty.txt", ""}},
                 "Pl8mT4rn");
    }
    void TearDown() override { ReleaseEngineWorld(); }
    TempDir dir;
    FileUtils* files = nullptr;
    std::string zipPath;
};

TEST_F(FilesTest, ArchiveEntriesAreFoundThroughTheSearchPaths) {
    ASSERT_TRUE(files->addArchive(zipPath, "Pl8mT4rn"));
    files->addSearchPath("Data");
    files->addSearchPath("Data/EN");
    EXPECT_EQ(files->fullPathForFilename("level.csv"), "zip:Data/level.csv");
    EXPECT_EQ(files->fullPathForFilename("StringEN.txt"), "zip:Data/EN/StringEN.txt");
    unsigned long size = 0;
    unsigned char* data = files->getFileData(files->fullPathForFilename("level.csv").c_str(), "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5003u);
    EXPECT_EQ(data[size], 0); // terminated for text readers
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data) + 5000), "end");
    delete[] data;
    bool ok = false;
    EXPECT_EQ(files->getContents("empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(files->fullPathForFilename("missing.png"), "missing.png");
    EXPECT_EQ(files->getFileData("missing.png", "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FilesTest, StandardToolsReadTheArchiveWithThePassword) {
    // Another reader of the format agrees with ours (skipped where the tool is absent).
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no unzip";
    std::string cmd = "unzip -p -P Pl8mT4rn '" + zipPath + "' Data/EN/StringEN.txt > '" + dir.file("out.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir.file("out.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Key=Text\n");
    cmd = "unzip -p -P wrong '" + zipPath + "' Data/EN/StringEN.txt > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

TEST_F(FilesTest, WrongPasswordReadsNothing) {
    ASSERT_TRUE(files->addArchive(zipPath, "wrong-pw"));
    files->addSearchPath("Data");
    EXPECT_TRUE(files->isFileExist("level.csv")); // the name is there, the bytes are not readable
    bool ok = true;
    EXPECT_EQ(files->getContents("level.csv", &ok), "");
    EXPECT_FALSE(ok);
    unsigned long size = 1;
    EXPECT_EQ(files->getFileData("level.csv", "rb", &size), nullptr);
}

TEST_F(FilesTest, TruncatedOrCorruptArchivesFailCleanly) {
    std::ifstream in(zipPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::pair<const char*, std::string> damaged[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"central directory cut short", bytes.substr(0, bytes.size() - 30)},
        {"empty", ""},
        {"not a zip", "hello, this is not an archive at all"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.first);
        std::string path = dir.write(std::string("bad-") + std::to_string(d.second.size()) + ".zip", d.second);
        eng::ZipArchive zip(path, "Pl8mT4rn");
        std::string out;
        EXPECT_FALSE(zip.read("Data/level.csv", out));
    }
    EXPECT_FALSE(files->addArchive(dir.file("no-such.zip"), "Pl8mT4rn"));
    // Damaged data inside an intact directory: the checksum catches it.
    std::string flipped = bytes;
    size_t data = bytes.find("Data/level.csv") + std::string("Data/level.csv").size();
    flipped[data + 13] = char(flipped[data + 13] ^ 0x5a);
    eng::ZipArchive zip(dir.write("flipped.zip", flipped), "Pl8mT4rn");
    std::string out;
    EXPECT_FALSE(zip.read("Data/level.csv", out));
}

// The head of a file is read without reading all of it: an archive entry is decrypted and inflated only as far
// as the bytes asked for (a picture's size is in its first bytes). A head longer than the file is the whole
// file; a wrong password or damage where the head lies reads nothing.
TEST_F(FilesTest, TheHeadOfAFileIsItsFirstBytes) {
    std::string random(300000, '\0');
    uint32_t x = 7;
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24); // next to nothing to deflate
    writeZip(zipPath, {{"Data/noise.bin", random}, {"Data/EN/StringEN.txt", "Key=Text\n"}}, "Pl8mT4rn");
    dir.write("loose.txt", "Key=Text\n");
    ASSERT_TRUE(files->addArchive(zipPath, "Pl8mT4rn"));
    const struct {
        std::string name;
        size_t n;
        std::string head;
    } cases[] = {
        {"Data/noise.bin", 64, random.substr(0, 64)}, {"Data/noise.bin", 70000, random.substr(0, 70000)},
        {"Data/EN/StringEN.txt", 3, "Key"},           {"Data/EN/StringEN.txt", 64, "Key=Text\n"},
        {dir.file("loose.txt").c_str(), 3, "Key"},    {dir.file("loose.txt").c_str(), 64, "Key=Text\n"},
    };
    for (const auto& c : cases) {
        std::string head;
        EXPECT_TRUE(files->readHead(c.name, c.n, head)) << c.name << " " << c.n;
        EXPECT_EQ(head, c.head) << c.name << " " << c.n;
    }
    std::string head = "stale";
    EXPECT_FALSE(files->readHead("Data/missing.bin", 8, head));
    EXPECT_EQ(head, "");

    eng::ZipArchive wrong(zipPath, "wrong-pw");
    EXPECT_FALSE(wrong.readHead("Data/noise.bin", 64, head));
    std::string flipped = TempDir::ReadFile(zipPath);
    const size_t data = flipped.find("Data/noise.bin") + std::string("Data/noise.bin").size();
    flipped[data + 20] = char(flipped[data + 20] ^ 0x5a);
    eng::ZipArchive damaged(dir.write("flipped.zip", flipped), "Pl8mT4rn");
    EXPECT_FALSE(damaged.readHead("Data/noise.bin", 64, head) && head == random.substr(0, 64));
}

// The process keeps an archive open, with the entries read, for the next file utility (the next game), as long
// as the file holds the same entries: rewritten, even with entries of the same size, it is read anew.
TEST_F(FilesTest, AnArchiveIsKeptForTheProcessUntilItsEntriesChange) {
    ASSERT_TRUE(files->addArchive(zipPath, "Pl8mT4rn"));
    EXPECT_EQ(files->getContents("Data/EN/StringEN.txt"), "Key=Text\n");
    FileUtils::destroyInstance();
    ASSERT_TRUE(FileUtils::getInstance()->addArchive(zipPath, "Pl8mT4rn"));
    EXPECT_EQ(FileUtils::getInstance()->getContents("Data/EN/StringEN.txt"), "Key=Text\n");
    FileUtils::destroyInstance();
    const size_t size = TempDir::ReadFile(zipPath).size();
    writeZip(zipPath,
             {{"Data/level.csv", std::string(5000, 'x') + "end"},
              {"Data/EN/StringEN.txt", "Key=Txet\n"},
              {"Data/empty.txt", ""}},
             "Pl8mT4rn");
    ASSERT_EQ(TempDir::ReadFile(zipPath).size(), size);
    ASSERT_TRUE(FileUtils::getInstance()->addArchive(zipPath, "Pl8mT4rn"));
    EXPECT_EQ(FileUtils::getInstance()->getContents("Data/EN/StringEN.txt"), "Key=Txet\n");
}

// The build tree keeps the archive next to the executable; an installation in share/games/<the application's
// folder> beside games/ (Debian's games policy) or in share/<folder> beside bin/. Each is tried, in that order,
// and a broken archive in the first does not hide a good one further on.
TEST_F(FilesTest, ArchivesAreFoundNextToTheExecutableOrInTheInstalledDataFolder) {
    const eng::AppIdentity saved = eng::Application::identity();
    const struct {
        const char* exeFolder;
        const char* archive;
    } layouts[] = {{"games-prefix/games", "games-prefix/share/games/birds/Resources.zip"},
                   {"bin-prefix/bin", "bin-prefix/share/birds/Resources.zip"}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.archive);
        eng::Application::setIdentity({"Birds", "birds"});
        const std::string exeFolder = dir.file(layout.exeFolder);
        dir.write(std::string(layout.exeFolder) + "/.keep", "");
        dir.write(layout.archive, TempDir::ReadFile(zipPath));
        files->setArchiveDirectory(exeFolder);
        ASSERT_TRUE(files->addArchive("Resources.zip", "Pl8mT4rn"));
        EXPECT_EQ(files->getContents("Data/EN/StringEN.txt"), "Key=Text\n");

        files->removeAllArchives();
        dir.write(std::string(layout.exeFolder) + "/Resources.zip", "not an archive");
        ASSERT_TRUE(files->addArchive("Resources.zip", "Pl8mT4rn"));
        EXPECT_EQ(files->getContents("Data/EN/StringEN.txt"), "Key=Text\n");

        files->removeAllArchives();
        eng::Application::setIdentity({"Fish", "fish"}); // another application's data folder is not looked in
        EXPECT_FALSE(files->addArchive("Resources.zip", "Pl8mT4rn"));
        EXPECT_FALSE(files->isFileExist("Data/EN/StringEN.txt"));
    }
    eng::Application::setIdentity(saved);
}

// A phone app's archive is wherever the app put it, or only bytes: the archive of that name is read from there and
// from nowhere else, even when a file of the name lies where archives are looked for.
TEST_F(FilesTest, AnArchiveTheHostProvidesIsTheOneRead) {
    dir.write("bin/Resources.zip", TempDir::ReadFile(zipPath));
    files->setArchiveDirectory(dir.file("bin"));
    writeZip(dir.write("copied/any-name.zip", ""), {{"Data/EN/StringEN.txt", "Key=Copied\n"}}, "Pl8mT4rn");

    files->provideArchive("Resources.zip", dir.file("copied/any-name.zip"));
    ASSERT_TRUE(files->addArchive("Resources.zip", "Pl8mT4rn"));
    EXPECT_EQ(files->getContents("Data/EN/StringEN.txt"), "Key=Copied\n");

    files->removeAllArchives();
    files->provideArchive("Resources.zip", dir.file("copied/missing.zip"));
    EXPECT_FALSE(files->addArchive("Resources.zip", "Pl8mT4rn"));

    files->provideArchiveBytes("Resources.zip", TempDir::ReadFile(zipPath));
    ASSERT_TRUE(files->addArchive("Resources.zip", "Pl8mT4rn"));
    EXPECT_EQ(files->getContents("Data/EN/StringEN.txt"), "Key=Text\n");

    files->removeAllArchives();
    EXPECT_FALSE(files->addArchive("Resources.zip", "Pl8mT4rn")) << "the bytes were taken by the first";
    files->provideArchiveBytes("Resources.zip", "not an archive");
    EXPECT_FALSE(files->addArchive("Resources.zip", "Pl8mT4rn"));
    EXPECT_FALSE(files->isFileExist("Data/EN/StringEN.txt"));
}

// Offsets of a stored entry's size fields: in its local header and in its central-directory record.
struct EntryHeaders {
    size_t local = std::string::npos, central = std::string::npos;
};

EntryHeaders FindEntry(const std::string& zip, const std::string& name) {
    EntryHeaders at;
    for (size_t p = zip.find("PK\x03\x04"); p != std::string::npos; p = zip.find("PK\x03\x04", p + 1))
        if (zip.compare(p + 30, name.size(), name) == 0) at.local = p;
    for (size_t p = zip.find("PK\x01\x02"); p != std::string::npos; p = zip.find("PK\x01\x02", p + 1))
        if (zip.compare(p + 46, name.size(), name) == 0) at.central = p;
    return at;
}

void Put32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (8 * i)) & 0xff);
}

uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

// Sizes that no entry of this archive can have are refused before anything is allocated for them (a level
// table patched to claim 4 GiB once took 4.2 GB), and an entry never inflates past the size it declares.
TEST_F(FilesTest, EntriesClaimingImpossibleSizesAreRefused) {
    const std::string good = TempDir::ReadFile(zipPath);
    const EntryHeaders at = FindEntry(good, "Data/level.csv");
    ASSERT_NE(at.local, std::string::npos);
    ASSERT_NE(at.central, std::string::npos);
    const uint32_t packed = Get32(good, at.central + 20);
    ASSERT_LT(packed, 200u); // 5003 bytes of one letter deflate very well
    const struct {
        const char* what;
        uint32_t compressed, uncompressed;
    } cases[] = {
        {"4 GiB uncompressed", packed, 0xFFFFFFF0u},
        {"4 GiB uncompressed, all bits", packed, 0xFFFFFFFFu},
        {"more than deflate can reach", packed, packed * 1100},
        {"compressed beyond the archive", 0x7FFFFFF0u, 5003},
        {"fewer bytes than the data holds", packed, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        for (size_t header : {at.local + 18, at.central + 20}) {
            Put32(bad, header, c.compressed);
            Put32(bad, header + 4, c.uncompressed);
        }
        const std::string path = dir.write("bad.zip", bad);
        const int rc = RunWithLittleMemory(
            [&] {
                eng::ZipArchive zip(path, "Pl8mT4rn");
                std::string out;
                if (!zip.isOpen()) return 1;
                if (zip.read("Data/level.csv", out) || !out.empty()) return 2;
                // The other entries stay readable.
                return zip.read("Data/EN/StringEN.txt", out) && out == "Key=Text\n" ? 0 : 3;
            },
            256);
        EXPECT_EQ(rc, 0);
    }
}

// Entry names of any length are read safely (a name of 512 bytes or more overran a stack buffer); names longer
// than ZipArchive::kLongestName are skipped, and the entries around them stay readable.
TEST_F(FilesTest, LongEntryNamesAreReadSafely) {
    const size_t lengths[] = {511,  512,  513, 700, eng::ZipArchive::kLongestName, eng::ZipArchive::kLongestName + 1,
                              5000, 60000};
    std::vector<std::pair<std::string, std::string>> entries{{"first.txt", "1"}};
    for (size_t n : lengths) entries.push_back({std::string(n - 4, 'n') + ".txt", std::to_string(n)});
    entries.push_back({"last.txt", "2"});
    const std::string path = dir.file("long.zip");
    ASSERT_TRUE(eng::ZipArchive::write(path, entries, "Pl8mT4rn"));
    eng::ZipArchive zip(path, "Pl8mT4rn");
    ASSERT_TRUE(zip.isOpen());
    std::string out;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.first.size());
        const bool kept = e.first.size() <= eng::ZipArchive::kLongestName;
        EXPECT_EQ(zip.contains(e.first), kept);
        EXPECT_EQ(zip.read(e.first, out), kept);
        if (kept) {
            EXPECT_EQ(out, e.second);
        }
    }
    EXPECT_EQ(zip.entryNames().size(), entries.size() - 3);
}

TEST_F(FilesTest, LooseFilesComeBeforeTheArchiveAndSearchPathsInOrder) {
    files->addArchive(zipPath, "Pl8mT4rn");
    dir.write("loose/Data/EN/level.csv", "loose");
    files->setResourceRoot(dir.file("loose"));
    files->addSearchPath("Data");
    files->addSearchPath("Data/EN");
    // "Data" is searched first, in the loose folder and then in the archive, before "Data/EN".
    EXPECT_EQ(files->getContents("level.csv").substr(5000), "end");
    dir.write("loose/Data/level.csv", "loose data");
    files->setResourceRoot(dir.file("loose")); // forgets cached lookups
    EXPECT_EQ(files->getContents("level.csv"), "loose data");
}

TEST_F(FilesTest, WritablePathIsCreated) {
    files->setWritablePath(dir.file("save/here"));
    std::string path = files->getWritablePath();
    EXPECT_EQ(path, dir.file("save/here/"));
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
}

} // namespace
