// One frame of the game drawn by each renderer, at 640 × 1136 pixels: the SDL software renderer the headless
// screenshots come from, and the OpenGL ES renderer on Mesa's software driver in an EGL pbuffer, finished each
// frame as a swap of buffers would. The game is played headless up to the scene first: the title screen, then
// the first level with its birds falling.
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "screens/InitWorld.h"
#include "tests/support/EglContext.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 1136;

// The game, played up to the frame a benchmark wants; made once and kept to the end of the process.
struct Game {
    TempDir writable;
    std::unique_ptr<eng::HeadlessHost> host;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<EglContext> context;
    std::unique_ptr<eng::GlesRenderer> gles;
    std::string error;

    static Game& get() {
        static Game* game = new Game();
        return *game;
    }

    Game() {
        const std::string zip = PLUMTARN_RESOURCES_ZIP;
        eng::FileUtils::getInstance()->setArchiveDirectory(zip.substr(0, zip.rfind('/')));
        eng::FileUtils::getInstance()->setWritablePath(writable.path() + "/");
        eng::Application::setLanguageCode("en");
        eng::setFixedRandomSeed(true, 7);
        GameApp::SetFirstScene(&InitWorld::scene);
        eng::HostOptions options;
        options.headless = true;
        options.width = kWidth;
        options.height = kHeight;
        host.reset(new eng::HeadlessHost(options));
        app.reset(new GameApp());
        context.reset(new EglContext(kWidth, kHeight));
        if (!context->ok()) error = "no OpenGL ES context: " + context->error();
        else if (!host->launch(*app)) error = host->error();
        else gles.reset(eng::GlesRenderer::create(kWidth, kHeight));
        if (error.empty() && !gles) error = "no GL renderer";
    }

    // Plays on (drawing with the SDL renderer) until `frame`; a tap on each play button on the way.
    void playUntil(long frame) {
        eng::Director::getInstance()->setRenderer(host->renderer());
        while (host->framesRun() < frame) {
            const long next = host->framesRun() + 1;
            if (next == 241) host->touchDown(320, 150); // the title's play button
            if (next == 243) host->touchUp(320, 150);
            if (next == 291) host->touchDown(320, 286); // the rules card's
            if (next == 293) host->touchUp(320, 286);
            host->frame();
        }
    }
};

// range(0): the scene (0 the title at frame 240, 1 the level at frame 440); range(1): 0 SDL, 1 OpenGL ES.
void BM_DrawFrame(benchmark::State& state) {
    Game& game = Game::get();
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.playUntil(state.range(0) == 0 ? 240 : 440);
    const bool gl = state.range(1) == 1;
    eng::Renderer* renderer = gl ? static_cast<eng::Renderer*>(game.gles.get()) : game.host->renderer();
    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(renderer);
    for (auto _ : state) {
        director->drawScene();
        if (gl) glFinish();
    }
    director->setRenderer(game.host->renderer());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = renderer->stats().quads;
    state.counters["batches"] = renderer->stats().batches;
    state.SetLabel(std::string(state.range(0) == 0 ? "title" : "level") +
                   (gl ? ", OpenGL ES (Mesa)" : ", SDL software"));
}
BENCHMARK(BM_DrawFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
