// How fast the game runs headless, as the play-testing lab runs it: the shipped game (application, level
// table, pictures, sounds recorded) with a bot playing one level to its result, frames not drawn.
// "x_real_time" is seconds of play simulated per second of wall time. BM_LevelHeadless plays a 60-bird level:
// level 46 (five colours, three birds every 2.1 s) with its container opened to the most any level may hold,
// 58 birds; the human bot plays until the pile passes that ("most_birds": 60 counted, those in the air too). BM_FramesHeadless runs the first
// 600 frames of the same game drawn (every frame into the offscreen surface, as a headless run did before)
// and not drawn, to show what drawing costs. Figures: bench/README.md.
#include "app/GameApp.h"
#include "bot/Bot.h"
#include "data/Stage.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "screens/GameScene.h"
#include "screens/LevelLauncher.h"
#include "screens/ScreenView.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

const int kLevel = 46;
const int kMostBirds = 58;
const unsigned kSeed = 4;
const char* const kBot = "human";

struct Run {
    double played = 0; // seconds of play
    long frames = 0;
    size_t mostBirds = 0; // birds the container held at most, those in the air counted
};

// One game from launch to the level's result (or `frameLimit` frames); every frame drawn when `draw`.
Run Play(const std::string& dataDir, long frameLimit, bool draw) {
    eng::HostOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.resources = std::string(PLUMTARN_BENCH_SOURCE_DIR) + "/../../resources";
    options.seedSet = true;
    options.seed = kSeed;
    eng::applyCommonOptions(options, nullptr);
    GameApp::SetFirstScene([] {
        if (Level_Data* level = Stage::shareStage()->GetLevel(kLevel)) level->overflow = kMostBirds;
        return CreateLevelScene(kLevel);
    });
    GameScene::s_flashCountdown = 0;
    Run run;
    {
        GameApp app;
        eng::HeadlessHost host(options);
        std::unique_ptr<bot::Bot> player = bot::Bot::Create(kBot, kSeed);
        player->SetRounds(1);
        host.setBeforeFrame([&] {
            run.mostBirds = std::max(run.mostBirds, SeeScreen().board.birds.size());
            player->BeforeFrame();
        });
        host.launch(app);
        eng::Director* director = eng::Director::getInstance();
        director->setDrawsEveryFrame(draw);
        while (!director->isEnded() && host.framesRun() < frameLimit) host.frame();
        run.frames = host.framesRun();
        eng::Director::destroyInstance();
    }
    run.played = GameScene::LastReport().timePlayed;
    GameApp::SetFirstScene(nullptr);
    ReleaseGameWorld();
    eng::setFixedRandomSeed(false, 0);
    return run;
}

void BM_LevelHeadless(benchmark::State& state) {
    const TempDir data; // the games' data folder, removed when the run ends
    double played = 0;
    long frames = 0;
    size_t birds = 0;
    for (auto _ : state) {
        const Run run = Play(data.path(), 60L * 60 * 10, false);
        played += run.played;
        frames += run.frames;
        birds = std::max(birds, run.mostBirds);
    }
    state.counters["x_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["played_s"] = benchmark::Counter(played, benchmark::Counter::kAvgIterations);
    state.counters["most_birds"] = double(birds);
}
BENCHMARK(BM_LevelHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramesHeadless(benchmark::State& state) {
    const TempDir data;
    const bool draw = state.range(0) != 0;
    double frames = 0;
    for (auto _ : state) frames += double(Play(data.path(), 600, draw).frames);
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.SetLabel(draw ? "every frame drawn" : "not drawn");
}
BENCHMARK(BM_FramesHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
