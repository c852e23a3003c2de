/*
 * Tests the path from command line to running game: options are parsed, a script supplies timed
 * events, and a headless host feeds those events frame by frame to an application. The early tests
 * call the parsers, the random source and the window geometry directly. The later ones launch a
 * small application whose layer logs what reaches it, then compare that log with the script. The
 * director, the view and the fixed random seed outlive a single test, so tests that change them
 * put them back or destroy them at the end. Hosts in the later tests are local objects, and a link
 * opens only while one exists.
 */
#include "EngineFixture.h"
#include "tests/support/TempDir.h"

#include "engine/Application.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/System.h"
#include "engine/backend/headless/HeadlessHost.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace eng;

// Runs the parser on a made-up command line whose first element stands in for the program name.
// "--level" is the one game flag it accepts. The vector holds no closing null pointer, so the
// count passed along is the only end marker.
bool parse(std::vector<std::string> args, HostOptions& out, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("plumtarn")};
    // The loop variable must be a reference: the pointers go into the strings of args, which live
    // until the function returns. A copy per iteration would leave them dangling.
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
    // A game flag is not interpreted here. It is kept as a pair of flag and text, so the level
    // stays the string "3".
    ASSERT_EQ(o.gameFlags.size(), 1u);
    EXPECT_EQ(o.gameFlags[0].second, "3");

    EXPECT_TRUE(o.sizeSet);

    HostOptions shape;
    ASSERT_TRUE(parse({"--record", "session.txt"}, shape, error));
    EXPECT_FALSE(shape.sizeSet) << "without --window a window fits the screen";
    EXPECT_EQ(shape.record, "session.txt");

    // In order: an unknown option, a size without a height, a zero size, a negative count, a count
    // that is no number, and three options with their value missing.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},         {"--window", "720"}, {"--window", "0x0"}, {"--frames", "-1"},
        {"--frames", "ten"}, {"--seed"},          {"--script"},        {"--record"},
    };
    for (const auto& args : bad) {
        HostOptions x;
        EXPECT_FALSE(parse(args, x, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// The help lists the options the parser takes: each one, with a value of the kind its help names, parses.
TEST(HostOptionsTest, EveryOptionTheHelpListsParses) {
    // Maps each placeholder word of the help to a value that should parse. A new kind of
    // placeholder needs an entry here, or it is passed to the parser literally.
    const std::map<std::string, std::string> samples = {
        {"WxH", "320x480"}, {"N", "3"}, {"FILE", "x.txt"}, {"DIR", "d"}, {"CODE", "en"}};
    ASSERT_FALSE(hostOptionsHelp().empty());
    for (const HelpItem& option : hostOptionsHelp()) {
        std::vector<std::string> args;
        std::istringstream words(option.term);
        // Splits the term at blanks and swaps placeholders for samples, so a term like "--window
        // WxH" becomes the two arguments "--window" and "320x480". Words without a sample, such as
        // the flag itself, go through unchanged.
        for (std::string w; words >> w;) args.push_back(samples.count(w) ? samples.at(w) : w);
        ASSERT_LE(args.size(), 2u) << option.term;
        HostOptions o;
        std::string error;
        EXPECT_TRUE(parse(args, o, error)) << option.term << ": " << error;
        EXPECT_FALSE(option.text.empty());
    }
}

// While the seed is fixed, repeated calls return the same number. Switching it off again matters
// beyond this test, because the setting is global and later callers would keep getting 7.
TEST(HostOptionsTest, FixedSeedReplacesTheClock) {
    setFixedRandomSeed(true, 7);
    EXPECT_EQ(randomSeed(), 7u);
    EXPECT_EQ(randomSeed(), 7u);
    setFixedRandomSeed(false, 0);
    // The clock is read before the seed is taken, so the seed cannot be smaller. The two seconds
    // of slack allow for the clock ticking between the two calls.
    const unsigned before = static_cast<unsigned>(std::time(nullptr));
    const unsigned seed = randomSeed();
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, before + 2);
}

// A random source gives the sequence of PCG32, the same on every machine: the reference generator's first
// numbers for seed 42 and stream 54 (halved, as Next() gives them), and an unrelated sequence on another stream.
TEST(RandomSourceTest, RepeatsThePcg32SequenceAndKeepsStreamsApart) {
    // The shift drops the lowest bit so that the result fits a non-negative int: 0xa15c02b7
    // becomes 0x50ae015b.
    RandomSource a(42, 54);
    for (uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(a.Next(), int(expected >> 1));
    RandomSource same(42, 54), other(42, 55);
    int equal = 0;
    for (int i = 0; i < 1000; ++i) {
        const int n = same.Next();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, RandomSource::kMax);
        // Counts the positions where both streams agree. With 31-bit numbers a chance match in
        // 1000 draws is very rare, so a limit of three leaves ample room while still catching
        // streams that run in step.
        equal += n == other.Next();
    }
    EXPECT_LT(equal, 3);
}

TEST(ScriptTest, EventsParseAndBadLinesAreReported) {
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(parseScript("# a level\n10 down 100 200\n12 move 110.5 200\n14 up 110 200 # lift\n"
                            "5 key back\n20 accel -0.5 0\n30 screenshot out.png\n40 quit\n",
                            events, error));
    // Eight lines give seven events, since the first holds only a comment. The comment after the
    // "up" event is cut off without spoiling the event.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, "key"); // sorted by frame
    // Sorting moves "5 key back" from fourth place to the front, which puts the move of frame 12
    // at index 2, after frames 5 and 10.
    EXPECT_DOUBLE_EQ(events[2].x, 110.5);
    const char* bad[] = {"x down 1 2", "3 jump", "3 down 1", "3 key home", "3 screenshot", "3 quit now",
                         "3 tilt 1",   "3 dt",   "3 dt -1",  "3 dt soon",  "3 dt nan",     "3 dt 1 2"};
    for (const char* line : bad) {
        events.clear();
        EXPECT_FALSE(parseScript(line, events, error)) << line;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

// Writes events as text and parses them back, which is what recording and replaying a session
// relies on.
TEST(ScriptTest, EveryEventWrittenReadsBackTheSame) {
    auto event = [](long frame, const char* kind, double x, double y, double seconds, const char* text) {
        ScriptEvent e;
        e.frame = frame;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.seconds = seconds;
        e.text = text;
        return e;
    };
    // The values are picked to expose lossy formatting: 1.0 / 3 has no exact decimal form, and
    // 1e-7f is easily rounded to zero. The list is already in frame order, and several events
    // share a frame, so the parser's sort must also keep the written order within a frame for the
    // comparison by index to hold.
    const ScriptEvent events[] = {
        event(1, "tilt", 0, 0, 0, ""),
        event(1, "dt", 0, 0, 0.016683917000000001, ""),
        event(2, "down", 319.177368f, 282.981964f, 0, ""), // touches are floats
        event(2, "move", -0.1f, 1e-7f, 0, ""),
        event(3, "up", 640.25f, 1136.75f, 0, ""),
        event(3, "accel", -0.9, 0.5, 0, ""),
        event(3, "tilt", 0.9, 1.0 / 3, 0, ""),
        event(4, "dt", 0, 0, 1.0 / 3, ""),
        event(5, "key", 0, 0, 0, "back"),
        event(6, "key", 0, 0, 0, "menu"),
        event(7, "background", 0, 0, 0, ""),
        event(8, "foreground", 0, 0, 0, ""),
        event(9, "screenshot", 0, 0, 0, "shot.png"),
        event(10, "quit", 0, 0, 0, ""),
    };
    std::string text;
    for (const ScriptEvent& e : events) text += formatScriptEvent(e) + "\n";
    std::vector<ScriptEvent> back;
    std::string error;
    ASSERT_TRUE(parseScript(text, back, error)) << error << "\n" << text;
    ASSERT_EQ(back.size(), sizeof events / sizeof events[0]);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].frame, events[i].frame) << i;
        EXPECT_EQ(back[i].kind, events[i].kind) << i;
        // Exactly: a replay takes the same steps. A touch is a float, a reading a double.
        const bool touch = back[i].kind == "down" || back[i].kind == "move" || back[i].kind == "up";
        // The text of a touch may parse to a double slightly off the original float's value, yet
        // narrow to the same float, so touches are compared after narrowing. Tilt and acceleration
        // readings must match as full doubles.
        EXPECT_EQ(touch ? float(back[i].x) : back[i].x, touch ? float(events[i].x) : events[i].x) << i;
        EXPECT_EQ(touch ? float(back[i].y) : back[i].y, touch ? float(events[i].y) : events[i].y) << i;
        EXPECT_EQ(back[i].seconds, events[i].seconds) << i;
        EXPECT_EQ(back[i].text, events[i].text) << i;
    }
}

TEST(ScriptTest, TheOptionsLineGivesWhatTheCommandLineLeavesOpen) {
    TempDir dir;
    HostOptions recorded;
    recorded.seedSet = true;
    recorded.seed = 1234;
    recorded.width = 389;
    recorded.height = 691;
    recorded.lang = "zh_TW";
    // Lists the game flags that belong to a session. "--report" is set below but not listed here,
    // so it is absent from the expected line, while "--level" is carried over.
    recorded.sessionFlags = {"--level"};
    recorded.gameFlags = {{"--report", "out.json"}, {"--level", "7"}};
    const std::string line = scriptOptionsLine(recorded);
    EXPECT_EQ(line, "# options: --seed 1234 --window 389x691 --lang zh_TW --level 7");
    const std::string script = dir.write("session.txt", "# recorded\n" + line + "\n1 dt 0.016\n");

    // With nothing given on the command line, every setting comes from the script. The size also
    // counts as set, just as if "--window" had been typed.
    HostOptions plain;
    plain.script = script;
    plain.sessionFlags = {"--level"};
    std::string error;
    ASSERT_TRUE(readScriptOptions(plain, error)) << error;
    EXPECT_TRUE(plain.seedSet);
    EXPECT_EQ(plain.seed, 1234u);
    EXPECT_TRUE(plain.sizeSet);
    EXPECT_EQ(plain.width, 389);
    EXPECT_EQ(plain.height, 691);
    EXPECT_EQ(plain.lang, "zh_TW");
    EXPECT_EQ(plain.gameFlags, (std::vector<std::pair<std::string, std::string>>{{"--level", "7"}}));

    // Here the same settings are already given, and each one wins over the script. The level must
    // stay a single entry with the value 2, not gain a second one from the file.
    HostOptions given;
    ASSERT_TRUE(parse({"--seed", "5", "--window", "640x1136", "--lang", "en", "--level", "2"}, given, error));
    given.script = script;
    given.sessionFlags = {"--level"};
    ASSERT_TRUE(readScriptOptions(given, error)) << error;
    EXPECT_EQ(given.seed, 5u);
    EXPECT_EQ(given.width, 640);
    EXPECT_EQ(given.lang, "en");
    EXPECT_EQ(given.gameFlags, (std::vector<std::pair<std::string, std::string>>{{"--level", "2"}}));

    // Only settings of the session: a script names no files to write, no folders to use.
    const char* refused[] = {"--screenshot /tmp/x.png", "--data-dir /tmp", "--report r.json", "--seed", "--window big"};
    for (const char* options : refused) {
        HostOptions o;
        o.script = dir.write("bad.txt", std::string("# options: ") + options + "\n");
        o.sessionFlags = {"--level"};
        EXPECT_FALSE(readScriptOptions(o, error)) << options;
        EXPECT_NE(error.find("options line"), std::string::npos) << error;
    }

    // A script without an options line is fine and leaves the settings untouched, but a script
    // that cannot be read is an error.
    HostOptions none;
    none.script = dir.write("none.txt", "# a plain script\n3 down 1 2\n");
    ASSERT_TRUE(readScriptOptions(none, error));
    EXPECT_FALSE(none.seedSet);
    EXPECT_FALSE(none.sizeSet);
    none.script = dir.file("missing.txt");
    EXPECT_FALSE(readScriptOptions(none, error));
}

TEST(WindowGeometryTest, TheFirstWindowKeepsTheShapeWithinNineTenthsOfTheScreen) {
    const struct {
        int usableW, usableH, w, h;
    } cases[] = {
        {1920, 1080, 547, 972}, // height-bound: 972 = 0.9 * 1080, 547 = 972 * 640 / 1136 rounded down
        {1366, 768, 389, 691},   {1920, 1040, 527, 936},
        {2560, 1440, 730, 1296}, {300, 2000, 270, 479}, // width-bound on a narrow screen
        {10, 10, 16, 16},                               // never below the smallest window
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        // The tighter side decides. On a 300x2000 screen the width is limited to 0.9 * 300 = 270,
        // and the height follows as 270 * 1136 / 640 = 479.25, cut to 479. For 10x10 the limit
        // would be 9, so the minimum of 16 overrides both the limit and the shape.
        fitWindowSize(c.usableW, c.usableH, 640, 1136, 0.9, w, h);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
    }
}

TEST(WindowGeometryTest, HighDpiWindowPointsMapThroughTheDrawable) {
    View* view = View::getInstance();
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
    const struct {
        int windowW, windowH, pixelW, pixelH;
        float x, y, designX, designY;
    } cases[] = {
        {640, 1136, 1280, 2272, 320, 568, 320, 568}, // twice as many pixels as window units
        {640, 1136, 1280, 2272, 0, 0, 0, 1136},
        {640, 1136, 640, 1136, 160, 284, 160, 852}, // plain display
        {800, 1136, 1600, 2272, 80, 1136, 0, 0},    // wider window: bands of 80 units left and right
    };
    for (const auto& c : cases) {
        // The view must know the drawable's size in pixels before a point is converted, because
        // the design size and the scaling policy are set on the view and are not passed to the
        // conversion.
        view->setFrameSize(float(c.pixelW), float(c.pixelH));
        // Window y runs down and design y runs up, so 284 from the top becomes 1136 - 284 = 852.
        // In the wide window, x = 80 is pixel 160, exactly where the left band ends, hence design
        // x = 0.
        Vec2 p = windowToDesign(c.x, c.y, c.windowW, c.windowH, c.pixelW, c.pixelH);
        EXPECT_NEAR(p.x, c.designX, 1e-3) << c.windowW << " " << c.x;
        EXPECT_NEAR(p.y, c.designY, 1e-3) << c.windowW << " " << c.y;
    }
    // Drops the shared view so that its frame size does not carry over into later tests.
    View::destroyInstance();
}

// A layer that logs the touches it gets, in design points.
class TouchLog : public Layer {
public:
    std::vector<std::string> log;
    // Accepts the touch, so that its move and its end are logged too. Coordinates are cut to whole
    // points to keep the log text simple to compare.
    bool ccTouchBegan(Touch* t) override {
        log.push_back("began " + std::to_string(int(t->getLocation().x)) + " " +
                      std::to_string(int(t->getLocation().y)));
        return true;
    }
    void ccTouchMoved(Touch* t) override { log.push_back("moved " + std::to_string(int(t->getLocation().x))); }
    void ccTouchEnded(Touch*) override { log.push_back("ended"); }
    void keyBackClicked() override { log.push_back("back"); }
    void didAccelerate(const Acceleration& a) override { tilts.push_back(a.x); }
    // The x value of each reading in order of arrival; y is not recorded.
    std::vector<double> tilts;
};

// The smallest application that can show what a host delivers: one scene with one logging layer,
// plus a list of the life-cycle calls.
class ScriptApp : public Application {
public:
    // Null until launch has built the scene. The tests read it before they destroy the director,
    // and code added to them should keep that order.
    TouchLog* layer = nullptr;
    std::vector<std::string> life;
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setView(View::getInstance());
        View::getInstance()->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
        // Makes the game advance in whole fixed steps, which the replay test counts through the
        // director.
        d->setFixedStepUpdating(true);
        Scene* s = Scene::create();
        layer = createNode<TouchLog>();
        // Input is switched on by kind. The layer needs all three for its touch, back key and tilt
        // callbacks to be exercised.
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        layer->setAccelerometerEnabled(true);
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
        // The quit at frame 10 ends the run, and that frame is still counted.
        EXPECT_EQ(host.framesRun(), 10);
    }
    EXPECT_EQ(status, 0);
    // The logged positions equal the scripted ones, so script coordinates are design points with
    // no flip of y.
    EXPECT_EQ(app.layer->log, (std::vector<std::string>{"began 100 200", "moved 150", "ended", "back"}));
    EXPECT_EQ(app.life, (std::vector<std::string>{"background", "foreground"}));
    // One picture comes from the script's own event and the other from the screenshot option, so
    // both ways of taking one are checked.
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
    // The text is the first argument and the title the second, but the record puts the title in
    // front.
    EXPECT_EQ(host.messageBoxes()[0], "Load Failed: Load level.csv failed");
    Director::destroyInstance();
}

