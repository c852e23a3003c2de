// The Java host's frames against the headless renderer's. The test host (java/.../GlesHost.java, run by the
// GlesHost.PlaysTheGameOnMesa fixture) played the game under a real JVM on its renderer thread, drawing with
// OpenGL ES on Mesa's software driver, and wrote down what it did. These tests play the same game headless,
// frame for frame, and compare what both drew, where the touches led and what was played.
#include "app/GameApp.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "screens/GameScene.h"
#include "screens/InitWorld.h"
#include "tests/support/GameWorld.h"
#include "tests/support/PixelDiff.h"
#include "tests/support/TempDir.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const std::string kOut = PLUMTARN_GLES_HOST_OUT;

struct Shot {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> gl, headless;
};

// The Java host's run and the same run headless.
struct Runs {
    std::string error; // why there is nothing to compare
    std::vector<Shot> shots;
    std::string glGameLayer, headlessGameLayer; // "1" when the running scene held the game layer
    std::string glSound, headlessSound;         // the sound calls, one a line
    std::vector<std::string> soundFiles;        // what the Java host was given, "name size"
    std::vector<std::string> archiveFiles;      // the same names with the sizes of the files the game has

    const Shot* shot(const std::string& name) const {
        for (const Shot& s : shots)
            if (s.name == name) return &s;
        return nullptr;
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Plays the Java host's plan headless. Events of frame N come before it is drawn, shots and checks after.
void PlayHeadless(const std::vector<std::string>& plan, Runs& runs) {
    struct Step {
        long frame = 0;
        std::string kind;
        std::vector<std::string> args;
    };
    std::vector<Step> steps;
    int width = 0, height = 0;
    unsigned seed = 0;
    long last = 0;
    for (const std::string& line : plan) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "size") words >> width >> height;
        else if (first == "seed") words >> seed;
        else if (first == "drawn") continue;
        else {
            Step s;
            s.frame = std::stol(first);
            words >> s.kind;
            for (std::string w; words >> w;) s.args.push_back(w);
            if (s.kind == "end") last = s.frame;
            steps.push_back(s);
        }
    }
    if (width <= 0 || height <= 0 || last <= 0) {
        runs.error = "the plan has no size or no end";
        return;
    }

    TempDir writable;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setArchiveDirectory(Folder(PLUMTARN_RESOURCES_ZIP));
    files->setWritablePath(writable.path() + "/");
    eng::Application::setLanguageCode("en");
    eng::setFixedRandomSeed(true, seed);
    GameApp::SetFirstScene(&InitWorld::scene);
    eng::HostOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    eng::HeadlessHost host(options);
    std::unique_ptr<eng::SdlRenderer> resized;
    {
        GameApp app;
        if (!host.launch(app)) {
            runs.error = host.error();
            return;
        }
        eng::Director* director = eng::Director::getInstance();
        eng::SdlRenderer* renderer = host.renderer();
        for (long frame = 1; frame <= last; ++frame) {
            for (const Step& s : steps) {
                if (s.frame != frame) continue;
                if (s.kind == "down" || s.kind == "up") {
                    // In surface pixels, as the Java host sends them.
                    const eng::Vec2 p = eng::View::getInstance()->pixelToDesign(
                        eng::Vec2(std::stof(s.args.at(0)), std::stof(s.args.at(1))));
                    if (s.kind == "down") host.touchDown(p.x, p.y);
                    else host.touchUp(p.x, p.y);
                } else if (s.kind == "lose")
                    eng::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
                else if (s.kind == "resize") {
                    const int w = std::stoi(s.args[0]), h = std::stoi(s.args[1]);
                    resized.reset(eng::SdlRenderer::createOffscreen(w, h));
                    renderer = resized.get();
                    eng::View::getInstance()->setFrameSize(float(w), float(h));
                    director->setRenderer(renderer);
                }
            }
            host.frame();
            for (const Step& s : steps) {
                if (s.frame != frame) continue;
                if (s.kind == "shot") {
                    Shot shot;
                    shot.name = s.args.at(0);
                    shot.width = std::stoi(s.args.at(1));
                    shot.height = std::stoi(s.args.at(2));
                    shot.gl.resize(size_t(shot.width) * size_t(shot.height) * 4);
                    std::ifstream in(kOut + "/" + shot.name + ".rgba", std::ios::binary);
                    in.read(reinterpret_cast<char*>(shot.gl.data()), std::streamsize(shot.gl.size()));
                    if (!in) shot.gl.clear();
                    // A headless host draws only the frames someone looks at: this one is looked at.
                    director->drawScene();
                    shot.headless = SurfacePixels(renderer->surface());
                    runs.shots.push_back(std::move(shot));
                } else if (s.kind == "check" && s.args.size() == 2 && s.args[0] == "gameLayer") {
                    runs.glGameLayer = s.args[1];
                    eng::Scene* scene = director->getRunningScene();
                    runs.headlessGameLayer = scene && scene->getChildByTag(GameScene::kTag) ? "1" : "0";
                }
            }
        }
        for (const std::string& call : host.audio()->calls()) runs.headlessSound += call + "\n";
        for (const std::string& delivered : runs.soundFiles) {
            const std::string name = delivered.substr(0, delivered.rfind(' '));
            runs.archiveFiles.push_back(name + " " + std::to_string(files->getContents(name).size()));
        }
        director->setRenderer(nullptr);
        eng::Director::destroyInstance();
    }
    resized.reset();
}

