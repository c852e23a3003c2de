// libFuzzer target: the level table and its star layouts as a user or a modder can write them, loaded by the
// level loader and then played: the board of each of the first two levels is built and run for a few frames
// on a real Box2D world, with a drag across the container. The input is "level.csv", a line "====", and the
// star table every star layout reads.
#include "board/BoardHost.h"
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TempDir g_folder; // removed when the fuzzer exits

// The game layer of the board: debris goes to the board, which is stepped every frame.
class FuzzLayer : public eng::Layer, public BoardHost, public BoardOwner {
public:
    void GenParts(float x, float y, const char* frame, int kind) override {
        if (manager) manager->GenParts(x, y, frame, kind);
    }
    BubbleManager* GetManager() const override { return manager; }
    void update(float dt) override {
        if (manager) manager->update(dt);
    }
    BubbleManager* manager = nullptr;
};

void Play(int level) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    auto* layer = new FuzzLayer();
    layer->init();
    layer->autorelease();
    scene->addChild(layer);
    director->replaceScene(scene);
    director->mainLoop(1.0 / 60); // the scene enters
    layer->manager = new BubbleManager(layer);
    layer->manager->Create(level);
    layer->scheduleUpdate();
    for (int frame = 0; frame < 12; ++frame) {
        const float x = 4.0f + frame * 1.5f, y = 6.0f + (frame % 3) * 1.5f;
        if (frame == 2) layer->manager->MouseDown(b2Vec2(x, y));
        if (frame > 2 && frame < 9) layer->manager->MouseMove(b2Vec2(x, y));
        if (frame == 9) layer->manager->MouseUp(b2Vec2(x, y));
        director->mainLoop(1.0 / 60);
    }
    delete layer->manager;
    layer->manager = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
    eng::View::getInstance()->setFrameSize(640, 1136);
    eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
    eng::Director* director = eng::Director::getInstance();
    director->setView(eng::View::getInstance());
    director->setFixedStepUpdating(true);
    // The birds' pictures come from the shipped sheet; the tables from the fuzzer's folder.
    auto* files = eng::FileUtils::getInstance();
    files->setResourceRoot(std::string(PLUMTARN_SOURCE_DIR) + "/resources");
    files->addSearchPath("Data");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist");
    files->setSearchPaths({});
    files->setResourceRoot(g_folder.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n====\n";
    const size_t cut = input.find(separator);
    g_folder.write("level.csv", input.substr(0, cut));
    const std::string stars = cut == std::string::npos ? std::string() : input.substr(cut + separator.size());
    for (int32_t id : Stage::kStarTableIds) {
        char name[32];
        std::snprintf(name, sizeof name, "star_lv%d.csv", static_cast<int>(id));
        g_folder.write(name, stars);
    }
    Stage::Destroy();
    Stage::Create();
    Stage* stage = Stage::shareStage();
    int played = 0;
    for (const auto& entry : stage->levels) {
        if (played == 2) break;
        if (!stage->GetLevel(entry.first)) continue;
        Play(entry.first);
        ++played;
    }
    for (const auto& entry : stage->starLevels) stage->GetStarLevel(entry.first);
    Stage::Destroy();
    eng::AutoreleasePool::drain();
    return 0;
}
