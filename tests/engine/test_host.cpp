#include "EngineFixture.h"
#include "tests/support/TempDir.h"

#include "engine/Application.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/backend/headless/HeadlessHost.h"

#include <cstdlib>

namespace {

using namespace eng;

bool parse(std::vector<std::string> args, HostOptions& out, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("plumtarn")};
    for (auto& a : args) argv.push_back(&a[0]);
    bool help = false;
    return parseHostOptions(int(argv.size()), argv.data(), {"--level"}, out, error, help);
}

TEST(HostOptionsTest, FlagsAndBadValues) {
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--window", "720x1280", "--frames", "10", "--seed", "42", "--level", "3", "--lang",
                       "zh_TW", "--data-dir", "/tmp/x"},
                      o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.frames, 10);
    EXPECT_TRUE(o.seedSet);
    EXPECT_EQ(o.seed, 42u);
    ASSERT_EQ(o.gameFlags.size(), 1u);
    EXPECT_EQ(o.gameFlags[0].second, "3");

    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},         {"--window", "720"}, {"--window", "0x0"}, {"--frames", "-1"},
        {"--frames", "ten"}, {"--seed"},          {"--script"},
    };
    for (const auto& args : bad) {
        HostOptions x;
        EXPECT_FALSE(parse(args, x, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(HostOptionsTest, FixedSeedReplacesTheClock) {
    setFixedRandomSeed(true, 7);
    seedRandomFromClock();
    int a = std::rand();
    seedRandomFromClock();
    EXPECT_EQ(std::rand(), a);
    setFixedRandomSeed(false, 0);
}

TEST(ScriptTest, EventsParseAndBadLinesAreReported) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseScript("# a level\n10 down 100 200\n12 move 110.5 200\n14 up 110 200 # lift\n"
                            "5 key back\n20 accel -0.5 0\n30 screenshot out.png\n40 quit\n",
                            events, error));
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, "key"); // sorted by frame
    EXPECT_FLOAT_EQ(events[2].x, 110.5f);
    const char* bad[] = {"x down 1 2", "3 jump", "3 down 1", "3 key home", "3 screenshot", "3 quit now"};
    for (const char* line : bad) {
        events.clear();
        EXPECT_FALSE(parseScript(line, events, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

// A layer that logs the touches it gets, in design points.
class TouchLog : public Layer {
public:
    std::vector<std::string> log;
    bool ccTouchBegan(Touch* t) override {
        log.push_back("began " + std::to_string(int(t->getLocation().x)) + " " +
                      std::to_string(int(t->getLocation().y)));
        return true;
    }
    void ccTouchMoved(Touch* t) override { log.push_back("moved " + std::to_string(int(t->getLocation().x))); }
    void ccTouchEnded(Touch*) override { log.push_back("ended"); }
    void keyBackClicked() override { log.push_back("back"); }
};

class ScriptApp : public Application {
public:
    TouchLog* layer = nullptr;
    std::vector<std::string> life;
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setView(View::getInstance());
        View::getInstance()->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
        d->setFixedStepUpdating(true);
        Scene* s = Scene::create();
        layer = createNode<TouchLog>();
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        s->addChild(layer);
        d->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override { life.push_back("background"); }
    void applicationWillEnterForeground() override { life.push_back("foreground"); }
};

TEST(HeadlessHostTest, ScriptDrivesInputFramesAndScreenshots) {
    TempDir dir;
    std::string script = dir.write("run.txt",
                                   "2 down 100 200\n3 move 150 200\n4 up 150 200\n5 key back\n"
                                   "6 background\n7 foreground\n8 screenshot " +
                                       dir.file("mid.png") +
                                       "\n"
                                       "10 quit\n");
    HostOptions options;
    options.headless = true;
    options.script = script;
    options.screenshot = dir.file("end.png");
    ScriptApp app;
    int status = 0;
    {
        HeadlessHost host(options);
        status = host.run(app);
        EXPECT_EQ(host.framesRun(), 10);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.layer->log, (std::vector<std::string>{"began 100 200", "moved 150", "ended", "back"}));
    EXPECT_EQ(app.life, (std::vector<std::string>{"background", "foreground"}));
    std::ifstream mid(dir.file("mid.png")), end(dir.file("end.png"));
    EXPECT_TRUE(mid.good());
    EXPECT_TRUE(end.good());
    Director::destroyInstance();
}

TEST(HeadlessHostTest, MessageBoxesAreRecorded) {
    HostOptions options;
    options.headless = true;
    ScriptApp app;
    HeadlessHost host(options);
    ASSERT_TRUE(host.launch(app));
    messageBox("Load level.csv failed", "Load Failed");
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(host.messageBoxes()[0], "Load Failed: Load level.csv failed");
    Director::destroyInstance();
}

TEST(HeadlessHostTest, MissingScriptIsAnError) {
    HostOptions options;
    options.headless = true;
    options.script = "/nonexistent/script.txt";
    ScriptApp app;
    HeadlessHost host(options);
    EXPECT_FALSE(host.launch(app));
    EXPECT_NE(host.error().find("script"), std::string::npos);
}

} // namespace
