// Bitmap-font and TrueType labels: layout measured by glyph boxes, wrapping, alignment, colour and opacity,
// missing glyphs and fonts, the TrueType fallback font.
#include "UiTestSupport.h"

#include "engine/Action.h"
#include "engine/Label.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>

using namespace eng;
using uitest::TestFont;

namespace {

// Writes the synthetic font into a fresh folder for each test, so the expected positions can be
// worked out from TestFont's constants. The tests read the laid-out glyph quads directly, or draw
// through the recording renderer.
class BMLabel : public ::testing::Test {
protected:
    void SetUp() override {
        TestFont::write(dir, "fonts", "test");
        FileUtils::getInstance()->setResourceRoot(dir.path());
    }
    void TearDown() override { ReleaseEngineWorld(); }
    // A width of 0 means no wrapping; lines then break just at newlines.
    LabelBMFont* make(const char* text, float width = 0, TextAlignment a = TextAlignment::Left) {
        return LabelBMFont::create(text, "fonts/test.fnt", width, a);
    }
    // The text of each laid-out line, rebuilt from the glyph quads (ASCII only).
    static std::vector<std::string> lines(LabelBMFont* l) {
        // One string per line, so a line without glyphs stays as an empty entry. Spaces have no
        // quad, so "AAA BBB" reads back as "AAABBB".
        std::vector<std::string> out(l->getLineCount());
        for (const auto& q : l->glyphQuads()) out[q.line] += static_cast<char>(q.codePoint);
        return out;
    }
    TempDir dir;
};

TEST_F(BMLabel, OneLineIsMeasuredByAdvances) {
    LabelBMFont* l = make("AB");
    ASSERT_NE(l->getConfiguration(), nullptr);
    // The width is the sum of the advances, 2 × 10 = 20, although the last box ends at 11 + 8 =
    // 19.
    EXPECT_EQ(l->getContentSize(), Size(2 * TestFont::kAdvance, TestFont::kLineHeight));
    ASSERT_EQ(l->glyphQuads().size(), 2u);
    // A: 1 right of the pen, 2 below the top of the 20-high line.
    EXPECT_EQ(l->glyphQuads()[0].rect, Rect(1, 20 - 2 - 12, 8, 12));
    // The second pen position is 10, plus the offset of 1. Rects count y from the bottom, so the
    // box starts at 20 - 2 - 12 = 6.
    EXPECT_EQ(l->glyphQuads()[1].rect, Rect(11, 6, 8, 12));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(BMLabel, PageIsFoundNextToTheFntAndUvsPointAtTheGlyph) {
    // The .fnt names its page as plain "test.png", and "fonts" is not a search path here, so the
    // page has to be looked up relative to the .fnt file.
    LabelBMFont* l = make("!");
    ASSERT_EQ(l->glyphQuads().size(), 1u);
    const auto& q = l->glyphQuads()[0];
    ASSERT_NE(q.page, nullptr);
    EXPECT_EQ(q.page->getPixelsWide(), TestFont::kPage);
    // '!' is the second slot: x 16, y 0.
    EXPECT_FLOAT_EQ(q.uvMin.x, 16.0f / 256);
    // Texture y runs down from the top of the page, so uvMin is the glyph's top-left corner. The
    // far corner is (16 + 8, 0 + 12), divided by the page size of 256.
    EXPECT_FLOAT_EQ(q.uvMin.y, 0);
    EXPECT_FLOAT_EQ(q.uvMax.x, 24.0f / 256);
    EXPECT_FLOAT_EQ(q.uvMax.y, 12.0f / 256);
}

TEST_F(BMLabel, KerningMovesTheSecondGlyph) {
    LabelBMFont* l = make("AV");
    // The kerning of -2 for A followed by V shortens the line from 20 to 18 and pulls the V's box
    // from 11 to 9.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 10 - 2 + 10);
    EXPECT_FLOAT_EQ(l->glyphQuads()[1].rect.getMinX(), 10 - 2 + 1);
}

TEST_F(BMLabel, SpacesAdvanceButDrawNothingAndTrailingSpacesDoNotCount) {
    LabelBMFont* l = make("A B  ");
    EXPECT_EQ(l->glyphQuads().size(), 2u);
    EXPECT_FLOAT_EQ(l->glyphQuads()[1].rect.getMinX(), 10 + 5 + 1);
    // The inner space counts 5, while the two at the end would have made 35 and are left out: 10 +
    // 5 + 10 = 25.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 10 + 5 + 10);
}

TEST_F(BMLabel, NewlinesMakeLinesTopToBottom) {
    LabelBMFont* l = make("AB\nC");
    EXPECT_EQ(l->getLineCount(), 2u);
    EXPECT_EQ(l->getContentSize(), Size(20, 40));
    EXPECT_EQ(lines(l), (std::vector<std::string>{"AB", "C"}));
    EXPECT_FLOAT_EQ(l->glyphQuads()[0].rect.getMinY(), 40 - 2 - 12); // first line at the top
    // Quads follow the text across lines, so index 2 is the C. It lies one line height below the
    // A: 26 - 20 = 6.
    EXPECT_FLOAT_EQ(l->glyphQuads()[2].rect.getMinY(), 20 - 2 - 12);
}

TEST_F(BMLabel, EmptyLinesKeepTheirHeight) {
    LabelBMFont* l = make(" \n \n \n");
    // Three newlines make four lines, the last one empty, and 4 × 20 = 80. The spaces are trailing
    // on their lines, so the width stays 0.
    EXPECT_EQ(l->getLineCount(), 4u);
    EXPECT_EQ(l->getContentSize(), Size(0, 80));
    EXPECT_TRUE(l->glyphQuads().empty());
    // An empty text has no height at all, unlike an empty line within a text.
    EXPECT_EQ(make("")->getContentSize(), Size(0, 0));
}

TEST_F(BMLabel, WrapsBetweenWordsAtTheWidth) {
    // "AAA BBB" is 65 wide; adding " CCC" would make 100.
    LabelBMFont* l = make("AAA BBB CCC", 75);
    EXPECT_EQ(lines(l), (std::vector<std::string>{"AAABBB", "CCC"}));
    // 30 + 5 + 30 = 65 fits in 75, while adding the space and CCC makes 100. The space at the
    // break is counted in neither line.
    EXPECT_EQ(l->lineWidths(), (std::vector<float>{65, 30}));
    EXPECT_EQ(l->getContentSize(), Size(65, 40));
    // The second line starts at the left again; the space at the break is gone.
    EXPECT_FLOAT_EQ(l->glyphQuads()[6].rect.getMinX(), 1);
    // Exactly fitting is not too wide.
    EXPECT_EQ(make("AAA BBB CCC", 65)->getLineCount(), 2u);
    // The whole text is exactly 100 wide, so the limit is inclusive here too.
    EXPECT_EQ(make("AAA BBB CCC", 100)->getLineCount(), 1u);
}

TEST_F(BMLabel, AWordLongerThanTheWidthIsCut) {
    LabelBMFont* l = make("AAAAAAAAAA", 35);
    // Three letters take 30 and a fourth would need 40, more than 35, so the ten split as 3 + 3 +
    // 3 + 1.
    EXPECT_EQ(lines(l), (std::vector<std::string>{"AAA", "AAA", "AAA", "A"}));
    for (float w : l->lineWidths()) EXPECT_LE(w, 35);
}

TEST_F(BMLabel, WrapsChineseBetweenAnyTwoCharacters) {
    // 鳥飛鳥飛: four characters of 20; two fit in 45.
    LabelBMFont* l = make("\xE9\xB3\xA5\xE9\xA3\x9B\xE9\xB3\xA5\xE9\xA3\x9B", 45);
    EXPECT_EQ(l->getLineCount(), 2u);
    EXPECT_EQ(l->glyphQuads().size(), 4u);
    // The size comes from the lines as laid out, 2 × 20 = 40, not from the wrap limit of 45.
    EXPECT_EQ(l->getContentSize(), Size(40, 40));
}

TEST_F(BMLabel, WrappingKeepsExplicitLineBreaks) {
    // "AAA BBB" is 65 wide against a limit of 40, so it breaks at the space; the newline then
    // starts a third line.
    LabelBMFont* l = make("AAA BBB\nC", 40);
    EXPECT_EQ(lines(l), (std::vector<std::string>{"AAA", "BBB", "C"}));
}

TEST_F(BMLabel, CentreAndRightAlignmentShiftShortLines) {
    // With no width given, lines are aligned within the longest one. "A" leaves 40 - 10 = 30 free:
    // centring moves it by 15, right alignment by 30, and the glyph's own offset adds 1.
    LabelBMFont* centre = make("AAAA\nA", 0, TextAlignment::Center);
    EXPECT_FLOAT_EQ(centre->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(centre->glyphQuads()[0].rect.getMinX(), 1);
    EXPECT_FLOAT_EQ(centre->glyphQuads()[4].rect.getMinX(), 15 + 1);
    LabelBMFont* right = make("AAAA\nA", 0, TextAlignment::Right);
    EXPECT_FLOAT_EQ(right->glyphQuads()[4].rect.getMinX(), 30 + 1);
    LabelBMFont* left = make("AAAA\nA", 0, TextAlignment::Left);
    EXPECT_FLOAT_EQ(left->glyphQuads()[4].rect.getMinX(), 1);
    // Alignment changes re-lay the text.
    left->setAlignment(TextAlignment::Center);
    EXPECT_FLOAT_EQ(left->glyphQuads()[4].rect.getMinX(), 16);
}

TEST_F(BMLabel, MissingGlyphsAreSkipped) {
    // The literal is split because B is a hex digit: written in one piece, "\xA9B" would be read
    // as a single escape.
    LabelBMFont* l = make("A\xC3\xA9"
                          "B\x01"); // é and a control character are not in the font
    EXPECT_EQ(l->glyphQuads().size(), 2u);
    // A skipped character adds no advance either, so A and B stand side by side in 20.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 20);
    // The label keeps the text it was given, including what the font cannot show.
    EXPECT_EQ(l->getString(),
              "A\xC3\xA9"
              "B\x01");
}

TEST_F(BMLabel, MalformedUtf8IsDropped) {
    // 0xFF cannot start a character, 0xC3 lacks its second byte, and 0xE9 0xB3 is a three-byte
    // character cut off by the end. The B right after the broken sequence must survive, which
    // leaves two glyphs.
    LabelBMFont* l = make("A\xFF\xC3"
                          "B\xE9\xB3");
    EXPECT_EQ(l->glyphQuads().size(), 2u);
}

TEST_F(BMLabel, AMissingFontGivesAnEmptyLabel) {
    LabelBMFont* l = LabelBMFont::create("Hello", "nowhere.fnt");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getConfiguration(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size());
    EXPECT_EQ(l->getString(), "Hello");
    // Changing the text without a font has to work as well, and the label still draws nothing.
    l->setString("World");
    uitest::RecordingRenderer r;
    r.drawTree(l);
    EXPECT_TRUE(r.quads.empty());
    // Not a text .fnt either.
    dir.write("bad.fnt", "this is no font\n");
    // A file that exists but cannot be parsed ends the same way as a missing one: a label without
    // a configuration.
    EXPECT_EQ(LabelBMFont::create("x", "bad.fnt")->getConfiguration(), nullptr);
    // A null font name or text.
    EXPECT_EQ(LabelBMFont::create(nullptr, nullptr)->getString(), "");
}

TEST_F(BMLabel, AFontWithAMissingPageDrawsNothingButMeasures) {
    // The .fnt text alone holds the advances, so the label can be measured; the quads need the
    // page "gone.png", which is not written.
    dir.write("nopage.fnt", TestFont::fntText("gone.png"));
    LabelBMFont* l = LabelBMFont::create("AB", "nopage.fnt");
    EXPECT_FLOAT_EQ(l->getContentSize().width, 20);
    EXPECT_TRUE(l->glyphQuads().empty());
}

TEST_F(BMLabel, SameTextIsNotLaidOutAgain) {
    LabelBMFont* l = make("Score: 10");
    // The count is compared with this baseline, so the test does not depend on how many layouts
    // creation takes.
    unsigned long n = l->layoutCount();
    l->setString("Score: 10");
    // The std::string call has to compare the text just as the plain C string call does.
    l->setString(std::string("Score: 10"));
    EXPECT_EQ(l->layoutCount(), n);
    l->setString("Score: 20");
    EXPECT_EQ(l->layoutCount(), n + 1);
    l->setWidth(0); // unchanged
    l->setAlignment(TextAlignment::Left);
    // Width 0, left alignment and this font are what make() set, so the three setters change
    // nothing and the count stays at n + 1.
    l->setFntFile("fonts/test.fnt");
    EXPECT_EQ(l->layoutCount(), n + 1);
}

// Compares pointers: two labels with the same font file hold one configuration, not two equal
// ones.
TEST_F(BMLabel, FontsAreShared) { EXPECT_EQ(make("A")->getConfiguration(), make("B")->getConfiguration()); }

TEST_F(BMLabel, DrawsOneQuadPerGlyphInTheLabelsColourAndOpacity) {
    LabelBMFont* l = make("AB\nC");
    l->setPosition(100, 200);
    l->setColor(Color3B(255, 0, 0));
    l->setOpacity(128);
    uitest::RecordingRenderer r;
    r.drawTree(l);
    ASSERT_EQ(r.quads.size(), 3u);
    for (const auto& q : r.quads) {
        EXPECT_EQ(q.texture, l->glyphQuads()[0].page);
        EXPECT_EQ(q.v[0].color, Color4B(255, 0, 0, 128));
    }
    // Anchor (0.5, 0.5): the 20 × 40 box is centred on the position.
    EXPECT_FLOAT_EQ(r.quads[0].v[0].pos.x, 100 - 10 + 1);
    // The box starts at y 200 - 20 = 180 and is 40 high; the first glyph's top edge is 2 below its
    // top, at 218. Corner 2 is a top corner.
    EXPECT_FLOAT_EQ(r.quads[0].v[2].pos.y, 200 - 20 + 40 - 2);
}

TEST_F(BMLabel, FadeActionsChangeTheDrawnOpacity) {
    // Being a local, the fixture is destroyed at the end of the body, so the director is gone
    // before TearDown clears the rest of the engine.
    uitest::DirectorFixture director;
    LabelBMFont* l = make("A");
    director.scene->addChild(l);
    l->runAction(FadeOut::create(0.5f));
    // 15 steps of 1/60 s are half of the 0.5 s fade, so opacity is near 255 / 2. Time moves just
    // by these steps, not by the clock.
    director.seconds(0.25);
    uitest::RecordingRenderer r;
    r.drawTree(director.scene);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR(r.quads[0].v[0].color.a, 128, 3);
    // 18 more steps make 33, past the 30 that the fade lasts.
    director.seconds(0.3);
    // drawTree begins a new frame, which clears the quads of the earlier drawing.
    r.drawTree(director.scene);
    EXPECT_TRUE(r.quads.empty()); // fully transparent glyphs are not drawn
}

TEST_F(BMLabel, ReadsTheFontFromThePasswordProtectedArchive) {
#ifdef PLUMTARN_PACKZIP
    TempDir src;
    // The folder inside the packed tree has to match the search path "Data/EN" set below, since
    // entries keep their path in the archive.
    TestFont::write(src, "Data/EN", "zipfont");
    std::string zip = src.file("test.zip");
    std::string cmd = std::string(PLUMTARN_PACKZIP) + " " + src.path() + " " + zip + " Pass1234 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A new FileUtils forgets the resource root from SetUp, so the font cannot come from a loose
    // file there.
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath("Data/EN");
    ASSERT_TRUE(files->addArchive(zip, "Pass1234"));
    LabelBMFont* l = LabelBMFont::create("AB", "zipfont.fnt");
    ASSERT_NE(l->getConfiguration(), nullptr);
    ASSERT_EQ(l->glyphQuads().size(), 2u);
    // The page picture has to be read from the archive as well, not just the .fnt.
    EXPECT_NE(l->glyphQuads()[0].page, nullptr);
#else
    GTEST_SKIP() << "packzip not available";
#endif
}

// A modder's loose font in the resource folder whose page picture is only in the archive still draws.
TEST_F(BMLabel, ALooseFontFindsItsPageInTheArchive) {
#ifdef PLUMTARN_PACKZIP
    TempDir src, loose;
    TestFont::write(src, "Data/EN", "modfont");
    // Removed before packing, so the archive holds the picture alone; the matching .fnt is written
    // to the loose folder below.
    std::remove(src.file("Data/EN/modfont.fnt").c_str());
    std::string zip = src.file("test.zip");
    std::string cmd = std::string(PLUMTARN_PACKZIP) + " " + src.path() + " " + zip + " Pass1234 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    loose.write("Data/EN/modfont.fnt", TestFont::fntText("modfont.png"));
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath("Data/EN");
    files->setResourceRoot(loose.path());
    ASSERT_TRUE(files->addArchive(zip, "Pass1234"));
    LabelBMFont* l = LabelBMFont::create("AB", "modfont.fnt");
    ASSERT_NE(l->getConfiguration(), nullptr);
    ASSERT_EQ(l->glyphQuads().size(), 2u);
    // The folder beside the loose .fnt has no picture, so a page here shows that the lookup went
    // on to the archive.
    ASSERT_NE(l->glyphQuads()[0].page, nullptr);
    EXPECT_EQ(l->glyphQuads()[0].page->getPixelsWide(), TestFont::kPage);
#else
    GTEST_SKIP() << "packzip not available";
#endif
}

// --- TrueType --------------------------------------------------------------------------------------------------

class TTFLabel : public ::testing::Test {
protected:
    // Most of these tests use names that fall back to the default font, so without one installed
    // there is nothing to measure.
    void SetUp() override {
        FileUtils::getInstance()->setResourceRoot(dir.path());
        if (LabelTTF::defaultFontPath().empty()) GTEST_SKIP() << "no default TrueType font installed";
    }
    void TearDown() override { ReleaseEngineWorld(); }
    // Columns that hold a visible pixel: first and last.
    static std::pair<int, int> inkColumns(LabelTTF* l) {
        Texture2D* t = l->getTexture();
        int first = -1, last = -1;
        // A label without text has a null texture; the loop then ends at once and the result is
        // {-1, -1}.
        for (int x = 0; t && x < t->getPixelsWide(); ++x)
            for (int y = 0; y < t->getPixelsHigh(); ++y)
                if (t->pixelAt(x, y).a > 128) {
                    // One visible pixel is enough for a column, hence the break. Columns are
                    // visited left to right, so the latest hit is the last one.
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    static int inkPixels(LabelTTF* l) {
        Texture2D* t = l->getTexture();
        int n = 0;
        // The comparison adds 1 for a pixel more than half opaque, which leaves out the faint
        // edges of smoothed glyphs.
        for (int x = 0; t && x < t->getPixelsWide(); ++x)
            for (int y = 0; y < t->getPixelsHigh(); ++y) n += t->pixelAt(x, y).a > 128;
        return n;
    }
    TempDir dir;
};

TEST_F(TTFLabel, ABitmapFontNameFallsBackToTheDefaultFont) {
    LabelTTF* l = LabelTTF::create("More games", "berlin_en.fnt", 40);
    EXPECT_TRUE(l->usesDefaultFont());
    EXPECT_EQ(l->getResolvedFontPath(), LabelTTF::defaultFontPath());
    // The limits are wide because the exact size depends on which default font is installed.
    EXPECT_GT(l->getContentSize().width, 100);
    EXPECT_GT(l->getContentSize().height, 30);
    EXPECT_LT(l->getContentSize().height, 80);
    EXPECT_GT(inkPixels(l), 200);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(TTFLabel, TheDefaultFontShowsTraditionalChinese) {
    if (LabelTTF::defaultFontPath().find("wqy") == std::string::npos) GTEST_SKIP() << "the CJK font is missing";
    const char* text = "\xE6\x9B\xB4\xE5\xA4\x9A\xE9\x81\x8A\xE6\x88\xB2"; // 更多遊戲
    LabelTTF* l = LabelTTF::create(text, "plumtarn_cn.fnt", 40);
    ASSERT_NE(l->getTexture(), nullptr);
    // The font has every one of these characters (no replacement boxes).
    ASSERT_TRUE(TTF_WasInit());
    // The label's font file is opened a second time to ask it about each character directly. A
    // picture with enough ink could also consist of replacement boxes, so counting pixels would
    // not settle it.
    TTF_Font* f = TTF_OpenFont(l->getResolvedFontPath().c_str(), 40);
    ASSERT_NE(f, nullptr);
    for (uint32_t cp : decodeUtf8(text)) EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << cp;
    TTF_CloseFont(f);
    EXPECT_GT(l->getContentSize().width, 4 * 30);
    EXPECT_GT(inkPixels(l), 500);
}

TEST_F(TTFLabel, AWidthWrapsAndAZeroHeightGrowsAsNeeded) {
    const char* text = "A rather long sentence that cannot fit on one line of this label";
    LabelTTF* one = LabelTTF::create(text, "x.fnt", 30);
    LabelTTF* l = LabelTTF::create(text, "x.fnt", 30, Size(300, 0), TextAlignment::Left);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 300);
    // More than 2.5 times the height of the one-line label means at least three lines.
    EXPECT_GT(l->getContentSize().height, 2.5f * one->getContentSize().height);
    LabelTTF* fixed = LabelTTF::create(text, "x.fnt", 30, Size(300, 50), TextAlignment::Left);
    // When both sides are given, the box keeps them, even though the wrapped text needs more than
    // 50.
    EXPECT_EQ(fixed->getContentSize(), Size(300, 50));
}

TEST_F(TTFLabel, HorizontalAlignmentPlacesTheTextInTheWidth) {
    LabelTTF* left = LabelTTF::create("Hi", "x.fnt", 30, Size(300, 0), TextAlignment::Left);
    LabelTTF* centre = LabelTTF::create("Hi", "x.fnt", 30, Size(300, 0), TextAlignment::Center);
    LabelTTF* right = LabelTTF::create("Hi", "x.fnt", 30, Size(300, 0), TextAlignment::Right);
    // The boxes have the same width of 300, so the columns with ink show where the text was placed
    // within them.
    auto l = inkColumns(left), c = inkColumns(centre), r = inkColumns(right);
    EXPECT_LT(l.first, 10);
    EXPECT_GT(r.second, 290);
    // The middle of the ink may be a few pixels off 150, since a letter's side spacing differs
    // from left to right.
    EXPECT_NEAR((c.first + c.second) / 2.0, 150, 8);
}

TEST_F(TTFLabel, ATrueTypeFileOfTheResourcesIsUsed) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(dejavu, std::ios::binary);
    if (!in) GTEST_SKIP() << "DejaVuSans is not installed";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Copied into the resource folder so that the label finds it by a relative name, like a font
    // shipped with the game.
    dir.write("fonts/Game.ttf", bytes.str());
    LabelTTF* l = LabelTTF::create("Hello", "fonts/Game.ttf", 24);
    EXPECT_FALSE(l->usesDefaultFont());
    EXPECT_GT(inkPixels(l), 50);
    // A TrueType name that is not there falls back.
    EXPECT_TRUE(LabelTTF::create("Hello", "fonts/Missing.ttf", 24)->usesDefaultFont());
}

TEST_F(TTFLabel, SameTextIsNotRenderedAgainAndEmptyTextHasNoTexture) {
    LabelTTF* l = LabelTTF::create("12", "x.fnt", 20);
    // Taken after creation, so just the renders caused by the setString calls are counted.
    unsigned long n = l->renderCount();
    l->setString("12");
    EXPECT_EQ(l->renderCount(), n);
    l->setString("13");
    EXPECT_EQ(l->renderCount(), n + 1);
    // Empty text drops the old texture, and with it the size and the quad, instead of leaving "13"
    // on show.
    l->setString("");
    EXPECT_EQ(l->getTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size());
    uitest::RecordingRenderer r;
    r.drawTree(l);
    EXPECT_TRUE(r.quads.empty());
}

TEST_F(TTFLabel, DrawsTintedByItsColour) {
    LabelTTF* l = LabelTTF::create("Go", "x.fnt", 20);
    l->setColor(Color3B(10, 20, 30));
    l->setOpacity(200);
    uitest::RecordingRenderer r;
    r.drawTree(l);
    // The whole text is one textured quad, unlike a bitmap-font label with its quad per glyph.
    // Colour and opacity travel in the vertices.
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(r.quads[0].v[0].color, Color4B(10, 20, 30, 200));
}

} // namespace
