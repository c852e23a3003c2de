/*
 * Checks the helpers that build sprites, stretchable boxes, number strings and buttons, using real
 * files. The fixture writes blank pictures and a tiny font into a temporary folder and makes it
 * the resource root, so the tests can load them by bare name. The expected positions and scales
 * follow from the sizes chosen there: a change to a picture or to the glyph width changes the
 * numbers in the caption test.
 */
#include "app/UIHelpers.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// A folder of pictures and a bitmap font whose only glyph, "A", is 20 points wide.
class UIHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.path();
        png("button.png", 150, 60);
        png("box.png", 30, 30);
        png("font.png", 64, 64);
        std::ofstream(dir + "/font.fnt")
            << "info face=\"t\" size=20\ncommon lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1\n"
               "page id=0 file=\"font.png\"\nchars count=1\n"
               "char id=65 x=0 y=0 width=20 height=20 xoffset=0 yoffset=0 xadvance=20 page=0\n";
        eng::FileUtils::getInstance()->setResourceRoot(dir);
        eng::View::getInstance()->setFrameSize(640, 1136);
        eng::Director::getInstance()->setView(eng::View::getInstance());
    }
    void TearDown() override { ReleaseGameWorld(); }
    // Writes a picture of the given size into the folder. Nothing is drawn on it, as the tests
    // depend on its dimensions and not on its pixels.
    void png(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(s, (dir + "/" + name).c_str());
        SDL_FreeSurface(s);
    }
    TempDir temp;
    std::string dir;
};

TEST_F(UIHelpersTest, SpritesComeFromFramesFirstAndCacheFilesOnRequest) {
    auto* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_NE(CreateSpriteA("box.png", false), nullptr);
    EXPECT_EQ(frames->spriteFrameByName("box.png"), nullptr); // not cached
    // With caching on, the file is also registered as a frame under its own name, and the second
    // request below gets that same frame object.
    eng::Sprite* first = CreateSpriteA("box.png", true);
    ASSERT_NE(frames->spriteFrameByName("box.png"), nullptr);
    eng::Sprite* second = CreateSpriteA("box.png", true);
    EXPECT_EQ(second->getSpriteFrame(), first->getSpriteFrame());
    EXPECT_EQ(CreateSpriteA("nowhere.png", true), nullptr);
}

TEST_F(UIHelpersTest, NumbersAndBoxes) {
    EXPECT_EQ(int2str(42, nullptr), "42");
    EXPECT_EQ(int2str(7, "%02d"), "07");
    EXPECT_EQ(int2str(-5, "x%dy"), "x-5y");
    // The name is passed here as a mutable char* and below as a literal, so both forms have to
    // compile. The last argument chooses between a picture file (false) and a cached frame (true).
    eng::Scale9Sprite* box = Create9Box(const_cast<char*>("box.png"), 200, 80, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPreferredSize(), eng::Size(200, 80));
    EXPECT_EQ(box->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(Create9Box("box.png", 10, 10, true), nullptr); // not a frame
}

TEST_F(UIHelpersTest, CaptionsShrinkToFitTheirButton) {
    struct Case {
        const char* text;
        float scale;
    };
    // The scale is the button's width over the text width plus 10, applied only when that sum
    // exceeds the button. Ten glyphs give 150 / 210, about 0.71, so the 200 points of text shrink
    // to about 143.
    const Case cases[] = {
        {"AAAAAAAAAA", 150.0f / 210.0f}, // 200 wide: 200 + 10 > 150
        {"AAAAAAA", 1.0f},               // 140 wide: 140 + 10 is not greater than 150
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int taps = 0;
        eng::MenuItemLabel* button =
            CreateButton("button.png", c.text, "font.fnt", eng::Color3B(1, 2, 3), [&](eng::Ref*) { ++taps; });
        ASSERT_NE(button, nullptr);
        auto* caption = dynamic_cast<eng::LabelBMFont*>(button->getChildByTag(kButtonCaptionTag));
        ASSERT_NE(caption, nullptr);
        EXPECT_FLOAT_EQ(caption->getScale(), c.scale);
        // The centre of the 150 x 60 button picture.
        EXPECT_EQ(caption->getPosition(), eng::Vec2(75, 30));
        EXPECT_EQ(caption->getColor(), eng::Color3B(1, 2, 3));
        button->activate();
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(UIHelpersTest, TextOnlyAndEmptyButtons) {
    struct Target {
        int taps = 0;
        void onTap(eng::Ref*) { ++taps; }
    } target;
    eng::MenuItemLabel* button = CreateButton(nullptr, "AA", "font.fnt", eng::Color3B(), &target, &Target::onTap);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getLabel(), nullptr);
    // Without a picture the button's own label carries the caption tag, whereas on a picture
    // button the caption is a child found by that tag.
    EXPECT_EQ(button->getLabel()->getTag(), kButtonCaptionTag);
    button->activate();
    EXPECT_EQ(target.taps, 1);
    EXPECT_EQ(CreateButton("", "", "font.fnt", eng::Color3B(), nullptr), nullptr);
    // A null picture alone still gives a text button, as above; with no caption either, the result
    // is null, so callers have to check it.
    EXPECT_EQ(CreateButton(nullptr, nullptr, "font.fnt", eng::Color3B(), nullptr), nullptr);
}

} // namespace
