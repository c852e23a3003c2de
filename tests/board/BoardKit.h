#pragma once
// A headless 640 x 1136 director over the shipped pictures, a small level table built in code, and a game
// layer that drives a real board (real Box2D world, real engine nodes) one frame at a time.
#include "animation/SprX_Manager.h"
#include "board/BoardHost.h"
#include "board/BubbleManager.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"
#include "tests/support/GameWorld.h"
#include "tests/support/RecordedAudio.h"
#include "tests/support/TempDir.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef PLUMTARN_TEST_SOURCE_DIR
#error "PLUMTARN_TEST_SOURCE_DIR is a build setting"
#endif

// A level row with every column zero; tests set what they use.
inline Level_Data MakeLevel(int id, int initFunc, int checkFunc) {
    Level_Data d;
    d.id = id;
    d.bubbles = 3;
    d.init_func = initFunc;
    d.check_func = checkFunc;
    d.overflow = 200;
    return d;
}

// The game layer of board tests: it forwards debris to its board and steps it every frame.
class BoardLayer : public eng::Layer, public BoardHost, public BoardOwner {
public:
    static BoardLayer* create() { return eng::createNode<BoardLayer>(); }
    void GenParts(float x, float y, const char* frame, int kind) override {
        if (manager) manager->GenParts(x, y, frame, kind);
    }
    BubbleManager* GetManager() const override { return manager; }
    eng::RandomSource* GameRandom() override { return manager ? &manager->m_random : nullptr; }
    void update(float dt) override {
        if (manager && stepping) manager->update(dt);
    }
    BubbleManager* manager = nullptr;
    bool stepping = true;
};

class GameWorldTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
        auto* files = eng::FileUtils::getInstance();
        files->setResourceRoot(std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources");
        files->addSearchPath("Data");
        files->setWritablePath(tmp.path());

        eng::View::getInstance()->setFrameSize(640, 1136);
        director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        director->setAnimationInterval(1.0 / 60);
        director->setFixedStepUpdating(true);
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist");
        audio()->clear();

        // The shipped tables load; the tests then replace them with rows of their own.
        Stage::Create();
        Stage::shareStage()->Uninit();
        PlayerInfo::Create();
        SprX_Manager::Create();
    }

    void TearDown() override { ReleaseGameWorld(); }

    static eng::RecordingAudioBackend* audio() { return RecordedAudio(); }

    // Levels are numbered without gaps (a number beyond the row count is never found): rows missing below
    // `d` are filled with walls-only levels.
    static void AddLevel(const Level_Data& d) {
        auto& levels = Stage::shareStage()->levels;
        for (int id = 1; id < d.id; ++id)
            if (!levels.count(id)) levels[id] = new Level_Data(MakeLevel(id, 0, 0));
        delete levels[d.id];
        levels[d.id] = new Level_Data(d);
    }
    static void AddStars(int id, const std::vector<StarCell>& cells) {
        auto& layouts = Stage::shareStage()->starLevels;
        delete layouts[id];
        auto* s = new Stars();
        s->id = id;
        s->cells = cells;
        layouts[id] = s;
    }

    void frame() { director->mainLoop(1.0 / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    TempDir tmp;
    eng::Director* director = nullptr;
};

// A running scene with a BoardLayer whose board has been made for `level`.
class BoardTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        AddLevel(MakeLevel(1, 0, 0)); // walls only, no goal
        scene = eng::Scene::create();
        layer = BoardLayer::create();
        scene->addChild(layer, 0, 888);
        director->runWithScene(scene);
        frame(); // the scene enters
        layer->scheduleUpdate();
    }
    void TearDown() override {
        delete layer->manager;
        layer->manager = nullptr;
        GameWorldTest::TearDown();
    }

    BubbleManager* Board(int level) {
        delete layer->manager;
        layer->manager = new BubbleManager(layer);
        layer->manager->Create(level);
        return layer->manager;
    }
    BubbleManager* board() const { return layer->manager; }

    // A bird of `color` held at (x, y) metres: dynamic, without gravity, not pinned by the board.
    Bubble* Place(int color, float x, float y, bool star = false) {
        BubbleManager* m = board();
        Bubble* b = star ? m->createBubble(color) : nullptr;
        if (!b) {
            b = new Bubble(m->m_world);
            b->Create(m->m_tagCounter, g_bubbleFrameNames[color], false);
            b->setBubbleColor(static_cast<BUBBLE_COLOR>(color));
            m->m_bubbles.push_back(b);
        }
        b->getBody()->SetGravityScale(0);
        b->getBody()->SetTransform(b2Vec2(x, y), 0);
        return b;
    }
    // Birds of one colour at 3 m steps (touching) along a path of grid cells from (4, 12) m.
    std::vector<Bubble*> PlacePath(int color, const std::vector<std::pair<int, int>>& cells) {
        std::vector<Bubble*> out;
        for (auto& c : cells) out.push_back(Place(color, 4.0f + 3.0f * c.first, 12.0f + 3.0f * c.second));
        return out;
    }
    static b2Vec2 At(const Bubble* b) { return b->getBody()->GetPosition(); }
    eng::Color3B TintOf(const Bubble* b) const { return layer->getChildByTag(b->m_tag)->getColor(); }
    // Down on the first bird, a move onto each next one.
    void Drag(const std::vector<Bubble*>& path) {
        ASSERT_FALSE(path.empty());
        board()->MouseDown(At(path[0]));
        for (size_t i = 1; i < path.size(); ++i) board()->MouseMove(At(path[i]));
    }
    static std::vector<std::pair<int, int>> Snake(int n) {
        // Three to a row, back and forth, so that long chains fit on the screen.
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < n; ++i) {
            int row = i / 3, col = i % 3;
            cells.push_back({row % 2 ? 2 - col : col, row});
        }
        return cells;
    }

    eng::Scene* scene = nullptr;
    BoardLayer* layer = nullptr;
};
