// libFuzzer target: the level table and its star layouts as a user or a modder can write them, loaded by the
// level loader and then played in the whole game: the first level is started as --level starts it (board,
// game layer, HUD with its rules card and countdown), released and played for two seconds with chains drawn,
// and every level is described as the level list describes it. The input is "level.csv", a line "====", and the star
// table of the star layout the level played reads (the other layouts are empty: parsing the same table twenty
// times over would find nothing the first parse does not).
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "screens/LevelLauncher.h"
#include "screens/LevelListViewSource.h"
#include "screens/UILayer.h"
#include "tests/support/Chains.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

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
    std::mt19937 rng(static_cast<unsigned>(level));
    eng::Director::getInstance()->replaceScene(CreateLevelScene(level));
    eng::HeadlessHost& host = g_game->host();
    g_game->frame(false); // the scene enters; the game layer runs its first frame and the rules card freezes it
    // The rules card's start button, then the countdown, half a second a frame: the board waits meanwhile, and
    // a frame that long is one step of the director (as after a stall), not thirty.
    for (int frame = 0; frame < 40; ++frame) {
        GameScene* game = GameRun::Game();
        if (!game || game->isUpdateScheduled()) break;
        eng::Node* hud = GameRun::Scene()->getChildByTag(GameScene::kHudTag);
        if (hud && hud->getChildByTag(UILayer::kRulesMenuTag) && frame % 2 == 1) {
            host.touchDown(320, 284);
            host.touchUp(320, 284);
        }
        g_game->frame(false, 0.5);
    }
    // Two seconds of play with a chain drawn now and then (else a stroke across the container), so that bursts,
    // spawns after them, timers and the boss's hurt run too: forty steps of a twentieth of a second, the director
    // set to that interval meanwhile (each step costs about what a sixtieth does; three times the steps would
    // cost three times as much).
    eng::Director* director = eng::Director::getInstance();
    const double interval = director->getAnimationInterval();
    director->setAnimationInterval(1.0 / 20);
    const int frames = 40;
    for (int frame = 0; frame < frames; ++frame) {
        BubbleManager* board = GameRun::Board();
        if (board && frame % 5 == 4) {
            std::vector<eng::Vec2> path = FindChain(board, rng, size_t(3 + frame % 5));
            if (path.empty()) path = {{100, 300}, {300, 320}};
            host.touchDown(path[0].x, path[0].y);
            for (size_t i = 1; i < path.size(); ++i) host.touchMove(path[i].x, path[i].y);
            host.touchUp(path.back().x, path.back().y);
        }
        g_game->frame(frame == frames - 1);
    }
    director->setAnimationInterval(interval);
}

void RunInput(const std::string& input);

std::string ReadShipped(const std::string& name) {
    std::ifstream in(std::string(PLUMTARN_SOURCE_DIR) + "/resources/Data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_folder.write("resources/Data/level.csv", "");
    g_game = new GameRun(g_folder.file("data"), g_folder.file("resources"), nullptr, 5);
    // A table that cannot be read says so in a message box; here that is most inputs.
    eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
    // The shipped table played once here, so that what the game loads once per process (textures, fonts,
    // strings, sounds) is loaded before the first input: an input that ends holding more than it took is
    // run again by the fuzzer with a scan of the whole heap for leaks.
    RunInput(ReadShipped("level.csv") + "\n====\n" + ReadShipped("star_lv2.csv"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    RunInput(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

namespace {

void RunInput(const std::string& input) {
    const std::string separator = "\n====\n";
    const size_t cut = input.find(separator);
    // Files are written only when their bytes change: rewriting them all took much of an input's time.
    static std::map<std::string, std::string> written;
    auto put = [](const std::string& name, const std::string& text) {
        auto it = written.find(name);
        if (it != written.end() && it->second == text) return;
        g_folder.write(name, text);
        written[name] = text;
    };
    auto starFile = [](int32_t id) { return "resources/Data/star_lv" + std::to_string(id) + ".csv"; };
    put("resources/Data/level.csv", input.substr(0, cut));
    const std::string stars = cut == std::string::npos ? std::string() : input.substr(cut + separator.size());
    auto load = [&](int32_t starId) {
        for (int32_t id : Stage::kStarTableIds) put(starFile(id), id == starId ? stars : "\n");
        eng::FileUtils::getInstance()->setResourceRoot(g_folder.file("resources")); // forgets what it found before
        Stage::Destroy();
        Stage::Create();
    };
    // The star table goes to the layout of the level that is played (the first one), else to the first layout:
    // loaded with that guess, and again only when the level played names another layout.
    const int32_t guess = Stage::kStarTableIds[0];
    load(guess);
    int32_t starId = guess;
    Stage* first = Stage::shareStage();
    for (const auto& entry : first->levels) {
        const Level_Data* level = first->GetLevel(entry.first);
        if (!level) continue;
        for (int32_t id : Stage::kStarTableIds)
            if (id == level->star_level) starId = id;
        break;
    }
    if (starId != guess) load(starId);
    Stage* stage = Stage::shareStage();
    std::string line1, line2;
    bool boss = false;
    for (int index = 0; index < 60; ++index) LevelListViewSource::GoalLines(index, line1, line2, boss);
    int played = 0;
    for (const auto& entry : stage->levels) {
        if (played == 1) break;
        if (!stage->GetLevel(entry.first)) continue;
        Play(entry.first);
        ++played;
    }
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    g_game->frame(false);
    // What this input made goes with it, so that a run frees as much as it takes: the fuzzer looks for leaks
    // (a whole scan of the heap) after every run that does not.
    Stage::Destroy();
    eng::FileUtils::getInstance()->setResourceRoot(g_folder.file("resources"));
    g_game->host().audio()->clear(); // the headless host writes down every sound the input played
    static bool shutdownRegistered = false;
    if (played > 0 && !shutdownRegistered) shutdownRegistered = std::atexit(Shutdown) == 0;
}

} // namespace