TEST(HeadlessHostTest, RecordedFrameTimesAndAHeldTiltReplay) {
    TempDir dir;
    // Frame 2 measured three intervals (three steps), frame 3 a stall of a second (one long step); from frame 4
    // the device is held tilted, and one more reading comes at frame 5.
    HostOptions options;
    options.headless = true;
    options.script = dir.write("run.txt", "2 dt 0.05\n3 dt 1\n4 tilt -0.5 0\n5 accel 0.9 0\n6 quit\n");
    ScriptApp app;
    HeadlessHost host(options);
    ASSERT_TRUE(host.launch(app));
    Director* d = Director::getInstance();
    std::vector<unsigned long> steps;
    // Frames are run by hand here, so that the step count can be read after each one.
    for (int f = 0; f < 6; ++f) {
        host.frame();
        steps.push_back(d->getStepCount());
    }
    // The count is cumulative: 1, then 3 more for 0.05 s at sixty steps a second, then 1 for the
    // stall, then 1 for each remaining frame, including the one that quits.
    EXPECT_EQ(steps, (std::vector<unsigned long>{1, 4, 5, 6, 7, 8}));
    // The held tilt reports once in each of frames 4, 5 and 6. The single reading of 0.9 arrives
    // in frame 5 ahead of the held one and does not replace it.
    EXPECT_EQ(app.layer->tilts, (std::vector<double>{-0.5, 0.9, -0.5, -0.5}));
    Director::destroyInstance();
}

TEST(HeadlessHostTest, LinksAreKeptNotOpened) {
    HostOptions options;
    options.headless = true;
    ScriptApp app;
    {
        HeadlessHost host(options);
        ASSERT_TRUE(host.launch(app));
        EXPECT_TRUE(openLink("https://example.org/games"));
        // A link to a local file is refused, and the list below shows that a refused link is not
        // kept either.
        EXPECT_FALSE(openLink("file:///etc/passwd"));
        EXPECT_EQ(host.links(), std::vector<std::string>{"https://example.org/games"});
    }
    EXPECT_FALSE(openLink("https://example.org")) << "no host, nothing opens";
    Director::destroyInstance();
}

// An unreadable script stops the launch itself, before any frame runs, and the host keeps the
// reason for the caller.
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
