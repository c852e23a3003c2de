// Nine-slice sprites: corners keep their pixel size when stretched, edges and centre stretch, small sizes
// shrink the corners; made from image files and sprite frames; opacity and anchor.
#include "UiTestSupport.h"

#include "engine/Scale9Sprite.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// 30 × 30: red corners of 10 × 10, green edges, blue centre.
Color4B patchColour(int x, int y) {
    // Being in an outer third along both axes makes a corner, along one axis an edge, along
    // neither the centre: (5, 5) is red, (15, 5) green and (15, 15) blue. Coordinates count from
    // the picture's own corner, so a caller that places it elsewhere has to subtract its position
    // first.
    bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
    if (edgeX && edgeY) return Color4B(255, 0, 0, 255);
    if (edgeX || edgeY) return Color4B(0, 255, 0, 255);
    return Color4B(0, 0, 255, 255);
}

// Writes the test pictures to a temporary directory and makes that the resource root, so the tests
// can load them by bare file name. The directory is a member and therefore outlives TearDown,
// which releases the engine first.
class NineSlice : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::writePng(dir.file("box.png"), 30, 30, patchColour);
        // A sheet with the same picture at (40, 20).
        uitest::writePng(dir.file("sheet.png"), 128, 64, [](int x, int y) {
            // The ranges are half-open, x 40..69 and y 20..49, exactly the 30 × 30 pixels that the
            // sprite frame test cuts out. The subtraction maps sheet pixels back to picture
            // pixels.
            if (x >= 40 && x < 70 && y >= 20 && y < 50) return patchColour(x - 40, y - 20);
            return Color4B(255, 255, 255, 255);
        });
        FileUtils::getInstance()->setResourceRoot(dir.path());
    }
    void TearDown() override { ReleaseEngineWorld(); }
    TempDir dir;
};

