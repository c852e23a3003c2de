// libFuzzer target: the level table and its star layouts as a user or a modder can write them, loaded by the
// level loader and then played in the whole game: each of the first two levels is started as --level starts
// it (board, game layer, HUD with its rules card), released and played for a few frames with drags, and every
// level is described as the level list describes it. The input is "level.csv", a line "====", and the star
// table every star layout reads.
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "screens/LevelLauncher.h"
#include "screens/LevelListViewSource.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TempDir g_folder; // the tables under test (and the progress); removed when the fuzzer exits
GameRun* g_game = nullptr;

// At exit, what the game gives back when it ends (caches, singletons). Registered once a level has been played,
// so that it runs before the engine's own statics made on the way are destroyed.
void Shutdown() {
    delete g_game;
    g_game = nullptr;
}

void Play(int level) {
    eng::Director::getInstance()->replaceScene(CreateLevelScene(level));
    eng::HeadlessHost& host = g_game->host();
    for (int frame = 0; frame < 24; ++frame) {
        if (frame == 3) { // the rules card's start button
            host.touchDown(320, 284);
            host.touchUp(320, 284);
        }
        if (BubbleManager* board = GameRun::Board()) {
            if (frame % 6 == 0 && !board->m_bubbles.empty()) {
                const eng::Vec2 from = board->m_bubbles.front()->getPosition();
                const eng::Vec2 to = board->m_bubbles.back()->getPosition();
                host.touchDown(from.x, from.y);
                host.touchMove((from.x + to.x) / 2, (from.y + to.y) / 2);
                host.touchMove(to.x, to.y);
                host.touchUp(to.x, to.y);
            }
        }
        g_game->frame(frame == 23);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder.write("resources/Data/level.csv", "");
    g_game = new GameRun(g_folder.file("data"), g_folder.file("resources"), nullptr, 5);
    // A table that cannot be read says so in a message box; here that is most inputs.
    eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n====\n";
    const size_t cut = input.find(separator);
    g_folder.write("resources/Data/level.csv", input.substr(0, cut));
    const std::string stars = cut == std::string::npos ? std::string() : input.substr(cut + separator.size());
    for (int32_t id : Stage::kStarTableIds) {
        char name[48];
        std::snprintf(name, sizeof name, "resources/Data/star_lv%d.csv", static_cast<int>(id));
        g_folder.write(name, stars);
    }
    eng::FileUtils::getInstance()->setResourceRoot(g_folder.file("resources")); // forgets what it found before
    Stage::Destroy();
    Stage::Create();
    Stage* stage = Stage::shareStage();
    std::string line1, line2;
    bool boss = false;
    for (int index = 0; index < 60; ++index) LevelListViewSource::GoalLines(index, line1, line2, boss);
    int played = 0;
    for (const auto& entry : stage->levels) {
        if (played == 2) break;
        if (!stage->GetLevel(entry.first)) continue;
        Play(entry.first);
        ++played;
    }
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    g_game->frame(false);
    static bool shutdownRegistered = false;
    if (played > 0 && !shutdownRegistered) shutdownRegistered = std::atexit(Shutdown) == 0;
    return 0;
}
