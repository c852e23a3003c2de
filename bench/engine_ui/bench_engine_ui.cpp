// BM_LabelSetSameText: the HUD sets its labels every frame, mostly to the text they already show; that must
// cost nothing (no layout). BM_LabelSetNewText/16: a changed 16-character text, laid out again.
// BM_Frame300Sprites*: one frame of 300 sprites drawn through the SDL renderer into an offscreen surface; the
// "batches" counter is the number of draw calls (consecutive quads of one texture and blend mode share one).
#include "tests/engine_ui/UiTestSupport.h"

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace eng;

namespace {

// The test font of the UI tests, written once into a temporary resource folder.
struct FontFolder {
    TempDir dir;
    FontFolder() {
        uitest::TestFont::write(dir, "", "bench");
        FileUtils::getInstance()->setResourceRoot(dir.path());
    }
};

FontFolder& fonts() {
    static FontFolder f;
    return f;
}

void BM_LabelSetSameText(benchmark::State& state) {
    fonts();
    RefPtr<LabelBMFont> label(LabelBMFont::create("Score:\n12345", "bench.fnt"));
    std::string text = "Score:\n12345";
    unsigned long before = label->layoutCount();
    for (auto _ : state) {
        label->setString(text);
        benchmark::DoNotOptimize(label.get());
    }
    state.counters["layouts"] = double(label->layoutCount() - before);
}
BENCHMARK(BM_LabelSetSameText);

void BM_LabelSetNewText(benchmark::State& state) {
    fonts();
    const size_t n = size_t(state.range(0));
    RefPtr<LabelBMFont> label(LabelBMFont::create("", "bench.fnt"));
    std::string a(n, 'A'), b(n, 'B');
    for (size_t i = 0; i < n; i += 4) a[i] = b[i] = ' ';
    bool flip = false;
    unsigned long before = label->layoutCount();
    for (auto _ : state) {
        label->setString(flip ? a : b);
        flip = !flip;
        benchmark::DoNotOptimize(label->glyphQuads().data());
    }
    state.counters["layouts/iter"] = double(label->layoutCount() - before) / double(state.iterations());
}
BENCHMARK(BM_LabelSetNewText)->Arg(16);

// 300 sprites of 32 × 32 frames of one 256 × 256 sheet, spread over the design area.
void frameBench(benchmark::State& state, bool twoSheets, bool mixBlend) {
    View* view = View::getInstance();
    view->setFrameSize(640, 1136);
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    Director* d = Director::getInstance();
    d->setView(view);
    std::unique_ptr<SdlRenderer> renderer(SdlRenderer::createOffscreen(640, 1136));
    d->setRenderer(renderer.get());
    auto sheet = [](uint8_t r) {
        return RefPtr<Texture2D>(Texture2D::createWithImage(Image(256, 256, Color4B(r, 160, 90, 255))));
    };
    RefPtr<Texture2D> sheetA = sheet(200), sheetB = sheet(40);
    RefPtr<Scene> scene(Scene::create());
    for (int i = 0; i < 300; ++i) {
        Texture2D* t = twoSheets && (i % 2) ? sheetB.get() : sheetA.get();
        int f = i % 64;
        Sprite* s = Sprite::createWithTexture(t, Rect(float(f % 8) * 32, float(f / 8) * 32, 32, 32));
        s->setPosition(float(20 + (i * 37) % 600), float(20 + (i * 53) % 1100));
        s->setRotation(float(i % 360));
        if (mixBlend && (i % 2)) s->setBlendFunc(BlendFunc::additive());
        scene->addChild(s);
    }
    d->runWithScene(scene.get());
    d->mainLoop(1.0 / 60);
    for (auto _ : state) d->drawScene();
    state.counters["batches"] = double(renderer->stats().batches);
    state.counters["quads"] = double(renderer->stats().quads);
    d->setRenderer(nullptr);
    scene.reset();
    Director::destroyInstance();
    View::destroyInstance();
}

void BM_Frame300SpritesOneSheet(benchmark::State& state) { frameBench(state, false, false); }
BENCHMARK(BM_Frame300SpritesOneSheet)->Unit(benchmark::kMicrosecond);

// For comparison: alternating two textures, or two blend modes, breaks every batch.
void BM_Frame300SpritesAlternatingSheets(benchmark::State& state) { frameBench(state, true, false); }
BENCHMARK(BM_Frame300SpritesAlternatingSheets)->Unit(benchmark::kMicrosecond);

void BM_Frame300SpritesAlternatingBlend(benchmark::State& state) { frameBench(state, false, true); }
BENCHMARK(BM_Frame300SpritesAlternatingBlend)->Unit(benchmark::kMicrosecond);

} // namespace
