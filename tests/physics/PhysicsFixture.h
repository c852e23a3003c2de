#pragma once
// A headless director on a 640-wide window, a game layer that records the debris the board is asked for,
// small sprite frames under the names the game code asks for, and a physics world on that layer.
#include "board/BoardHost.h"
#include "board/Bubble.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/GameObj.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"
#include "tests/support/GameWorld.h"

#include <SDL.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct DebrisRequest {
    float x, y;
    std::string frame;
    int kind;
};

// Stands in for the game layer: it holds a "board" that only records what it is asked to make, and the board's
// game random source.
class RecordingLayer : public eng::Layer, public BoardHost {
public:
    static RecordingLayer* create() { return eng::createNode<RecordingLayer>(); }
    void GenParts(float x, float y, const char* frame, int kind) override {
        requests.push_back({x, y, frame ? frame : "", kind});
    }
    eng::RandomSource* GameRandom() override { return &random; }
    std::vector<DebrisRequest> requests;
    eng::RandomSource random;
};

inline eng::Texture2D* SolidTexture(int w, int h) {
    return eng::Texture2D::createWithImage(eng::Image(w, h, eng::Color4B(200, 100, 50, 255)));
}

inline void AddFrame(const std::string& name, int w, int h) {
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(
        eng::SpriteFrame::create(SolidTexture(w, h), eng::Rect(0, 0, float(w), float(h))), name);
}

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;
    // Debris pictures in the tests are 64 x 32 px: a chain of half-sizes 1 m x 0.5 m.
    static constexpr const char* kDebrisFrame = "debris.png";

    void SetUp() override {
        SetWindow(640, 1136);
        director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        director->setAnimationInterval(1.0 / 60);
        // Birds are 96 px pictures over a 48 px circle.
        for (const char* name : g_bubbleFrameNames) AddFrame(name, 96, 96);
        AddFrame("star.png", 40, 40);
        AddFrame(kDebrisFrame, 64, 32);
        scene = eng::Scene::create();
        layer = RecordingLayer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        frame();
        world = std::make_unique<PhysicWorld>(layer);
    }

    void TearDown() override {
        // Objects take their bodies and sprites away before the world goes, as the board does.
        for (auto& obj : objects) obj->Destroy();
        objects.clear();
        world.reset();
        ReleaseGameWorld();
    }

    static void SetWindow(float w, float h) {
        eng::View::getInstance()->setFrameSize(w, h);
        eng::View::getInstance()->setDesignResolutionSize(w, h, eng::ResolutionPolicy::ShowAll);
    }

    void frame() { director->mainLoop(1.0 / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world->Step(kDt);
    }

    template <class T>
    T* keep(T* obj) {
        objects.emplace_back(obj);
        return obj;
    }

    // A bird at (x, y) metres, dynamic and falling.
    Bubble* bird(float x, float y, bool star = false) {
        Bubble* b = keep(new Bubble(world.get()));
        b->Create(tagCounter, g_bubbleFrameNames[0], star);
        b->getBody()->SetTransform(b2Vec2(x, y), 0);
        return b;
    }

    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;
    RecordingLayer* layer = nullptr;
    std::unique_ptr<PhysicWorld> world;
    std::vector<std::unique_ptr<GameObj>> objects;
    int tagCounter = 1000;
};
