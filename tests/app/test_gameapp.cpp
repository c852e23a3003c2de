/*
 * Checks how the game picks its design size and what a launch sets up, using a host without a
 * window. The size rule is tested as a pure function over a table of screens. The launch test then
 * fixes the archive folder, language and screen size before launching, because the launch reads
 * them, and looks at the resulting director, search paths and frame cache. Last it sends the app
 * to the background and back, and compares the notifications and sound calls with the expected
 * order.
 */
#include "app/GameApp.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GameAppTest, DesignResolutionFollowsTheScreenShape) {
    struct Case {
        float w, h, designW, designH;
    };
    // The smallest design area is 640 x 1136. A narrower screen keeps the width and grows in
    // height: 720 x 1280 gives 640 * 1280 / 720 = 1137.78. A wider one keeps the height and grows
    // in width: 800 x 1280 gives 1136 * 800 / 1280 = 710. Width stops at 768, so 768 x 1024 does
    // not reach 852.
    const Case cases[] = {
        {720, 1280, 640, 1137.78f}, {1080, 1920, 640, 1137.78f}, {640, 1136, 640, 1136},  {800, 1280, 710, 1136},
        {480, 800, 681.6f, 1136},   {768, 1024, 768, 1136},      {1536, 2048, 768, 1136}, {1080, 2400, 640, 1422.22f},
    };
    for (const auto& c : cases) {
        eng::Size s = GameApp::DesignSizeFor(c.w, c.h);
        EXPECT_NEAR(s.width, c.designW, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(s.height, c.designH, 0.01f) << c.w << "x" << c.h;
    }
    EXPECT_EQ(GameApp::DesignSizeFor(640, 1136), eng::Size(640, 1136)); // exactly, first branch
}

class GameAppLaunchTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, before its own destroyInstance call.
    void TearDown() override { ReleaseGameWorld(); }
};

TEST_F(GameAppLaunchTest, LaunchConfiguresViewResourcesAndTiming) {
    eng::FileUtils::getInstance()->setArchiveDirectory(
        std::string(PLUMTARN_RESOURCES_ZIP).substr(0, std::string(PLUMTARN_RESOURCES_ZIP).find_last_of('/')));
    eng::Application::setLanguageCode("en_US");
    eng::HostOptions options;
    options.headless = true;
    options.width = 720;
    options.height = 1280;
    eng::HeadlessHost host(options);
    {
        GameApp app;
        ASSERT_TRUE(host.launch(app));
        eng::Director* d = eng::Director::getInstance();
        EXPECT_EQ(d->getProjection(), eng::Projection::ThreeD);
        EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), (std::vector<std::string>{"Data", "Data/EN"}));
        EXPECT_NE(eng::SpriteFrameCache::getInstance()->spriteFrameByName("star.png"), nullptr);
        EXPECT_NEAR(d->getWinSize().height, 1137.78f, 0.01f);
        EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
        EXPECT_TRUE(d->isFixedStepUpdating());
        host.frame();
        EXPECT_NE(d->getRunningScene(), nullptr);

        std::vector<std::string> posted;
        auto* center = eng::NotificationCenter::getInstance();
        // The lambdas hold a reference to posted, so the observers must be removed before this
        // block ends.
        for (const char* name : {"APP_ENTER_BACKGROUND", "APP_ENTER_FOREGROUND"})
            center->addObserver(this, name, [&posted, name](eng::Ref*) { posted.push_back(name); });
        // Drops the calls made since launch, so that index 0 is the first call caused by going to
        // the background.
        host.audio()->clear();
        host.enterBackground();
        EXPECT_TRUE(d->isPaused());
        host.enterForeground();
        EXPECT_FALSE(d->isPaused());
        EXPECT_EQ(posted, (std::vector<std::string>{"APP_ENTER_BACKGROUND", "APP_ENTER_FOREGROUND"}));
        const auto& calls = host.audio()->calls();
        // Guards the indexing below; further calls after the first four are allowed.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], "pauseAllEffects");
        EXPECT_EQ(calls[1], "pauseBackgroundMusic");
        EXPECT_EQ(calls[2], "resumeBackgroundMusic");
        EXPECT_EQ(calls[3], "resumeAllEffects");
        center->removeAllObservers(this);
        // Done inside the block, while the app and the host still exist.
        eng::Director::destroyInstance();
    }
    // The language code is static state and would otherwise carry en_US into later tests.
    eng::Application::setLanguageCode("");
}

} // namespace
