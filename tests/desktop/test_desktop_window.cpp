// The desktop game in a real window on a virtual X server (CTest runs this on Xvfb at 1920 x 1080 and
// 1366 x 768): the first window fits the screen in the game's portrait shape, fullscreen and back keeps the
// picture (with a window manager and without), a session played in the window with synthetic input (the X test
// extension, through xdotool) and recorded replays headless to the same end, and without a sound device the
// start is quiet. Skips without a display or without xdotool.
#include "tests/desktop/DesktopKit.h"
#include "tests/support/PixelDiff.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

// Last: Xlib's macros (None, Bool, Status) would reach into the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using desktop::Env;
using desktop::Exec;
using desktop::Process;
using desktop::Result;

// The windowed game keeps libraries of the X and GL client side loaded to the end; their memory is the window
// smoke test's business (it names it for the leak checker), not these runs'.
const Env kWindowEnv = {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};

// The last frame number a recording has reached (its "N dt" lines are written as the frames start).
long FramesRecorded(const std::string& path) {
    std::ifstream in(path);
    long last = 0;
    for (std::string line; std::getline(in, line);) {
        long frame = 0;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "%ld %15s", &frame, kind) == 2 && std::string(kind) == "dt") last = frame;
    }
    return last;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (CTest runs this on Xvfb)";
        if (!desktop::Have("xdotool")) GTEST_SKIP() << "no xdotool (scripts/install-deps.sh installs it)";
    }

    Result Xdo(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return Exec(dir, argv);
    }

    // The game's window once the game runs its frames (SDL may replace the first window it maps while it
    // sets up the renderer); empty when it never shows. The game records its session to `record`.
    std::string FindWindow(Process& game, const std::string& record) {
        std::string id;
        desktop::WaitFor(
            [&] {
                if (!game.running()) return true;
                if (FramesRecorded(record) < 1) return false;
                Result r = Xdo({"search", "--onlyvisible", "--name", "^Plumtarn$"});
                id = r.out.substr(0, r.out.find('\n'));
                return !id.empty();
            },
            60);
        return id;
    }

    // The values xdotool reports ("X", "Y", "WIDTH", "HEIGHT"); a value it does not report is -1.
    struct Values {
        std::map<std::string, long> values;
        std::string said;
        long operator[](const char* key) const {
            auto v = values.find(key);
            return v == values.end() ? -1 : v->second;
        }
    };
    Values Ask(const std::vector<std::string>& args) {
        Result r = Xdo(args);
        return {desktop::ShellValues(r.out), r.out + r.err};
    }
    Values Geometry(const std::string& window) { return Ask({"getwindowgeometry", "--shell", window}); }
    Values Screen() { return Ask({"getdisplaygeometry", "--shell"}); }

    TempDir dir;
};

TEST_F(Desktop, FirstWindowFitsTheScreenInThePortraitShape) {
    const Values screen = Screen();
    const long sw = screen["WIDTH"], sh = screen["HEIGHT"];
    ASSERT_GT(sw, 0) << screen.said;
    {
        Process game({PLUMTARN_EXE, "--data-dir", dir.file("data"), "--record", dir.file("first.txt")}, kWindowEnv,
                     dir.file("out.txt"), dir.file("err.txt"), dir.path());
        ASSERT_TRUE(game.started());
        const std::string window = FindWindow(game, dir.file("first.txt"));
        ASSERT_FALSE(window.empty()) << dir.read("out.txt") << dir.read("err.txt");
        const Values g = Geometry(window);
        const long x = g["X"], y = g["Y"], w = g["WIDTH"], h = g["HEIGHT"];
        ASSERT_GT(w, 0) << g.said;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                     " on " + std::to_string(sw) + "x" + std::to_string(sh));
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, sw);
        EXPECT_LE(y + h, sh);
        // Nine tenths of the height (both screens are wider than the shape), the width of the 640 x 1136 shape.
        EXPECT_EQ(h, long(std::floor(sh * 0.9)));
        EXPECT_EQ(w, long(std::floor(h * 640.0 / 1136)));
        game.Signal(SIGTERM); // SDL turns it into a quit
        EXPECT_EQ(game.Wait(), 0) << dir.read("err.txt");
    }
    {
        Process game(
            {PLUMTARN_EXE, "--window", "300x500", "--data-dir", dir.file("data"), "--record", dir.file("exact.txt")},
            kWindowEnv, dir.file("out.txt"), dir.file("err.txt"), dir.path());
        const std::string window = FindWindow(game, dir.file("exact.txt"));
        ASSERT_FALSE(window.empty()) << dir.read("out.txt") << dir.read("err.txt");
        const Values g = Geometry(window);
        EXPECT_EQ(g["WIDTH"], 300) << g.said;
        EXPECT_EQ(g["HEIGHT"], 500) << g.said;
        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0);
    }
}