const Runs& TheRuns() {
    static Runs runs = [] {
        Runs r;
        const std::vector<std::string> plan = Lines(TempDir::ReadFile(kOut + "/plan.txt"));
        if (plan.empty()) {
            r.error = "no plan in " + kOut + ": run the GlesHost.PlaysTheGameOnMesa test first";
            return r;
        }
        for (const std::string& call : Lines(TempDir::ReadFile(kOut + "/sound.txt"))) r.glSound += call + "\n";
        r.soundFiles = Lines(TempDir::ReadFile(kOut + "/sound-files.txt"));
        PlayHeadless(plan, r);
        ReleaseGameWorld();
        return r;
    }();
    return runs;
}

// Both pictures as PNG next to the Java host's output, for a person to look at.
void SavePictures(const Shot& shot) {
    for (auto* side : {&shot.gl, &shot.headless}) {
        std::vector<uint8_t> pixels = *side;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), shot.width, shot.height, 32, shot.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        if (!s) continue;
        IMG_SavePNG(s, (kOut + "/" + shot.name + (side == &shot.gl ? "-gl.png" : "-headless.png")).c_str());
        SDL_FreeSurface(s);
    }
}

// The frame the Java host drew is the headless frame, but for the edges and filtered texels two rasterisers
// round apart.
void ExpectSameFrame(const std::string& name) {
    const Runs& runs = TheRuns();
    ASSERT_EQ(runs.error, "");
    const Shot* shot = runs.shot(name);
    ASSERT_NE(shot, nullptr) << "the Java host took no shot " << name;
    ASSERT_FALSE(shot->gl.empty()) << "cannot read " << name << ".rgba";
    PixelDiff d = ComparePixels(shot->gl, shot->headless, shot->width, shot->height);
    EXPECT_LE(d.worstMean(), 3.5) << name << ": mean differences " << d.mean[0] << " " << d.mean[1] << " " << d.mean[2]
                                  << " " << d.mean[3];
    EXPECT_LE(d.differing, 0.025) << name;
    if (::testing::Test::HasFailure()) SavePictures(*shot);
}

TEST(GlesHost, DrawsTheTitleAsTheHeadlessRendererDoes) { ExpectSameFrame("title"); }

TEST(GlesHost, TouchesThroughTheNativeEntryPointsStartTheLevel) {
    const Runs& runs = TheRuns();
    ASSERT_EQ(runs.error, "");
    EXPECT_EQ(runs.glGameLayer, "1") << "the running scene holds the game layer after the title's play button";
    EXPECT_EQ(runs.headlessGameLayer, runs.glGameLayer);
    ExpectSameFrame("rules");
    ExpectSameFrame("play");
}

TEST(GlesHost, ASecondNativeInitKeepsDrawingRight) { ExpectSameFrame("restored"); }

TEST(GlesHost, AWiderSurfaceMovesTheViewport) {
    ExpectSameFrame("wide");
    const Shot* shot = TheRuns().shot("wide");
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width, 400);
    // The design area keeps its size: the surface's extra width is a black border either side.
    const uint8_t* left = &shot->gl[size_t(shot->height / 2) * size_t(shot->width) * 4];
    EXPECT_EQ(left[0] + left[1] + left[2], 0);
}

TEST(GlesHost, SoundReachesTheHostInOrderWithEachFileOnce) {
    const Runs& runs = TheRuns();
    ASSERT_EQ(runs.error, "");
    EXPECT_NE(runs.glSound.find("playBackgroundMusic Data/main_music.mp3 1"), std::string::npos) << runs.glSound;
    EXPECT_EQ(runs.glSound, runs.headlessSound);
    EXPECT_FALSE(runs.soundFiles.empty());
    EXPECT_EQ(runs.soundFiles, runs.archiveFiles) << "each file's bytes went over whole";
    std::vector<std::string> names = runs.soundFiles;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "and only once (nothing is unloaded)";
}

} // namespace