TEST_F(NineSlice, StartsAtThePicturesSizeWithTheMiddleThirdAsCentre) {
    Scale9Sprite* s = Scale9Sprite::create("box.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(s->getPreferredSize(), Size(30, 30));
    // With no insets given, each side is cut at a third: 30 / 3 = 10.
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(NineSlice, StretchingKeepsTheCornersPixelSize) {
    Scale9Sprite* s = Scale9Sprite::create("box.png");
    s->setPreferredSize(Size(200, 90));
    EXPECT_EQ(s->getContentSize(), Size(200, 90));
    // patches fills both arrays with the nine pieces row by row from the left, so the index is row
    // × 3 + column. The targets are in node units with y up, the sources in picture pixels with y
    // down, which is why the top row has the highest y in d and y 0 in src.
    Rect d[9], src[9];
    s->patches(d, src);
    // Row 0 is the top row (y up in the node).
    EXPECT_EQ(d[0], Rect(0, 80, 10, 10));   // top-left corner
    EXPECT_EQ(d[2], Rect(190, 80, 10, 10)); // top-right
    EXPECT_EQ(d[6], Rect(0, 0, 10, 10));    // bottom-left
    EXPECT_EQ(d[8], Rect(190, 0, 10, 10));  // bottom-right
    // What the two fixed corners leave is stretched: 200 - 10 - 10 = 180 across and 90 - 10 - 10 =
    // 70 up.
    EXPECT_EQ(d[1], Rect(10, 80, 180, 10)); // top edge stretches along x only
    EXPECT_EQ(d[3], Rect(0, 10, 10, 70));   // left edge along y only
    EXPECT_EQ(d[4], Rect(10, 10, 180, 70)); // centre
    EXPECT_EQ(src[0], Rect(0, 0, 10, 10));  // picture pixels, y down
    EXPECT_EQ(src[4], Rect(10, 10, 10, 10));
    EXPECT_EQ(src[8], Rect(20, 20, 10, 10));
}

TEST_F(NineSlice, CornersShrinkWhenTheSizeIsSmallerThanBoth) {
    Scale9Sprite* s = Scale9Sprite::create("box.png");
    // A width of 10 cannot hold two corners of 10, so each gets 5 and the middle column shrinks to
    // 0. The axes are handled apart: a height of 40 has room for both, so the corners stay 10
    // high.
    s->setPreferredSize(Size(10, 40));
    Rect d[9], src[9];
    s->patches(d, src);
    EXPECT_EQ(d[0], Rect(0, 30, 5, 10));
    EXPECT_EQ(d[2], Rect(5, 30, 5, 10));
    EXPECT_EQ(d[1].size.width, 0);
}

TEST_F(NineSlice, CapInsetsCanBeGiven) {
    // The rectangle is the centre piece, and the borders follow from it: left 5, top 6, right 30 -
    // 5 - 15 = 10, bottom 30 - 6 - 12 = 12. The bottom-right corner is therefore 10 × 12, cut from
    // (20, 18).
    Scale9Sprite* s = Scale9Sprite::create("box.png", Rect(5, 6, 15, 12));
    s->setPreferredSize(Size(100, 100));
    Rect d[9], src[9];
    s->patches(d, src);
    EXPECT_EQ(src[0], Rect(0, 0, 5, 6));
    EXPECT_EQ(src[8], Rect(20, 18, 10, 12));
    EXPECT_EQ(d[8], Rect(90, 0, 10, 12));
}

TEST_F(NineSlice, DrawsNineQuadsWithOpacityAndTheFramesUvs) {
    ASSERT_NE(TextureCache::getInstance()->addImage("sheet.png"), nullptr);
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    // The frame has to be registered under its name before createWithSpriteFrameName can find it.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(sheet, Rect(40, 20, 30, 30)), "box_frame");
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("box_frame");
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(100, 60));
    s->setOpacity(100);
    uitest::RecordingRenderer r;
    r.drawTree(s);
    ASSERT_EQ(r.quads.size(), 9u);
    for (const auto& q : r.quads) {
        EXPECT_EQ(q.texture, sheet);
        EXPECT_EQ(q.v[0].color.a, 100);
    }
    // The top-left corner's texture coordinates: the frame's top-left 10 × 10 pixels of the sheet.
    EXPECT_FLOAT_EQ(r.quads[0].v[2].uv.x, 40.0f / 128);
    EXPECT_FLOAT_EQ(r.quads[0].v[2].uv.y, 20.0f / 64);
    // v[2] is the piece's top-left vertex and v[1] the opposite one, so this is the frame's corner
    // plus 10 pixels each way: 40 + 10 and 20 + 10.
    EXPECT_FLOAT_EQ(r.quads[0].v[1].uv.x, 50.0f / 128);
    EXPECT_FLOAT_EQ(r.quads[0].v[1].uv.y, 30.0f / 64);
    // Anchor (0.5, 0.5) at (0, 0): the box spans -50..50, -30..30.
    EXPECT_FLOAT_EQ(r.quads[0].v[2].pos.x, -50);
    EXPECT_FLOAT_EQ(r.quads[0].v[2].pos.y, 30);
}

TEST_F(NineSlice, PixelsOfAStretchedBoxKeepTheCorners) {
    std::unique_ptr<SdlRenderer> renderer(SdlRenderer::createOffscreen(200, 100));
    ASSERT_NE(renderer, nullptr);
    renderer->setView(1, 0, 0, 100);
    Scale9Sprite* s = Scale9Sprite::create("box.png");
    s->setPreferredSize(Size(200, 100));
    // With the centred default anchor, three quarters of the box would lie outside the surface;
    // from the corner it covers all 200 × 100 pixels.
    s->setAnchorPoint(Vec2(0, 0));
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    s->visit(*renderer, AffineTransform::identity(), 255, Color3B::white());
    renderer->endFrame();
    SDL_Surface* out = renderer->surface();
    auto px = [&](int x, int y) {
        // Rows are pitch bytes apart, which may be more than width × 4, so the row offset uses
        // pitch and only the column uses 4 bytes per pixel. Row 0 is the top.
        const auto* p = static_cast<const uint8_t*>(out->pixels) + y * out->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    auto dominant = [&](int x, int y) {
        Color4B c = px(x, y);
        // A colour counts only when one channel is strong and the other two weak, so a blend of
        // two pieces gives '?' and fails the comparison instead of passing as either.
        return c.r > 200 && c.g < 60 && c.b < 60 ? 'R'
            : c.g > 200 && c.r < 60 && c.b < 60  ? 'G'
            : c.b > 200 && c.r < 60 && c.g < 60  ? 'B'
                                                 : '?';
    };
    // Corners stay 10 × 10 pixels: red inside them, green just beyond along the edges.
    EXPECT_EQ(dominant(2, 2), 'R');
    EXPECT_EQ(dominant(7, 7), 'R');
    EXPECT_EQ(dominant(197, 97), 'R');
    EXPECT_EQ(dominant(192, 92), 'R');
    // If the whole picture were stretched, red would reach x 66 (10 × 200 / 30); green at x 14
    // shows that the corner kept its 10 pixels.
    EXPECT_EQ(dominant(14, 3), 'G');
    EXPECT_EQ(dominant(100, 3), 'G');
    EXPECT_EQ(dominant(3, 50), 'G');
    EXPECT_EQ(dominant(100, 50), 'B');
}

// At scales and places that put the pieces' edges between pixels, the software renderer leaves no hairline
// between neighbouring pieces: every pixel inside the box shows the picture, none the black behind it.
TEST_F(NineSlice, PiecesMeetWithoutSeamsAtFractionalScales) {
    std::unique_ptr<SdlRenderer> renderer(SdlRenderer::createOffscreen(300, 200));
    ASSERT_NE(renderer, nullptr);
    const struct {
        float scale, offsetX, offsetY;
        Size size;
        Vec2 at;
    } cases[] = {{0.634f, 0.37f, 0.0f, Size(300.3f, 210.7f), Vec2(20.4f, 13.9f)},
                 {0.9015f, 0.0f, 0.5f, Size(151.1f, 120.45f), Vec2(33.3f, 7.77f)},
                 {1.37f, 3.1f, 2.2f, Size(120.9f, 80.35f), Vec2(10.1f, 10.6f)}};
    for (const auto& c : cases) {
        // Names the scale in a failure message, since all cases share the same expectation.
        SCOPED_TRACE(c.scale);
        renderer->setView(c.scale, c.offsetX, c.offsetY, 200);
        Scale9Sprite* s = Scale9Sprite::create("box.png");
        s->setPreferredSize(c.size);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(c.at);
        // Clearing to black on each pass matters: black is what a gap would show, and it removes
        // the box drawn for the previous case.
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        s->visit(*renderer, AffineTransform::identity(), 255, Color3B::white());
        renderer->endFrame();
        SDL_Surface* out = renderer->surface();
        // Opposite corners of the box in pixels. Pixel rows run downwards while node y runs up, so
        // either corner may have the smaller y, hence the min and max below.
        const Vec2 a = renderer->toPixels(c.at), b = renderer->toPixels(c.at + Vec2(c.size.width, c.size.height));
        int black = 0;
        for (int y = int(std::ceil(std::min(a.y, b.y))) + 1; y < int(std::max(a.y, b.y)) - 1; ++y) {
            // The scan stays at least a pixel inside the box, because partly covered border pixels
            // may mix with the black. For edges at 13.3 and 203.7 it covers x 15 to 201.
            for (int x = int(std::ceil(a.x)) + 1; x < int(b.x) - 1; ++x) {
                const auto* p = static_cast<const uint8_t*>(out->pixels) + y * out->pitch + x * 4;
                // Adds 1 for a pixel dark in all three channels. Each picture colour has one
                // channel at 255, and an even blend of two still has one near 127, so only
                // background showing through is counted.
                black += p[0] < 40 && p[1] < 40 && p[2] < 40;
            }
        }
        EXPECT_EQ(black, 0);
    }
}

// The three ways to fail are an unknown file, an unregistered frame name and a null file name.
// Each gives a null pointer, so callers have to check the result.
TEST_F(NineSlice, AMissingPictureOrFrameGivesNull) {
    EXPECT_EQ(Scale9Sprite::create("nothing.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nothing"), nullptr);
    EXPECT_EQ(Scale9Sprite::create(nullptr), nullptr);
}

} // namespace
