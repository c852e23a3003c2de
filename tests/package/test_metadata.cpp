// What software centres and Debian's tools read of the game beside the executable: the AppStream metadata
// validates, names the menu entry of the same id, shows pictures that docs/ has, and its newest release is the
// version the build and debian/changelog give.
//
// appstreamcli runs with --no-net: the screenshots' addresses are in the reserved .invalid domain until the
// project has a public home (and the test machines reach no web server anyway), so only their form and the
// pictures they name are checked here.
#include "tests/desktop/DesktopKit.h"

#include <sys/stat.h>

#include <ctime>
#include <sstream>

namespace {

using desktop::Exec;
using desktop::Result;

const std::string kSource = PLUMTARN_SOURCE_DIR;
const std::string kId = "com.velmora.plumtarn";

// The texts of every <tag>...</tag> of an XML file, in order (the file is ours: no attributes inside the
// texts, no nesting of the same tag).
std::vector<std::string> Elements(const std::string& xml, const std::string& tag) {
    std::vector<std::string> out;
    for (size_t at = xml.find("<" + tag); at != std::string::npos; at = xml.find("<" + tag, at + 1)) {
        const char next = xml[at + tag.size() + 1];
        if (next != '>' && next != ' ' && next != '/') continue;
        const size_t open = xml.find('>', at);
        if (xml[open - 1] == '/') {
            out.push_back(xml.substr(at, open + 1 - at)); // an empty element: its attributes
            continue;
        }
        const size_t close = xml.find("</" + tag + ">", open);
        out.push_back(xml.substr(open + 1, close - open - 1));
    }
    return out;
}

std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    const size_t at = xml.find("<" + element + " ");
    if (at == std::string::npos) return "";
    const size_t end = xml.find('>', at);
    const size_t attr = xml.find(" " + name + "=\"", at);
    if (attr == std::string::npos || attr > end) return "";
    const size_t value = attr + name.size() + 3;
    return xml.substr(value, xml.find('"', value) - value);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Metadata : public ::testing::Test {
protected:
    std::string metainfo = TempDir::ReadFile(kSource + "/resources/" + kId + ".metainfo.xml");
    TempDir dir;
};

TEST_F(Metadata, AppStreamValidatesItWithoutARemark) {
    ASSERT_FALSE(metainfo.empty());
    Result r = Exec(dir,
                    {"appstreamcli", "validate", "--no-net", "--pedantic", "--explain",
                     kSource + "/resources/" + kId + ".metainfo.xml"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* level : {"E: ", "W: ", "I: ", "P: "}) EXPECT_EQ(r.out.find(level), std::string::npos) << r.out;
}

TEST_F(Metadata, NamesTheMenuEntryOfItsIdAndPicturesOfTheDocs) {
    EXPECT_EQ(Elements(metainfo, "id"), std::vector<std::string>{kId});
    EXPECT_EQ(Elements(metainfo, "launchable"), std::vector<std::string>{kId + ".desktop"});
    EXPECT_TRUE(IsFile(kSource + "/resources/" + kId + ".desktop"));
    EXPECT_EQ(Attribute(metainfo, "content_rating", "type"), "oars-1.1");
    const std::vector<std::string> images = Elements(metainfo, "image");
    EXPECT_GE(images.size(), 2u);
    for (const std::string& url : images) {
        EXPECT_EQ(url.compare(0, 8, "https://"), 0) << url;
        const std::string name = url.substr(url.rfind('/') + 1);
        EXPECT_TRUE(IsFile(kSource + "/docs/" + name)) << url << ": no docs/" << name;
    }
    EXPECT_EQ(Elements(metainfo, "caption").size(), images.size());
}

TEST_F(Metadata, TheNewestReleaseIsTheVersionOfTheBuildAndOfTheChangelog) {
    const std::string changelog = kSource + "/debian/changelog";
    Result version = Exec(dir, {"dpkg-parsechangelog", "-l", changelog, "-S", "Version"});
    ASSERT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(PLUMTARN_VERSION) + "\n");
    EXPECT_EQ(Attribute(metainfo, "release", "version"), PLUMTARN_VERSION);

    Result stamp = Exec(dir, {"dpkg-parsechangelog", "-l", changelog, "-S", "Timestamp"});
    ASSERT_EQ(stamp.status, 0) << stamp.err;
    const std::time_t t = std::time_t(std::stoll(stamp.out));
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", std::gmtime(&t));
    EXPECT_EQ(Attribute(metainfo, "release", "date"), day);
}

} // namespace
