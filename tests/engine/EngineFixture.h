#pragma once
// A director with a 640 x 1136 design area and an empty running scene, torn down after each test.
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::View::getInstance()->setFrameSize(640, 1136);
        eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        director->setAnimationInterval(1.0 / 60);
        scene = eng::Scene::create();
        director->runWithScene(scene);
        frame(); // the scene enters
    }
    void TearDown() override { ReleaseEngineWorld(); }
    void frame(double dt = 1.0 / 60) { director->mainLoop(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;
};
