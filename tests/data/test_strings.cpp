/*
 * Tests the string tables at two levels: raw bytes parsed into an xnExtstrMini, and the
 * LocalizedString singleton that picks a language, folder, fonts and texts from the device's
 * language code. The format cases compare the whole entry list, so order, dropped lines and
 * duplicates all count. The Localized tests run on two small tables written to a temporary
 * resource root. They set the language code before the singleton is created, because an existing
 * instance keeps the language it started with. Tables imported directly are given back with
 * Free().
 */
#include "data/LocalizedString.h"
#include "data/xnExtstrMini.h"
#include "tests/support/TempDir.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct FormatCase {
    const char* name;
    std::string input;
    Entries entries; // in the table's (case-insensitive) order
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

// Line length is judged after escapes are replaced: "a=" has two bytes and is dropped, and "=/n"
// starts with three but shrinks to two, so it goes as well. A lone quote, k=", still has three
// bytes and gives an empty value. In "//n" the first slash is not followed by n and stays, while
// the second forms the escape. A quote is removed only at the very start or end of the value, so a
// carriage return after the closing quote keeps that quote in place.
const FormatCase kFormatCases[] = {
    {"PlainPairs", "b=two\na=one\n", {{"a", "one"}, {"b", "two"}}},
    {"LastLineWithoutLineEnd", "a=one\nb=two", {{"a", "one"}, {"b", "two"}}},
    {"EmptyLinesVanish", "\n\na=one\n\n", {{"a", "one"}}},
    {"SlashEscape", "k=a/nb\n", {{"k", "a\nb"}}},
    {"BackslashEscape", "k=a\\nb\n", {{"k", "a\nb"}}},
    {"TwoEscapesInARow", "k=a/n\\nb\n", {{"k", "a\n\nb"}}},
    {"EscapeInKey", "x/ny=v\n", {{"x\ny", "v"}}},
    {"SlashBeforeEscape", "k=//n\n", {{"k", "/\n"}}},
    {"CommentLine", ";k=v\nm=;kept\n", {{"m", ";kept"}}},
    {"TwoByteLineSkipped", "a=\nb=c\n", {{"b", "c"}}},
    {"ShortAfterEscape", "=/n\n", {}},
    {"NoEqualsSkipped", "nothing here\nk=v\n", {{"k", "v"}}},
    {"SplitAtFirstEquals", "k=a=b\n", {{"k", "a=b"}}},
    {"NothingTrimmed", " k = v \n", {{" k ", " v "}}},
    {"EmptyKey", "=abc\n", {{"", "abc"}}},
    {"QuotedValue", "k=\"hello\"\n", {{"k", "hello"}}},
    {"OpeningQuoteOnly", "k=\"hello\n", {{"k", "hello"}}},
    {"ClosingQuoteOnly", "k=hello\"\n", {{"k", "hello"}}},
    {"LoneQuote", "k=\"\n", {{"k", ""}}},
    {"InnerQuotesKept", "k=\"say \"hi\"\"\n", {{"k", "say \"hi\""}}},
    {"QuoteThenCarriageReturn", "k=\"v\"\r\n", {{"k", "v\"\r"}}},
    {"CarriageReturnStaysInValue", "k=v\r\n", {{"k", "v\r"}}},
    {"FirstKeyWinsIgnoringCase", "Key=first\nKEY=second\nkey=third\n", {{"Key", "first"}}},
    {"Utf8PassesThrough", "k=\xe9\xb8\x9f\xe9\xb3\xb4\n", {{"k", "\xe9\xb8\x9f\xe9\xb3\xb4"}}},
};

class StringFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringFormat, Entries) {
    const FormatCase& c = GetParam();
    xnExtstrMini* table = xnExtstrMini::ImportFromMemory(c.input.data(), c.input.size());
    ASSERT_NE(table, nullptr);
    Entries got;
    // Copying the pairs in iteration order lets one comparison check order, count and content
    // together.
    for (const auto& e : table->entries) got.emplace_back(e.first, e.second);
    EXPECT_EQ(got, c.entries);
    table->Free();
}

INSTANTIATE_TEST_SUITE_P(Cases, StringFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringTable, LookupIgnoresCaseAndFallsBackToTheKey) {
    const std::string text = "StageNumber=Stage %d\nscoreTitle=Score\n";
    xnExtstrMini* table = xnExtstrMini::ImportFromMemory(text.data(), text.size());
    EXPECT_STREQ(table->GetString("StageNumber"), "Stage %d");
    EXPECT_STREQ(table->GetString("Stagenumber"), "Stage %d");
    EXPECT_STREQ(table->GetString("SCORETITLE"), "Score");
    const char* missing = "target9";
    // EXPECT_EQ on char pointers compares addresses, not text. The result for a missing key
    // therefore lives only as long as the caller's own string.
    EXPECT_EQ(table->GetString(missing), missing); // the same pointer
    table->Free();
}

