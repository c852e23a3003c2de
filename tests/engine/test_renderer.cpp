// The SDL renderer over a software surface, as headless runs draw: a quad wholly outside the clip is not
// submitted, and what is submitted is cut to the clip first, so absurd content (a part scaled 10 000 times far
// off screen) can neither make the rasterizer allocate without bound nor draw outside the clip.
#include "EngineFixture.h"
#include "tests/support/LittleMemory.h"

#include "engine/Image.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <cmath>
#include <memory>

namespace {

using namespace eng;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer.reset(SdlRenderer::createOffscreen(200, 100));
        ASSERT_NE(renderer, nullptr);
        renderer->setView(1, 0, 0, 100);
        // Left half green, right half blue: where a cut quad samples its picture shows in the pixels.
        Image image(64, 64, Color4B(0, 255, 0, 255));
        for (int y = 0; y < 64; ++y)
            for (int x = 32; x < 64; ++x) {
                uint8_t* p = image.row(y) + x * 4;
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
            }
        texture = Texture2D::createWithImage(image);
        ASSERT_NE(texture, nullptr);
        texture->retain();
    }
    void TearDown() override {
        renderer.reset();
        if (texture) texture->release();
        AutoreleasePool::drain();
    }
    // A picture quad with its corners at the transformed corners of a w x h box.
    void Draw(const AffineTransform& t, float w, float h) {
        Vertex v[4] = {{t.apply({0, 0}), Vec2(0, 1), Color4B(255, 255, 255, 255)},
                       {t.apply({w, 0}), Vec2(1, 1), Color4B(255, 255, 255, 255)},
                       {t.apply({0, h}), Vec2(0, 0), Color4B(255, 255, 255, 255)},
                       {t.apply({w, h}), Vec2(1, 0), Color4B(255, 255, 255, 255)}};
        renderer->drawQuad(texture, v, BlendFunc::alphaNonPremultiplied());
    }
    Color4B Pixel(int x, int y) const {
        SDL_Surface* s = renderer->surface();
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    static AffineTransform Place(float x, float y, float scale, float degrees = 0) {
        const float r = degrees * 3.14159265f / 180;
        AffineTransform t;
        t.a = scale * std::cos(r);
        t.b = scale * std::sin(r);
        t.c = -scale * std::sin(r);
        t.d = scale * std::cos(r);
        t.tx = x;
        t.ty = y;
        return t;
    }
    std::unique_ptr<SdlRenderer> renderer;
    Texture2D* texture = nullptr;
};

TEST_F(RendererTest, QuadsWhollyOutsideTheClipAreNotSubmitted) {
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    Draw(Place(-500, 20, 1), 64, 64); // left of the surface
    Draw(Place(300, 20, 1), 64, 64);  // right of it
    Draw(Place(20, 400, 1), 64, 64);  // above
    Draw(Place(20, -100, 1), 64, 64); // below
    renderer->pushClip(Rect(0, 0, 100, 100));
    Draw(Place(120, 10, 1), 64, 64); // on the surface, outside the clip
    renderer->popClip();
    renderer->endFrame();
    EXPECT_EQ(renderer->submittedQuads(), 0u);
    EXPECT_EQ(renderer->stats().quads, 5u); // counted as asked for, like every renderer counts
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    Draw(Place(-32, 20, 1), 64, 64); // half on
    renderer->endFrame();
    EXPECT_EQ(renderer->submittedQuads(), 1u);
    EXPECT_EQ(Pixel(10, 50).b, 255); // the right (blue) half of the picture is what shows
    EXPECT_EQ(Pixel(40, 50).g, 0);
}

// (What SDL shows of a picture magnified until less than a texel is on screen is its own affair; that it
// draws inside the clip and nothing beyond, without running out of memory, is checked here.)
TEST_F(RendererTest, HugeQuadsAreCutToTheClipBeforeTheyAreDrawn) {
    const struct {
        const char* what;
        AffineTransform t;
    } cases[] = {
        {"10 000 times at -100 000", Place(-100000, -300000, 10000)},
        {"turned, 100 000 times", Place(-3.2e6f, -3.2e6f, 100000, 30)},
        {"10 000 times, its right half on screen", Place(-479900, -300000, 10000)},
        {"turned 90 degrees, a billion pixels long", Place(1e9f, -1e9f, 3e7f, 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int rc = RunWithLittleMemory(
            [&] {
                renderer->beginFrame(Color4B(0, 0, 0, 255));
                renderer->pushClip(Rect(10, 10, 180, 80));
                Draw(c.t, 64, 64);
                renderer->popClip();
                renderer->endFrame();
                if (renderer->submittedQuads() != 1) return 1;
                const Color4B mid = Pixel(100, 50);
                if (mid.r == 0 && mid.g == 0 && mid.b == 0) return 2; // nothing drawn inside
                for (int x : {0, 5, 195, 199}) {
                    const Color4B outside = Pixel(x, 50);
                    if (outside.r || outside.g || outside.b) return 3;
                }
                return 0;
            },
            256);
        EXPECT_EQ(rc, 0);
    }
}

} // namespace
