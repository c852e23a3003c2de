// The help screen (`plumtarn --help`) and the manual page the build writes (plumtarn.6) are one page: the same
// synopsis, description, sections and lines. The help fits a terminal, a bad command line still gets the
// usage on stderr and status 2, and man(1) reads the manual without a warning.
#include "tests/desktop/DesktopKit.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace {

using desktop::Exec;
using desktop::Result;

using Items = std::vector<std::pair<std::string, std::string>>;

// What a page says: its synopsis and description, and each section's title with its (term, text) lines.
struct Said {
    std::string synopsis, description;
    std::vector<std::pair<std::string, Items>> sections;
};

std::string Squeeze(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The help screen: the usage up to the first empty line, the description up to the next, then "Title:"
// lines, each followed by "  term  text" lines (text that goes on is indented under it; a long term has its
// text on the next line).
Said ReadHelp(const std::string& text) {
    Said said;
    std::vector<std::string> lines = Lines(text);
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) said.synopsis += " " + lines[i];
    said.synopsis = Squeeze(said.synopsis.substr(said.synopsis.find("plumtarn")));
    for (++i; i < lines.size() && !lines[i].empty(); ++i) said.description += " " + lines[i];
    said.description = Squeeze(said.description);
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] != ' ') {
            said.sections.push_back({line.substr(0, line.size() - 1), {}});
        } else if (line.compare(0, 3, "   ") == 0) {
            said.sections.back().second.back().second += " " + line;
        } else {
            const size_t gap = line.find("  ", 2);
            said.sections.back().second.push_back(
                {line.substr(2, gap - 2), gap == std::string::npos ? "" : line.substr(gap)});
        }
    }
    for (auto& section : said.sections)
        for (auto& item : section.second) item.second = Squeeze(item.second);
    return said;
}

// Roff as the reader sees it: escapes and font changes gone.
std::string Plain(const std::string& roff) {
    std::string out;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\' || i + 1 == roff.size()) {
            out += roff[i];
            continue;
        }
        const char c = roff[++i];
        if (c == 'f') ++i; // \fB \fI \fR
        else if (c == 'e') out += '\\';
        else if (c == '-' || c == ' ') out += c;
        // "\&" stands for nothing
    }
    return out;
}

// The manual: .SH headings, .TP items (the term on the next line, the text on the one after).
Said ReadManual(const std::string& text) {
    Said said;
    std::vector<std::string> lines = Lines(text);
    std::string heading;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.compare(0, 4, ".SH ") == 0) {
            heading = line.substr(4);
            if (heading.front() == '"') heading = heading.substr(1, heading.size() - 2);
            if (heading != "NAME" && heading != "SYNOPSIS" && heading != "DESCRIPTION")
                said.sections.push_back({heading, {}});
        } else if (line == ".TP" && i + 2 < lines.size()) {
            said.sections.back().second.push_back({Plain(lines[i + 1]), Squeeze(Plain(lines[i + 2]))});
            i += 2;
        } else if (line.compare(0, 3, ".B ") == 0 && heading == "SYNOPSIS") {
            said.synopsis = line.substr(3);
        } else if (!line.empty() && line[0] != '.' && heading == "SYNOPSIS") {
            said.synopsis += " " + Plain(line);
        } else if (!line.empty() && line[0] != '.' && heading == "DESCRIPTION") {
            said.description += " " + Plain(line);
        }
    }
    said.description = Squeeze(said.description);
    return said;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Help : public ::testing::Test {
protected:
    Result Game(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PLUMTARN_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return Exec(dir, argv, {{"SDL_AUDIODRIVER", "dummy"}}, dir.path());
    }
    TempDir dir;
};

TEST_F(Help, IsAScreenOfSynopsisOptionsKeysFilesEnvironmentAndExitStatus) {
    Result help = Game({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.compare(0, 16, "usage: plumtarn "), 0) << help.out;
    EXPECT_EQ(Game({"-h"}).out, help.out);
    const Said said = ReadHelp(help.out);
    std::vector<std::string> titles;
    for (const auto& section : said.sections) titles.push_back(section.first);
    EXPECT_EQ(titles, (std::vector<std::string>{"Options", "Keys", "Files", "Environment", "Exit status"}));
    for (const std::string& line : Lines(help.out)) EXPECT_LE(line.size(), 80u) << line;
    // One line per option, each one the synopsis names.
    const std::vector<std::string> lines = Lines(help.out);
    size_t first = 0;
    while (first < lines.size() && lines[first] != "Options:") ++first;
    for (size_t i = first + 1; i < lines.size() && !lines[i].empty(); ++i)
        EXPECT_TRUE(lines[i].compare(0, 3, "  -") == 0 && lines[i].find("  ", 3) != std::string::npos) << lines[i];
    ASSERT_EQ(said.sections[0].second.size(), 16u);
    for (const auto& option : said.sections[0].second) {
        const std::string named = option.first == "-h, --help" ? "--help" : option.first;
        EXPECT_NE(said.synopsis.find("[" + named + "]"), std::string::npos) << named;
    }
    Items statuses = said.sections[4].second;
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].first + statuses[1].first + statuses[2].first, "012");
}

TEST_F(Help, ABadCommandLineGetsTheUsageOnStderrAndStatusTwo) {
    const std::string usage = Lines(Game({"--help"}).out)[0];
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},       {"--frames"},        {"--window", "big"}, {"--seed", "-1"},
        {"--level", "51"}, {"--bot", "nobody"}, {"--rounds", "3"}, // --rounds without --bot
    };
    for (const auto& args : bad) {
        Result r = Game(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err.compare(0, 10, "plumtarn: "), 0) << r.err;
        EXPECT_NE(r.err.find("\n" + usage + "\n"), std::string::npos) << r.err;
    }
}

TEST_F(Help, TheManualSaysWhatTheHelpSays) {
    const Said help = ReadHelp(Game({"--help"}).out);
    const std::string roff = TempDir::ReadFile(PLUMTARN_MANUAL);
    ASSERT_FALSE(roff.empty()) << PLUMTARN_MANUAL;
    EXPECT_NE(roff.find(".TH PLUMTARN 6 "), std::string::npos);
    EXPECT_NE(roff.find("\"plumtarn " PLUMTARN_VERSION "\""), std::string::npos);
    const Said manual = ReadManual(roff);
    EXPECT_EQ(manual.synopsis, help.synopsis);
    EXPECT_EQ(manual.description, help.description);
    ASSERT_EQ(manual.sections.size(), help.sections.size());
    for (size_t i = 0; i < help.sections.size(); ++i) {
        EXPECT_EQ(manual.sections[i].first, Upper(help.sections[i].first));
        EXPECT_EQ(manual.sections[i].second, help.sections[i].second) << help.sections[i].first;
    }
}

TEST_F(Help, ManReadsTheManualWithoutAWarning) {
    if (!desktop::Have("man")) GTEST_SKIP() << "no man";
    Result r = Exec(dir, {"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", PLUMTARN_MANUAL},
                    {{"LC_ALL", "C.UTF-8"}, {"MANROFFSEQ", ""}, {"MANWIDTH", "80"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.out.empty());
}

} // namespace