// Empty input counts as a valid table with no entries, whereas importing a file that does not
// exist gives null.
TEST(StringTable, EmptyAndNullInputGiveAnEmptyTable) {
    for (const char* data : {static_cast<const char*>(nullptr), ""}) {
        xnExtstrMini* table = xnExtstrMini::ImportFromMemory(data, 0);
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->entries.empty());
        table->Free();
    }
}

TEST(StringTable, SplitLine) {
    // A char array gives the call a writable copy of the text, which a string literal would not.
    char withEquals[] = "key=\"value\"";
    StringData d = xnExtstrMini::SplitLine(withEquals);
    EXPECT_STREQ(d.key, "key");
    EXPECT_STREQ(d.value, "value");
    char without[] = "no pair";
    d = xnExtstrMini::SplitLine(without);
    // Without an equals sign both pointers are null; the text is not returned as a key with no
    // value.
    EXPECT_EQ(d.key, nullptr);
    EXPECT_EQ(d.value, nullptr);
}

struct Localized : ::testing::Test {
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(dir.path());
        dir.write("StringEN.txt", "MsgExit=Quit?\n");
        dir.write("StringTC.txt", "MsgExit=\xe9\x9b\xa2\xe9\x96\x8b?\n");
    }
    // GoogleTest calls this before the fixture is destroyed, so the temporary folder still exists
    // here.
    void TearDown() override { ReleaseGameWorld(); }
    TempDir dir;
};

TEST_F(Localized, LanguageFromTheDevice) {
    // The language number and the folder are separate results: zh_CN gives 1 and zh_TW gives 2,
    // yet both use TC, while hu_HU gives 3 but shares EN with 0. Codes without a language of their
    // own, such as fr_FR, fall back to 0.
    const struct {
        const char* code;
        int32_t language;
        const char* folder;
        const char* font;
        const char* outlined;
        const char* exitText;
    } cases[] = {
        {"en_US", 0, "EN", "berlin_en.fnt", "berlin_en_o.fnt", "Quit?"},
        {"zh_CN", 1, "TC", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt", "\xe9\x9b\xa2\xe9\x96\x8b?"},
        {"zh_TW", 2, "TC", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt", "\xe9\x9b\xa2\xe9\x96\x8b?"},
        {"zh_HK", 2, "TC", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt", "\xe9\x9b\xa2\xe9\x96\x8b?"},
        {"hu_HU", 3, "EN", "berlin_en.fnt", "berlin_en_o.fnt", "Quit?"},
        {"fr_FR", 0, "EN", "berlin_en.fnt", "berlin_en_o.fnt", "Quit?"},
        {"ja_JP", 0, "EN", "berlin_en.fnt", "berlin_en_o.fnt", "Quit?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        eng::Application::setLanguageCode(c.code);
        EXPECT_TRUE(LocalizedString::Create());
        LocalizedString* loc = LocalizedString::Share();
        EXPECT_EQ(loc->language, c.language);
        EXPECT_STREQ(loc->GetResourcesPath(), c.folder);
        EXPECT_STREQ(loc->GetFont(true), c.font);
        EXPECT_STREQ(loc->GetFont(false), c.outlined);
        EXPECT_STREQ(loc->GetString("msgexit"), c.exitText);
        // Without this the next round would get the same instance back, still in the previous
        // language.
        LocalizedString::Destroy();
    }
}

TEST_F(Localized, ShareCreatesAndCreateKeepsTheFirst) {
    eng::Application::setLanguageCode("zh_TW");
    LocalizedString* first = LocalizedString::Share();
    ASSERT_NE(first, nullptr);
    // The code changes so that a rebuilt instance would show: it would report language 0, not 2.
    eng::Application::setLanguageCode("en_US");
    EXPECT_TRUE(LocalizedString::Create());
    EXPECT_EQ(LocalizedString::Share(), first);
    EXPECT_EQ(first->language, 2);
}

TEST_F(Localized, MissingTableShowsKeys) {
    std::remove(dir.file("StringEN.txt").c_str());
    eng::Application::setLanguageCode("en_US");
    // Create() reports the failed load, but Share() still yields a usable object with a null
    // table, which returns keys unchanged and knows its folder.
    EXPECT_FALSE(LocalizedString::Create());
    LocalizedString* loc = LocalizedString::Share();
    EXPECT_EQ(loc->table, nullptr);
    const char* key = "MsgExit";
    EXPECT_EQ(loc->GetString(key), key);
    EXPECT_STREQ(loc->GetResourcesPath(), "EN");
}

TEST_F(Localized, ImportThroughTheFileUtility) {
    EXPECT_EQ(xnExtstrMini::Import("StringXX.txt"), nullptr);
    xnExtstrMini* table = xnExtstrMini::Import("StringEN.txt");
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetString("MsgExit"), "Quit?");
    table->Free();
}

} // namespace
