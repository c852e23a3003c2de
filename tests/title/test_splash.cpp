// The splash: it opens the game, makes the process-wide objects while the logo is held, and hands over to the
// title screen about three seconds later, through a pause in the background.
#include "tests/title/TitleKit.h"

#include "app/GameApp.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "screens/InitWorld.h"
#include "screens/StartLayer.h"

namespace {

// Looks at direct children only, so a layer nested deeper is not found, and returns the first
// match or null. A null scene is accepted, so the running scene can be passed straight in.
template <class T>
T* FirstLayer(eng::Scene* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// Stands apart from TitleTest because the test boots the game itself through a host; what is left
// to clean up is the world the splash made.
class SplashLaunchTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseGameWorld(); }
    TempDir tmp;
};

TEST_F(SplashLaunchTest, LaunchShowsTheSplashThenTheTitleWithProgressLoaded) {
    // All of this has to be in place before the launch, which is when the app picks up its
    // archive, its folder for writes, its language and its first scene.
    eng::FileUtils::getInstance()->setArchiveDirectory(ArchiveFolder());
    eng::FileUtils::getInstance()->setWritablePath(tmp.path());
    eng::Application::setLanguageCode("en_US");
    GameApp::SetFirstScene(&InitWorld::scene);
    eng::HostOptions options;
    options.headless = true;
    eng::HeadlessHost host(options);
    {
        GameApp app;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(host.launch(app));
        eng::Director* d = eng::Director::getInstance();
        host.frame();
        EXPECT_STREQ(LocalizedString::Share()->GetString("HighScore"), "Best") << "the language's table is loaded";
        auto* splash = FirstLayer<InitWorld>(d->getRunningScene());
        ASSERT_NE(splash, nullptr);
        ASSERT_NE(splash->getChildByTag(InitWorld::kBackgroundTag), nullptr);
        ASSERT_NE(splash->getChildByTag(InitWorld::kLogoTag), nullptr);
        // The first frame must show the logo before any of the slow set-up: the objects do not
        // exist yet.
        EXPECT_EQ(PlayerInfo::share(), nullptr);

        // The background pauses the splash where it is.
        for (int i = 0; i < 59; ++i) host.frame();
        // One frame ran before the loop, so the pause comes after 60 frames, about a second in.
        // The 600 frames that follow would carry the splash far past its end if its time still
        // ran.
        host.enterBackground();
        for (int i = 0; i < 600; ++i) host.frame();
        EXPECT_EQ(PlayerInfo::share(), nullptr);
        EXPECT_EQ(FirstLayer<InitWorld>(d->getRunningScene()), splash);
        host.enterForeground();

        // The hold ends 2.5 s in: the objects exist while the logo fades out.
        int frame = 60;
        while (!PlayerInfo::share() && frame < 400) host.frame(), ++frame;
        // Only foreground frames are counted. At 60 a second the hold's 2.5 s end near frame 150,
        // and 140 leaves a little slack. The cap of 400 ends the loop if nothing is ever made, and
        // the next assertion then fails.
        EXPECT_GE(frame, 140);
        ASSERT_NE(PlayerInfo::share(), nullptr);
        EXPECT_NE(SprX_Manager::Share(), nullptr);
        EXPECT_NE(Stage::shareStage(), nullptr);
        EXPECT_EQ(
            std::count(host.audio()->calls().begin(), host.audio()->calls().end(), "preloadEffect Data/click.mp3"), 1);
        EXPECT_EQ(FirstLayer<InitWorld>(d->getRunningScene()), splash);

        while (!FirstLayer<StartLayer>(d->getRunningScene()) && frame < 400) host.frame(), ++frame;
        ASSERT_NE(FirstLayer<StartLayer>(d->getRunningScene()), nullptr);
        EXPECT_GE(frame, 170);
        EXPECT_LE(frame, 200);
        EXPECT_EQ(host.audio()->currentMusic(), "Data/main_music.mp3");
        // One more second on the title, so that a message logged after the change of scene still
        // lands in the captured text.
        for (int i = 0; i < 60; ++i) host.frame();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, ""); // nothing said in normal play
        eng::Director::destroyInstance();
    }
}

class SplashTest : public TitleTest {};

TEST_F(SplashTest, AWideLogoIsShrunkToLeaveAMargin) {
    // A logo wider than 500 is scaled to 640 / (width + 200): 600 gives 640 / 800 = 0.8. At
    // exactly 500 the scale stays 1, though the formula would give about 0.91.
    const struct { float width, scale; } cases[] = {{600, 0.8f}, {500, 1.0f}, {501, 640.0f / 701}};
    eng::SpriteFrame* shipped = eng::SpriteFrameCache::getInstance()->spriteFrameByName("Velmora.png");
    ASSERT_NE(shipped, nullptr);
    // Holds the texture while the loop empties the cache; the shipped frame itself is not used
    // again after that.
    eng::RefPtr<eng::Texture2D> texture(shipped->getTexture());
    for (const auto& c : cases) {
        // Only the logo is needed, so the cache holds just a logo of the case's width.
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(
            eng::SpriteFrame::create(texture.get(), eng::Rect(0, 0, c.width, 40)), "Velmora.png");
        testing::internal::CaptureStderr();
        eng::Scene* scene = InitWorld::scene();
        testing::internal::GetCapturedStderr();
        Run(scene);
        auto* splash = FirstLayer<InitWorld>(scene);
        ASSERT_NE(splash, nullptr);
        eng::Node* logo = splash->getChildByTag(InitWorld::kLogoTag);
        ASSERT_NE(logo, nullptr);
        EXPECT_FLOAT_EQ(logo->getScale(), c.scale) << c.width;
        EXPECT_EQ(logo->getPosition(), eng::Vec2(320, 568));
        EXPECT_EQ(logo->getZOrder(), 1);
        EXPECT_EQ(splash->getChildByTag(InitWorld::kBackgroundTag)->getContentSize(), eng::Size(640, 1136));
    }
}

TEST_F(SplashTest, WithoutItsLogoTheSplashStillHandsOver) {
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    testing::internal::CaptureStderr();
    eng::Scene* scene = InitWorld::scene();
    testing::internal::GetCapturedStderr();
    Run(scene);
    ASSERT_EQ(FirstLayer<InitWorld>(scene)->getChildByTag(InitWorld::kLogoTag), nullptr);
    // Destroyed first, so that finding it again below proves the splash made it.
    PlayerInfo::Destroy();
    seconds(3.2f);
    EXPECT_NE(PlayerInfo::share(), nullptr);
    // Only the addresses are compared, as the old scene may already be gone.
    EXPECT_NE(director->getRunningScene(), scene);
}

} // namespace
