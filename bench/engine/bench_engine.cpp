// The engine's per-frame cost and the archive's read cost.
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/ZipArchive.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

// One frame of N sprites from one sheet, each running a move and a spin: scheduler, actions, visit and draw
// into a renderer that only counts.
void BM_Frame(benchmark::State& state) {
    eng::View::getInstance()->setFrameSize(640, 1136);
    eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
    eng::Director* d = eng::Director::getInstance();
    d->setView(eng::View::getInstance());
    d->setFixedStepUpdating(true);
    eng::CountingRenderer renderer;
    d->setRenderer(&renderer);

    eng::Texture2D* sheet = eng::Texture2D::createWithImage(eng::Image(1024, 1024));
    std::vector<eng::SpriteFrame*> frames;
    for (int i = 0; i < 9; ++i) frames.push_back(eng::SpriteFrame::create(sheet, eng::Rect(i * 100.0f, 0, 96, 96)));

    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < state.range(0); ++i) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrame(frames[i % 9]);
        s->setPosition(float(i * 37 % 640), float(i * 53 % 1136));
        s->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveTo::create(1.0f, eng::Vec2(float(i * 13 % 640), float(i * 29 % 1136))),
                                  eng::MoveTo::create(1.0f, eng::Vec2(float(i * 37 % 640), float(i * 53 % 1136))))));
        s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
        scene->addChild(s);
    }
    d->runWithScene(scene);
    d->mainLoop(1.0 / 60);

    for (auto _ : state) d->mainLoop(1.0 / 60);
    state.counters["quads"] = renderer.stats().quads;
    state.counters["batches"] = renderer.stats().batches;
    d->setRenderer(nullptr);
    eng::Director::destroyInstance();
}
BENCHMARK(BM_Frame)->Arg(300)->Unit(benchmark::kMicrosecond);

// Opening the packed content (read whole into memory, entries indexed) and reading every entry once.
void BM_ArchiveOpenAndReadAll(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        eng::ZipArchive zip(PLUMTARN_RESOURCES_ZIP, PLUMTARN_ARCHIVE_PASSWORD);
        if (!zip.isOpen()) {
            state.SkipWithError("no Resources.zip");
            return;
        }
        bytes = 0;
        std::string out;
        for (const auto& name : zip.entryNames()) {
            zip.read(name, out);
            bytes += out.size();
        }
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ArchiveOpenAndReadAll)->Unit(benchmark::kMillisecond);

} // namespace