// What the X server shows: the mean brightness (0 to 255) of a rectangle of the screen; -1 when it cannot be read.
double ScreenBrightness(long x, long y, long w, long h) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), int(x), int(y), unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    double sum = 0;
    if (image) {
        for (long j = 0; j < h; ++j)
            for (long i = 0; i < w; ++i) {
                const unsigned long p = XGetPixel(image, int(i), int(j));
                sum += double(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image ? sum / double(w * h) : -1;
}

// Whether a window manager runs: it is the one client that redirects what others ask of the root window.
bool ManagerRuns() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes root;
    const bool runs = XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
        (root.all_event_masks & SubstructureRedirectMask);
    XCloseDisplay(display);
    return runs;
}

// F11 and Alt+Enter fill the screen with the game and give the window back, and the picture is there all along:
// with a window manager, which makes the window fullscreen, and on a bare X server, where nothing would (there
// it once stayed black until the window was resized).
TEST_F(Desktop, FullscreenAndBackKeepThePicture) {
    const Values screen = Screen();
    const long sw = screen["WIDTH"], sh = screen["HEIGHT"];
    ASSERT_GT(sw, 0) << screen.said;
    for (const char* manager : {"", "openbox"}) {
        SCOPED_TRACE(*manager ? manager : "no window manager");
        std::unique_ptr<Process> wm;
        if (*manager) {
            if (!desktop::Have(manager)) {
                ADD_FAILURE() << manager << " is not installed (scripts/install-deps.sh installs it)";
                continue;
            }
            // The manager keeps its settings and caches in the test's folder, and is started again when it does
            // not take the screen: now and then openbox starts and never does.
            const Env wmEnv = {{"HOME", dir.path()},
                               {"XDG_CONFIG_HOME", dir.file("wm-config")},
                               {"XDG_CACHE_HOME", dir.file("wm-cache")},
                               {"XDG_DATA_HOME", dir.file("wm-data")}};
            bool runs = false;
            for (int attempt = 0; attempt < 3 && !runs; ++attempt) {
                if (wm) {
                    wm->Signal(SIGTERM);
                    wm->Wait();
                }
                wm.reset(new Process({manager}, wmEnv, dir.file("wm-out.txt"), dir.file("wm-err.txt")));
                runs = desktop::WaitFor(ManagerRuns, 20);
            }
            ASSERT_TRUE(runs) << dir.read("wm-err.txt");
        } else {
            ASSERT_FALSE(ManagerRuns()) << "the test's X server should start bare";
        }
        const std::string record = dir.file(std::string("fullscreen-") + manager + ".txt");
        Process game({PLUMTARN_EXE, "--window", "360x640", "--data-dir", dir.file("data"), "--record", record},
                     kWindowEnv, dir.file("out.txt"), dir.file("err.txt"), dir.path());
        const std::string window = FindWindow(game, record);
        ASSERT_FALSE(window.empty()) << dir.read("out.txt") << dir.read("err.txt");
        // The title screen's sky: light wherever the game draws.
        auto skyShows = [&](long x, long y, long w, long h) {
            double light = -1;
            const bool ok = desktop::WaitFor([&] { return (light = ScreenBrightness(x, y, w, h)) > 100; }, 10);
            EXPECT_TRUE(ok) << "brightness " << light << " in " << w << "x" << h << "+" << x << "+" << y;
            return ok;
        };
        auto sized = [&](long w, long h) {
            Values g;
            const bool ok = desktop::WaitFor(
                [&] {
                    g = Geometry(window);
                    return g["WIDTH"] == w && g["HEIGHT"] == h;
                },
                10);
            EXPECT_TRUE(ok) << "wanted " << w << "x" << h << ", " << g.said;
            return g;
        };
        const Values before = sized(360, 640);
        skyShows(before["X"] + 130, before["Y"] + 200, 100, 100);

        Xdo({"windowfocus", window});
        Xdo({"key", "--window", window, "F11"});
        sized(sw, sh);
        skyShows(sw / 2 - 50, sh / 4, 100, 100);

        Xdo({"windowfocus", window});
        Xdo({"key", "--window", window, "alt+Return"});
        const Values after = sized(360, 640);
        skyShows(after["X"] + 130, after["Y"] + 200, 100, 100);

        game.Signal(SIGTERM);
        EXPECT_EQ(game.Wait(), 0) << dir.read("err.txt");
        if (wm) {
            wm->Signal(SIGTERM);
            wm->Wait();
            desktop::WaitFor([] { return !ManagerRuns(); }, 10);
        }
    }
}

SDL_Surface* LoadRgba(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

TEST_F(Desktop, SessionRecordedInTheWindowReplaysHeadless) {
    const std::string record = dir.file("session.txt");
    const long lastFrame = 380;
    // The software renderer draws as the headless host does, so the pictures can be compared.
    Env env = kWindowEnv;
    env["SDL_RENDER_DRIVER"] = "software";
    Process game({PLUMTARN_EXE, "--level", "1", "--seed", "11", "--data-dir", dir.file("window-data"), "--record",
                  record, "--frames", std::to_string(lastFrame), "--screenshot", dir.file("window.png"), "--report",
                  dir.file("window.json")},
                 env, dir.file("out.txt"), dir.file("err.txt"), dir.path());
    const std::string window = FindWindow(game, record);
    ASSERT_FALSE(window.empty()) << dir.read("out.txt") << dir.read("err.txt");
    const Values g = Geometry(window);
    ASSERT_GT(g["WIDTH"], 0) << g.said;
    const double w = double(g["WIDTH"]), h = double(g["HEIGHT"]);
    // Design points (640 x 1136 shown whole, y up) to window pixels.
    const double scale = std::min(w / 640, h / 1136), left = (w - 640 * scale) / 2, bottom = (h - 1136 * scale) / 2;
    auto at = [&](double x, double y) {
        return std::vector<std::string>{"mousemove", "--window", window, std::to_string(long(left + x * scale)),
                                        std::to_string(long(h - bottom - y * scale))};
    };
    auto waitFrame = [&](long frame) {
        return desktop::WaitFor([&] { return !game.running() || FramesRecorded(record) >= frame; }, 60);
    };

    // The rules card's start button, then, once the birds have come to rest, a finger across six blue birds
    // (where the seed puts them; the window's frame times move them a little, so the chain may fall short).
    ASSERT_TRUE(waitFrame(20));
    auto start = at(320, 284);
    start.insert(start.end(), {"click", "1"});
    Xdo(start);
    ASSERT_TRUE(waitFrame(FramesRecorded(record) + 270));
    auto down = at(258, 526);
    down.insert(down.end(), {"mousedown", "1"});
    Xdo(down);
    for (const auto& p : {std::make_pair(285, 436), {195, 454}, {130, 381}, {45, 411}, {62, 321}})
        Xdo(at(p.first, p.second));
    Xdo({"mouseup", "1"});
    EXPECT_EQ(game.Wait(), 0) << dir.read("err.txt");

    const std::string session = dir.read("session.txt");
    EXPECT_NE(session.find("# options: --seed "), std::string::npos) << session.substr(0, 300);
    EXPECT_NE(session.find(" --window " + std::to_string(long(w)) + "x" + std::to_string(long(h))), std::string::npos);
    EXPECT_NE(session.find(" --level 1"), std::string::npos);
    for (const char* kind : {" down ", " move ", " up ", " dt ", " tilt "})
        EXPECT_NE(session.find(kind), std::string::npos) << kind;
    EXPECT_NE(session.find(std::to_string(lastFrame) + " quit"), std::string::npos);

    // The replay takes its seed, size and level from the recording.
    Result replay = Exec(dir,
                         {PLUMTARN_EXE, "--headless", "--script", record, "--data-dir", dir.file("replay-data"),
                          "--screenshot", dir.file("replay.png"), "--report", dir.file("replay.json")},
                         {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::string report = dir.read("window.json");
    EXPECT_NE(report.find("\"frames\":"), std::string::npos) << report;
    EXPECT_EQ(dir.read("replay.json"), report);

    // The same picture; the window's 24-bit surface rounds blended pixels a little differently from the
    // headless RGBA surface, by a few levels at most, so a board one step apart would show.
    SDL_Surface* a = LoadRgba(dir.file("window.png"));
    SDL_Surface* b = LoadRgba(dir.file("replay.png"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    const PixelDiff diff = ComparePixels(SurfacePixels(a), SurfacePixels(b), a->w, a->h, 6);
    EXPECT_EQ(diff.differing, 0) << "mean difference " << diff.worstMean();
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

// A bot playing in the window: the recording names the bot, its rounds and the seed they share, so the replay
// plays the same game to the same report.
TEST_F(Desktop, BotSessionRecordedInTheWindowReplaysHeadless) {
    const std::string record = dir.file("bot.txt");
    Process game({PLUMTARN_EXE, "--level", "1", "--bot", "greedy", "--data-dir", dir.file("window-data"), "--record",
                  record, "--frames", "500", "--report", dir.file("window.json")},
                 kWindowEnv, dir.file("out.txt"), dir.file("err.txt"), dir.path());
    EXPECT_EQ(game.Wait(), 0) << dir.read("err.txt");
    const std::string session = dir.read("bot.txt");
    EXPECT_NE(session.find(" --bot greedy --rounds 0"), std::string::npos) << session.substr(0, 300);
    Result replay = Exec(dir,
                         {PLUMTARN_EXE, "--headless", "--script", record, "--data-dir", dir.file("replay-data"),
                          "--report", dir.file("replay.json")},
                         {{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::string report = dir.read("window.json");
    EXPECT_NE(report.find("\"chains\":"), std::string::npos) << report;
    EXPECT_EQ(report.find("\"chains\":0,"), std::string::npos) << report; // the bot did play
    EXPECT_EQ(dir.read("replay.json"), report);
}

// A recording onto a full disk stops with one line saying so; the game plays on and its status tells.
TEST_F(Desktop, SessionRecordedOntoAFullDiskStopsAndSaysSo) {
    Process game({PLUMTARN_EXE, "--data-dir", dir.file("data"), "--record", "/dev/full", "--frames", "120"}, kWindowEnv,
                 dir.file("out.txt"), dir.file("err.txt"), dir.path());
    EXPECT_EQ(game.Wait(), 1);
    const std::string said = dir.read("err.txt");
    EXPECT_EQ(said, "plumtarn: the recording /dev/full stops here: cannot write it (No space left on device)\n");
    EXPECT_EQ(dir.read("out.txt"), "");
}

TEST_F(Desktop, WithoutASoundDeviceTheStartIsQuiet) {
    // A device name ALSA cannot open: the library reports it on stderr unless it is told otherwise.
    Env env = {
        {"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "plumtarn-no-such-device"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    const std::vector<std::string> argv = {PLUMTARN_EXE, "--level",       "1", "--frames", "5",
                                           "--data-dir", dir.file("data")};
    Result quiet = Exec(dir, argv, env, dir.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err.compare(0, 19, "plumtarn: no sound "), 0) << quiet.err;
    EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;

    env["PLUMTARN_DEBUG"] = "1";
    Result debug = Exec(dir, argv, env, dir.path());
    EXPECT_NE(debug.err.find("ALSA lib "), std::string::npos) << "the library's lines go to the debug log";
    EXPECT_NE(debug.err.find("plumtarn: no sound "), std::string::npos);
}

} // namespace
