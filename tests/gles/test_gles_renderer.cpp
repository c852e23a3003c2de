// The OpenGL ES renderer in a real context on Mesa's software driver, against the SDL renderer the headless
// screenshots come from: the same scene gives the same pixels (within the rounding two rasterisers differ by)
// and the same batches; textures follow their pictures through destruction and a lost context.
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "tests/support/EglContext.h"
#include "tests/support/GameWorld.h"
#include "tests/support/PixelDiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Small enough to compare every pixel quickly, and of unequal sides, so that width and height
// mixed up would show.
constexpr int kWidth = 160, kHeight = 120;
// Three different channels, so a swapped red and blue shows in the background too; the added-light
// test counts up from these values.
const eng::Color4B kClear(20, 40, 60, 255);

// A picture coloured by fn(x, y), kept alive until released.
eng::Texture2D* MakeTexture(int w, int h, const std::function<eng::Color4B(int, int)>& fn) {
    // Returns a texture holding one reference of the caller's own, who must release it, or null
    // when none could be made. The pixels are laid down as four bytes each in the order red,
    // green, blue, alpha.
    eng::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = fn(x, y);
            uint8_t* p = image.row(y) + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    eng::Texture2D* t = eng::Texture2D::createWithImage(std::move(image));
    // The retain keeps the texture past the next drain of the autorelease pool.
    if (t) t->retain();
    return t;
}

// The corners of a rectangle in design points turned by `degrees` about its centre, in the renderer's order.
void Corners(const eng::Rect& rect, float degrees, eng::Vec2 out[4]) {
    // Each corner is taken relative to the centre, rotated and moved back. With y pointing up a
    // positive angle turns counterclockwise: at 90 degrees an offset of (10, 0) becomes (0, 10).
    const float cx = rect.getMidX(), cy = rect.getMidY(), c = std::cos(eng::degreesToRadians(degrees)),
                s = std::sin(eng::degreesToRadians(degrees));
    // Row by row, not round the outline: low y left and right, then high y left and right. The
    // texture coordinates in Quad follow the same order, so the two lists must change together.
    const eng::Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                                  {rect.getMaxX(), rect.getMinY()},
                                  {rect.getMinX(), rect.getMaxY()},
                                  {rect.getMaxX(), rect.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        float dx = corners[i].x - cx, dy = corners[i].y - cy;
        out[i] = eng::Vec2(cx + dx * c - dy * s, cy + dx * s + dy * c);
    }
}

void Fill(eng::Renderer& r, const eng::Rect& rect, const eng::Color4B& color, float degrees = 0,
          eng::BlendFunc blend = eng::BlendFunc::alphaNonPremultiplied()) {
    eng::Vec2 corners[4];
    Corners(rect, degrees, corners);
    r.fillQuad(corners, color, blend);
}

// A textured quad over a rectangle in design points, turned by `degrees` about its centre.
void Quad(eng::Renderer& r, eng::Texture2D* t, const eng::Rect& rect, const eng::Color4B& color, float degrees = 0,
          eng::BlendFunc blend = eng::BlendFunc::alphaNonPremultiplied()) {
    eng::Vec2 corners[4];
    Corners(rect, degrees, corners);
    // Matches the corner order of Corners. v is 1 along the low-y edge and 0 along the high-y
    // edge, since v runs down the picture while design y runs up.
    const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    eng::Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = eng::Vertex{corners[i], uv[i], color};
    r.drawQuad(t, v, blend);
}

// Draws one scene through both renderers, so that the SDL picture serves as the expected result.
// The GL side needs the EGL context current, which the fixture holds for the whole test.
class GlesRendererTest : public ::testing::Test {
protected:
    // The context check comes first because GlesRenderer::create gives null without a current
    // context, and the message then names the real cause.
    void SetUp() override {
        ASSERT_TRUE(m_context.ok()) << m_context.error();
        m_gl.reset(eng::GlesRenderer::create(kWidth, kHeight));
        ASSERT_NE(m_gl, nullptr);
        m_sdl.reset(eng::SdlRenderer::createOffscreen(kWidth, kHeight));
        ASSERT_NE(m_sdl, nullptr);
        // A smooth opaque gradient (any flip or turn shows) and a straight-alpha one whose colour stays bright
        // where it fades out.
        m_opaque = MakeTexture(32, 32, [](int x, int y) { return eng::Color4B(x * 8, y * 8, 200, 255); });
        // Alpha runs from 0 at the left to 248 at the right while red stays 255. A blend that
        // forgot to multiply by alpha would therefore glow at the left, where nothing should show.
        m_translucent = MakeTexture(32, 32, [](int x, int y) { return eng::Color4B(255, 255 - y * 8, 40, x * 8); });
        ASSERT_TRUE(m_opaque && m_translucent);
    }
    // Runs even when SetUp stopped half way, hence the null checks. The textures go while both
    // renderers still exist, and the renderers go while the context, a member, is still alive.
    void TearDown() override {
        if (m_opaque) m_opaque->release();
        if (m_translucent) m_translucent->release();
        m_gl.reset();
        m_sdl.reset();
        ReleaseGameWorld();
    }

