// The packed archive itself: every entry is encrypted and readable only with the build's password, it ships
// the named content and nothing else, and all of it stays under 10 MB.
#include "ContentKit.h"

#include "data/Stage.h"
#include "engine/ZipArchive.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

namespace {

using namespace content;

// Decimal megabytes: 10,000,000 bytes, not 10 x 1024 x 1024 = 10,485,760. The limit is applied
// twice, to the sum of the unpacked entries and to the zip file itself.
constexpr unsigned long long kContentLimit = 10ull * 1000 * 1000;

// A zip that does not open is recorded as a failure but does not stop the caller, which therefore
// has to check for an empty list itself.
std::vector<std::string> Entries() {
    eng::ZipArchive zip(ArchivePath(), PLUMTARN_ARCHIVE_PASSWORD);
    EXPECT_TRUE(zip.isOpen()) << ArchivePath();
    return zip.entryNames();
}

// Wrong passwords that differ from the right one as little as possible, and none at all; named by how they
// differ, so that test logs do not spell out the real one.
struct WrongPassword {
    std::string text;
    const char* what;
};
// For a password "aB3" the derived entries would be "aBx", "aB", "aB30" and "Ab3". The real
// password must have at least one character, since back() and size() - 1 rely on it.
std::vector<WrongPassword> WrongPasswords() {
    const std::string right = PLUMTARN_ARCHIVE_PASSWORD;
    std::string lastChar = right, flippedCase = right;
    lastChar.back() = char(lastChar.back() == 'x' ? 'y' : 'x');
    // The casts to unsigned char are needed because isupper() and its relatives are undefined for
    // negative char values.
    for (char& c : flippedCase)
        c = char(std::isupper((unsigned char)c) ? std::tolower((unsigned char)c) : std::toupper((unsigned char)c));
    std::vector<WrongPassword> wrong = {{"", "no password"},
                                        {lastChar, "the last character changed"},
                                        {right.substr(0, right.size() - 1), "the last character missing"},
                                        {right + "0", "one character more"},
                                        {flippedCase, "the letter case flipped"},
                                        {"12345678", "another 8-character password"}};
    // A candidate can turn out to be the right password: one made of digits alone, say "4711", is
    // unchanged by flipping the case. Such entries are dropped, or the tests would fail on a good
    // archive.
    wrong.erase(std::remove_if(wrong.begin(), wrong.end(), [&](const WrongPassword& w) { return w.text == right; }),
                wrong.end());
    return wrong;
}

// Three passes over one list of names: the raw headers through minizip, then the right password,
// which must read each entry, then the near misses, which must read none. Offending names are
// gathered in a string so that one message shows them together.
TEST(Archive, EntriesCannotBeReadWithoutTheRightPassword) {
    const std::vector<std::string> names = Entries();
    ASSERT_FALSE(names.empty());

    // Every entry carries the traditional encryption flag, as any unzip tool sees it.
    unzFile uz = unzOpen64(ArchivePath().c_str());
    ASSERT_NE(uz, nullptr);
    int count = 0;
    std::string plain;
    for (int r = unzGoToFirstFile(uz); r == UNZ_OK; r = unzGoToNextFile(uz), ++count) {
        unz_file_info64 info;
        char name[512];
        // A failed header read breaks out before ++count, so the walk ends short and the
        // comparison with names.size() reports it.
        if (unzGetCurrentFileInfo64(uz, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        // Bit 0 of an entry's general purpose flag marks it as encrypted in the zip format.
        if (!(info.flag & 1)) plain += std::string(" ") + name;
    }
    unzClose(uz);
    EXPECT_EQ(count, int(names.size()));
    EXPECT_TRUE(plain.empty()) << "stored without encryption:" << plain;

    eng::ZipArchive right(ArchivePath(), PLUMTARN_ARCHIVE_PASSWORD);
    std::string unreadable;
    for (const std::string& entry : names) {
        std::string out;
        if (!right.read(entry, out)) unreadable += " " + entry;
    }
    EXPECT_TRUE(unreadable.empty()) << "these entries do not read with the build's password:" << unreadable;
    for (const WrongPassword& password : WrongPasswords()) {
        eng::ZipArchive wrong(ArchivePath(), password.text);
        ASSERT_TRUE(wrong.isOpen()); // the directory is plain, the contents are not
        std::string readable;
        for (const std::string& entry : names) {
            std::string out;
            if (wrong.read(entry, out)) readable += " " + entry;
        }
        EXPECT_TRUE(readable.empty()) << "with " << password.what << " these entries read:" << readable;
    }
}

class ArchiveFiles : public ArchiveTest {};

// Takes the route the game takes, through the file utility. Mounting with a wrong password is
// expected to succeed, because the directory can be listed without it; the refusal has to come
// when a file is read.
TEST_F(ArchiveFiles, AWrongPasswordLeavesTheGameWithoutContent) {
    for (const WrongPassword& password : WrongPasswords()) {
        auto* files = eng::FileUtils::getInstance();
        // SetUp() has mounted the zip with the right password, and each round mounts it again, so
        // the earlier mount has to go first or it could still serve the files.
        files->removeAllArchives();
        ASSERT_TRUE(files->addArchive(ArchiveName(), password.text));
        for (const char* name : {"level.csv", "plumtarn.plist", "StringEN.txt", "click.mp3"}) {
            // Starts at 1 so that the check for 0 below shows that getFileData() reset it.
            unsigned long size = 1;
            unsigned char* data = files->getFileData(files->fullPathForFilename(name).c_str(), "rb", &size);
            EXPECT_EQ(data, nullptr) << name << " reads with " << password.what;
            EXPECT_EQ(size, 0u);
            // Deleting a null pointer does nothing; the call matters when the expectation failed
            // and a buffer did come back.
            delete[] data;
        }
    }
}

// Compares two sets in both directions: a listed name missing from the zip fails in add(), and an
// entry that no list names fails in the loop over the zip. A new resource therefore needs both a
// place in the archive and a line in the tables.
TEST_F(ArchiveFiles, ShipsTheNamedContentAndStaysUnderTenMegabytes) {
    // Every file the game names, as found through the game's search paths.
    std::set<std::string> named;
    // Strips the "zip:" prefix, so "zip:Data/level.csv" is kept as "Data/level.csv", the form the
    // zip's own listing is compared in. Names added twice collapse in the set.
    auto add = [&](const std::string& name) {
        std::string full = eng::FileUtils::getInstance()->fullPathForFilename(name);
        if (full.compare(0, 4, "zip:") == 0) named.insert(full.substr(4));
        else ADD_FAILURE() << name << " is not in the archive";
    };
    for (const char* f : {"plumtarn.plist", "plumtarn.png", "level.csv"}) add(f);
    for (int id : Stage::kStarTableIds) add("star_lv" + std::to_string(id) + ".csv");
    for (const LoosePicture& p : LoosePictures()) add(p.name);
    for (const Animation& a : Animations()) {
        add(a.scml);
        add(std::string(a.sheet) + ".plist");
        add(std::string(a.sheet) + ".png");
    }
    for (const std::string& s : Effects()) add(s);
    for (const std::string& s : Musics()) add(s);
    for (const FontPair& lang : Languages()) {
        add(lang.table);
        for (const char* font : {lang.plain, lang.outlined}) {
            add(font);
            // Its pages, which sit next to it.
            const std::string text = ReadFromArchive(font);
            // In the text font format a page line reads like: page id=0 file="a.png". The newline
            // in the search ties the match to the start of a line, and restarting at at + 1 finds
            // further pages.
            for (size_t at = text.find("\npage "); at != std::string::npos; at = text.find("\npage ", at + 1)) {
                size_t q = text.find("file=\"", at);
                // The six characters of file=" are skipped. With q = 0 and the page a.png, the
                // name starts at 6, the closing quote is at 11, and the length is 11 - 0 - 6 = 5.
                // A missing attribute passes npos on to e, so one test below covers both cases.
                size_t e = q == std::string::npos ? q : text.find('"', q + 6);
                if (e == std::string::npos) continue;
                add(std::string(lang.folder) + "/" + text.substr(q + 6, e - q - 6));
            }
        }
    }

    eng::ZipArchive zip(ArchivePath(), PLUMTARN_ARCHIVE_PASSWORD);
    // Counts unpacked bytes. An entry that does not read adds nothing here; the password test is
    // the one that reports it.
    unsigned long long total = 0;
    for (const std::string& entry : zip.entryNames()) {
        EXPECT_EQ(entry.compare(0, 5, "Data/"), 0) << entry << " lies outside Data/";
        EXPECT_TRUE(named.count(entry)) << entry << " is shipped but the game never loads it";
        std::string bytes;
        if (zip.read(entry, bytes)) total += bytes.size();
    }
    EXPECT_LT(total, kContentLimit) << "the content unpacks to " << total << " bytes";

    // Opening at the end makes tellg() the file size. The stream is checked first because tellg()
    // gives -1 on failure, which the cast would turn into a huge number.
    std::ifstream in(ArchivePath(), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in);
    const auto packed = static_cast<unsigned long long>(in.tellg());
    EXPECT_LT(packed, kContentLimit) << "Resources.zip is " << packed << " bytes";
}

} // namespace
