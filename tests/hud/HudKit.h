#pragma once
// The game screen's pair of layers over the shipped pictures, fonts and English texts: a headless 640 x 1136
// director, a level table built in code, taps delivered through the real touch dispatcher.
#include "tests/board/BoardKit.h"

#include "data/LocalizedString.h"
#include "engine/Application.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"

class HudWorldTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        eng::FileUtils::getInstance()->addSearchPath("Data/EN");
        eng::Application::setLanguageCode("en");
        LocalizedString::Create();
        AddLevel(MakeLevel(1, 0, 0)); // no birds, no goal: tests set the counters they read
    }
    void TearDown() override { GameWorldTest::TearDown(); }

    // A tap (down and up) at a point of the design area.
    void TapAt(float x, float y) {
        eng::Touch touch(++m_touchId, eng::Vec2(x, y));
        director->getTouchDispatcher()->touchBegan(&touch);
        director->getTouchDispatcher()->touchEnded(&touch);
    }
    // A tap on the centre of a node.
    void Tap(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        TapAt(at.x, at.y);
    }
    static int CountClick() {
        const auto& calls = audio()->calls();
        return int(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.compare(0, 10, "playEffect") == 0 && c.find("click.mp3") != std::string::npos;
        }));
    }

    int m_touchId = 0;
};