    // Half a design point per pixel, the design area 10 px in and 5 px up from the surface's bottom-left.
    static void Frame(eng::Renderer& r, const std::function<void(eng::Renderer&)>& scene, int height = kHeight) {
        // The design point (100, 80) lands 10 + 50 = 60 px from the left and 5 + 40 = 45 px from
        // the bottom. The height must be that of the surface drawn on, so a test that resizes the
        // surface passes its own.
        r.setView(0.5f, 10, 5, float(height));
        r.beginFrame(kClear);
        scene(r);
        r.endFrame();
    }
    // The scene is run twice, once for each renderer, so it must issue the same calls both times
    // and keep no state between runs.
    void DrawBoth(const std::function<void(eng::Renderer&)>& scene) {
        Frame(*m_gl, scene);
        Frame(*m_sdl, scene);
    }
    // Reads whatever the surface holds now, so a picture needed later must be copied before the
    // next GL frame.
    std::vector<uint8_t> GlPixels() const { return m_context.readPixels(); }
    std::vector<uint8_t> SdlPixels() const { return SurfacePixels(m_sdl->surface()); }

    // Declared before the renderers, so that it is made before them and destroyed after them.
    EglContext m_context{kWidth, kHeight};
    std::unique_ptr<eng::GlesRenderer> m_gl;
    std::unique_ptr<eng::SdlRenderer> m_sdl;
    // Plain pointers that each own the one reference MakeTexture retained; TearDown gives it back.
    eng::Texture2D* m_opaque = nullptr;
    eng::Texture2D* m_translucent = nullptr;
};

// A plain TEST, since the fixture would make a context before the body ran.
TEST(GlesRendererNoContext, IsNotMadeWithoutACurrentContext) { EXPECT_EQ(eng::GlesRenderer::create(64, 64), nullptr); }

// The textures come in as arguments because they belong to the fixture; a case ignores those it
// does not use.
struct SceneCase {
    const char* name;
    std::function<void(eng::Renderer&, eng::Texture2D* opaque, eng::Texture2D* translucent)> draw;
};

TEST_F(GlesRendererTest, DrawsEverySceneAsTheSdlRendererDoes) {
    const eng::BlendFunc add = eng::BlendFunc::additive();
    const SceneCase cases[] = {
        {"an opaque picture, scaled",
         [](eng::Renderer& r, eng::Texture2D* o, eng::Texture2D*) {
             Quad(r, o, eng::Rect(20, 20, 160, 120), eng::Color4B(255, 255, 255, 255));
         }},
        {"turned, tinted and half transparent",
         [](eng::Renderer& r, eng::Texture2D* o, eng::Texture2D*) {
             Quad(r, o, eng::Rect(60, 40, 160, 120), eng::Color4B(255, 128, 64, 160), 30);
         }},
        {"straight alpha over a fill",
         [](eng::Renderer& r, eng::Texture2D*, eng::Texture2D* t) {
             // The fill covers pixels 10 to 150 across and 5 to 115 up, leaving a rim of the clear
             // colour to compare as well.
             Fill(r, eng::Rect(0, 0, 280, 220), eng::Color4B(200, 30, 30, 255));
             Quad(r, t, eng::Rect(30, 30, 200, 160), eng::Color4B(255, 255, 255, 255));
         }},
        {"added light",
         [add](eng::Renderer& r, eng::Texture2D*, eng::Texture2D* t) {
             Fill(r, eng::Rect(0, 0, 280, 220), eng::Color4B(40, 40, 120, 255));
             Quad(r, t, eng::Rect(30, 30, 200, 160), eng::Color4B(255, 200, 255, 220), -15, add);
             // Turned: the SDL software renderer draws an upright added fill as an alpha blend.
             Fill(r, eng::Rect(100, 100, 80, 80), eng::Color4B(90, 90, 0, 128), 45, add);
         }},
        {"translucent fills over each other",
         [](eng::Renderer& r, eng::Texture2D*, eng::Texture2D*) {
             Fill(r, eng::Rect(10, 10, 150, 150), eng::Color4B(255, 255, 0, 100));
             // Where the two overlap the order counts: yellow over the clear colour gives about
             // (112, 124, 36), and cyan over that about (33, 217, 191).
             Fill(r, eng::Rect(90, 60, 150, 150), eng::Color4B(0, 255, 255, 180));
         }},
        {"nested clips intersect",
         [](eng::Renderer& r, eng::Texture2D* o, eng::Texture2D*) {
             r.pushClip(eng::Rect(20, 20, 150, 120));
             Fill(r, eng::Rect(0, 0, 300, 240), eng::Color4B(0, 200, 0, 255));
             // Only the part common to both clips may show the picture: x from 100 to 170 and y
             // from 80 to 140.
             r.pushClip(eng::Rect(100, 80, 150, 120));
             Quad(r, o, eng::Rect(0, 0, 300, 240), eng::Color4B(255, 255, 255, 255));
             r.popClip();
             // The outer clip must be back in force after one pop, so this strip shows only at x
             // 20 to 170 and y 20 to 50.
             Fill(r, eng::Rect(0, 0, 300, 50), eng::Color4B(255, 0, 255, 255));
             r.popClip();
             // Lies outside both earlier clips, so it appears only if the last pop really lifted
             // the clipping.
             Fill(r, eng::Rect(200, 180, 40, 30), eng::Color4B(255, 255, 255, 255));
         }},
        {"clips that do not meet let nothing through",
         [](eng::Renderer& r, eng::Texture2D*, eng::Texture2D*) {
             r.pushClip(eng::Rect(0, 0, 100, 100));
             // The first clip ends at 100 and this one begins at 150, so the intersection is
             // empty. It must block the fill rather than count as no clip at all.
             r.pushClip(eng::Rect(150, 150, 50, 50));
             Fill(r, eng::Rect(0, 0, 300, 240), eng::Color4B(255, 255, 255, 255));
             r.popClip();
             r.popClip();
         }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawBoth([&](eng::Renderer& r) { c.draw(r, m_opaque, m_translucent); });
        PixelDiff d = ComparePixels(GlPixels(), SdlPixels(), kWidth, kHeight);
        // Exact equality cannot be asked here: slanted edges and scaled pictures round differently
        // in two rasterisers.
        EXPECT_LE(d.worstMean(), 3.0) << "mean differences " << d.mean[0] << " " << d.mean[1] << " " << d.mean[2];
        EXPECT_LE(d.differing, 0.03);
        EXPECT_EQ(m_gl->stats().quads, m_sdl->stats().quads);
        EXPECT_EQ(m_gl->stats().batches, m_sdl->stats().batches);
    }
}

TEST_F(GlesRendererTest, BatchesByTextureAndBlendAsTheOtherRenderersCount) {
    const eng::BlendFunc add = eng::BlendFunc::additive();
    auto scene = [&](eng::Renderer& r) {
        // Lies wholly inside the clip pushed later, so that clip cuts nothing off and only its
        // effect on the batches is tested.
        const eng::Rect box(10, 10, 40, 40);
        Quad(r, m_opaque, box, eng::Color4B());         // batch 1
        Quad(r, m_opaque, box, eng::Color4B(), 10);     // still 1
        Quad(r, m_opaque, box, eng::Color4B(), 0, add); // 2: another blend
        Quad(r, m_translucent, box, eng::Color4B());    // 3: another texture
        Fill(r, box, eng::Color4B(1, 2, 3, 255));       // 4
        Fill(r, box, eng::Color4B(3, 2, 1, 255));       // still 4
        Quad(r, nullptr, box, eng::Color4B());          // nothing to draw: not counted
        Quad(r, m_translucent, box, eng::Color4B());    // 5
        r.pushClip(eng::Rect(0, 0, 100, 100));
        Quad(r, m_translucent, box, eng::Color4B()); // 6: a clip ends the batch
        r.popClip();
        Quad(r, m_translucent, box, eng::Color4B()); // 7
    };
    DrawBoth(scene);
    // Ten calls are made, and the one with a null texture is left out.
    EXPECT_EQ(m_gl->stats().quads, 9u);
    EXPECT_EQ(m_gl->stats().batches, 7u);
    EXPECT_EQ(m_sdl->stats().quads, m_gl->stats().quads);
    EXPECT_EQ(m_sdl->stats().batches, m_gl->stats().batches);
}

TEST_F(GlesRendererTest, ManyQuadsOfOneTextureAreOneBatchAndAllDrawn) {
    // More quads than one draw call of 16-bit indices takes, each on whole pixels in a tint of its own.
    eng::Texture2D* plain = MakeTexture(2, 2, [](int, int) { return eng::Color4B(); });
    ASSERT_NE(plain, nullptr);
    auto scene = [&](eng::Renderer& r) {
        for (int i = 0; i < 5000; ++i) {
            const eng::Color4B tint(uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 255);
            // The grid has 70 columns and 55 rows of 2 px squares, 3850 cells, so later quads land
            // on earlier ones. Quad 3850 paints (70, 130, 34) over the black of quad 0, and a lost
            // or misordered quad changes the picture.
            Quad(r, plain, eng::Rect(float(i % 70) * 4, float(i / 70 % 55) * 4, 4, 4), tint);
        }
    };
    DrawBoth(scene);
    plain->release();
    EXPECT_EQ(m_gl->stats().quads, 5000u);
    EXPECT_EQ(m_gl->stats().batches, 1u);
    PixelDiff d = ComparePixels(GlPixels(), SdlPixels(), kWidth, kHeight);
    EXPECT_LE(d.worstMean(), 2.0);
    EXPECT_LE(d.differing, 0.03);
}

// The colour at the centre of the surface.
eng::Color4B Centre(const std::vector<uint8_t>& pixels) {
    // Rows are tightly packed at four bytes a pixel: (60 * 160 + 80) * 4 = byte 38720.
    const uint8_t* p = &pixels[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

TEST_F(GlesRendererTest, AStretchedSpriteShowsNothingOfItsNeighboursOnTheSheet) {
    // A sheet of two 4 × 4 sprites, red beside blue; the red one stretched over the whole surface.
    eng::Texture2D* sheet = MakeTexture(
        8, 4, [](int x, int) { return x < 4 ? eng::Color4B(255, 0, 0, 255) : eng::Color4B(0, 0, 255, 255); });
    ASSERT_NE(sheet, nullptr);
    auto scene = [&](eng::Renderer& r) {
        // Covers pixels 0 to 170 across and 0 to 125 up, a little more than the surface, so no
        // edge of the quad is in view.
        const eng::Rect all(-20, -10, 340, 260);
        // u stops at 0.5, the border between the red and the blue sprite.
        const eng::Vertex v[4] = {{{all.getMinX(), all.getMinY()}, {0.0f, 1.0f}, eng::Color4B()},
                                  {{all.getMaxX(), all.getMinY()}, {0.5f, 1.0f}, eng::Color4B()},
                                  {{all.getMinX(), all.getMaxY()}, {0.0f, 0.0f}, eng::Color4B()},
                                  {{all.getMaxX(), all.getMaxY()}, {0.5f, 0.0f}, eng::Color4B()}};
        r.drawQuad(sheet, v, eng::BlendFunc::alphaNonPremultiplied());
    };
    DrawBoth(scene);
    sheet->release();
    const std::vector<uint8_t> gl = GlPixels();
    // The last column samples at u = 159.5 / 170 * 0.5, about 0.469, which is 3.75 texels into the
    // sheet. That is past the centre of the last red texel at 3.5, so plain linear filtering would
    // mix in about a quarter of blue.
    const uint8_t* rightEdge = &gl[(size_t(kHeight / 2) * kWidth + kWidth - 1) * 4];
    EXPECT_EQ(rightEdge[0], 255);
    EXPECT_EQ(rightEdge[2], 0) << "no blue filtered in from the neighbour";
    EXPECT_EQ(ComparePixels(gl, SdlPixels(), kWidth, kHeight).differing, 0.0);
}

TEST_F(GlesRendererTest, AddedLightAddsItsColourTimesItsAlpha) {
    // Upright too (where the SDL software renderer blends instead).
    Frame(*m_gl, [](eng::Renderer& r) {
        // Only the GL renderer draws, as the expected values are worked out by hand below.
        Fill(r, eng::Rect(-20, -10, 340, 260), eng::Color4B(90, 200, 0, 128), 0, eng::BlendFunc::additive());
    });
    const eng::Color4B c = Centre(GlPixels());
    // 90 * 128 / 255 is about 45 and 200 * 128 / 255 about 100; the tolerance of 1 takes up the
    // rounding.
    EXPECT_NEAR(c.r, kClear.r + 45, 1);
    EXPECT_NEAR(c.g, kClear.g + 100, 1);
    EXPECT_EQ(c.b, kClear.b);
    EXPECT_EQ(c.a, 255);
}

TEST_F(GlesRendererTest, ADestroyedTextureIsForgottenAndANewOneUploaded) {
    const eng::Rect all(-20, -10, 340, 260);
    for (const eng::Color4B colour : {eng::Color4B(250, 10, 10, 255), eng::Color4B(10, 250, 10, 255)}) {
        // The second picture may well be made at the address of the first: it must not draw the first's pixels.
        eng::Texture2D* t = MakeTexture(4, 4, [colour](int, int) { return colour; });
        ASSERT_NE(t, nullptr);
        Frame(*m_gl, [&](eng::Renderer& r) { Quad(r, t, all, eng::Color4B()); });
        EXPECT_EQ(Centre(GlPixels()), colour);
        // One, though the fixture holds two more textures: a texture is uploaded when it is first
        // drawn, not when it is made.
        EXPECT_EQ(m_gl->uploadedTextureCount(), 1u);
        t->release();
        // The autorelease pool may still hold a reference after the release, so the texture is
        // destroyed only once the pool is drained.
        eng::AutoreleasePool::drain();
        EXPECT_EQ(m_gl->uploadedTextureCount(), 0u);
    }
}

TEST_F(GlesRendererTest, ALostContextIsRepairedAndTexturesUploadAgain) {
    auto scene = [&](eng::Renderer& r) {
        Quad(r, m_opaque, eng::Rect(20, 20, 160, 120), eng::Color4B());
        Quad(r, m_translucent, eng::Rect(80, 60, 160, 120), eng::Color4B(), 20);
    };
    DrawBoth(scene);
    const std::vector<uint8_t> before = GlPixels();
    EXPECT_EQ(m_gl->uploadedTextureCount(), 2u);

    // The new context must be current before contextRecreated, which has to make its GL objects
    // anew in it.
    ASSERT_TRUE(m_context.recreate()) << m_context.error();
    ASSERT_TRUE(m_gl->contextRecreated());
    // Names from the old context mean nothing in the new one, so the count falls to zero and the
    // next frame uploads both pictures again.
    EXPECT_EQ(m_gl->uploadedTextureCount(), 0u);
    Frame(*m_gl, scene);
    EXPECT_EQ(m_gl->uploadedTextureCount(), 2u);
    // The same renderer drew both pictures, so no rounding difference is allowed for.
    PixelDiff d = ComparePixels(GlPixels(), before, kWidth, kHeight, 0);
    EXPECT_EQ(d.differing, 0.0) << "the repaired renderer draws what it drew before";
}

TEST_F(GlesRendererTest, FollowsTheSurfaceSize) {
    // One side grows and the other shrinks, so a stale width or height would each show.
    constexpr int kWide = 240, kLow = 90;
    ASSERT_TRUE(m_context.resize(kWide, kLow)) << m_context.error();
    // The surface and the renderer are told the new size separately, and both must know it before
    // the next frame.
    m_gl->setSurfaceSize(kWide, kLow);
    // The fixture's SDL renderer keeps the old size, so the expected picture needs one of its own.
    std::unique_ptr<eng::SdlRenderer> sdl(eng::SdlRenderer::createOffscreen(kWide, kLow));
    auto scene = [&](eng::Renderer& r) {
        // Reaches to pixel 210 across, beyond the old width of 160.
        Fill(r, eng::Rect(0, 0, 400, 160), eng::Color4B(200, 200, 30, 255));
        r.pushClip(eng::Rect(40, 20, 200, 100));
        Quad(r, m_opaque, eng::Rect(20, 10, 300, 150), eng::Color4B());
        r.popClip();
    };
    Frame(*m_gl, scene, kLow);
    Frame(*sdl, scene, kLow);
    PixelDiff d = ComparePixels(m_context.readPixels(), SurfacePixels(sdl->surface()), kWide, kLow);
    EXPECT_LE(d.worstMean(), 2.0);
    EXPECT_LE(d.differing, 0.03);
}

} // namespace
