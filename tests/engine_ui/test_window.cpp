// The window smoke test: opens the real SDL window (under a virtual X server when run by CTest through
// tests/support/xvfb.sh), draws a few frames of a scene with a colour layer, a sprite and labels, reads the
// window's pixels back and checks them, letterboxing included; then resizes the window, switches fullscreen on
// and off, and checks where clicks land. Skips when there is no display.
#include "UiTestSupport.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/WindowHost.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <dlfcn.h>

using namespace eng;

namespace {

class SmokeApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        View* view = View::getInstance();
        Director* d = Director::getInstance();
        d->setView(view);
        view->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
        d->setAnimationInterval(1.0 / 60);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(200, 30, 40, 255)));
        // A green square of 100 × 100 design points at (320, 900).
        Sprite* square =
            Sprite::createWithTexture(Texture2D::createWithImage(Image(100, 100, Color4B(20, 220, 60, 255))));
        square->setPosition(320, 900);
        scene->addChild(square);
        LabelTTF* label = LabelTTF::create("Plumtarn", "none.fnt", 48);
        label->setPosition(320, 300);
        scene->addChild(label);
        d->runWithScene(scene);
        videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        mixerInstalled = dynamic_cast<MixerAudioBackend*>(AudioEngine::getInstance()->getBackend()) != nullptr;
        effectId = AudioEngine::getInstance()->playEffect("missing.mp3");
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    std::string videoDriver;
    bool mixerInstalled = false;
    unsigned effectId = 99;
};

TEST(Window, OpensDrawsAndReadsItsPixelsBack) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run through tests/support/xvfb.sh)";
    unsetenv("SDL_VIDEODRIVER"); // the real X11 driver, not the dummy one of the other tests
    // Keep the GL and D-Bus client libraries SDL loads mapped after it lets them go, so that the leak checker
    // of the sanitizer build can name the memory they keep (lsan_window.supp) instead of an unknown module.
    for (const char* lib :
         {"libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libdbus-1.so.3"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

    TempDir dir;
    HostOptions options;
    options.width = 320;
    options.height = 600; // taller than the 640 × 1136 design at half scale: bands above and below
    options.sizeSet = true;
    options.frames = 5;
    options.screenshot = dir.file("shot.png");
    std::string error;
    std::unique_ptr<Host> host = createWindowHost(options, error);
    ASSERT_NE(host, nullptr) << error;
    SmokeApp app;
    EXPECT_EQ(host->run(app), 0);
    host.reset();
    Director::destroyInstance();
    View::destroyInstance();
    AudioEngine::destroyInstance();
    AutoreleasePool::drain();
    TextureCache::destroyInstance();
    LabelTTF::purgeFontCache();
    SDL_Quit();

    EXPECT_EQ(app.videoDriver, "x11");
    // SDL_AUDIODRIVER=dummy opens; the window plays through SDL_mixer, and a missing file plays nothing.
    EXPECT_TRUE(app.mixerInstalled);
    EXPECT_EQ(app.effectId, 0u);

    SDL_Surface* loaded = IMG_Load(options.screenshot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 600);
    auto px = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    auto near = [](const Color4B& c, int r, int g, int b) {
        return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
    };
    // Scale 0.5: the design area is 320 × 568, centred, with 16-pixel black bands.
    EXPECT_TRUE(near(px(160, 5), 0, 0, 0));
    EXPECT_TRUE(near(px(160, 595), 0, 0, 0));
    EXPECT_TRUE(near(px(160, 100), 200, 30, 40));
    EXPECT_TRUE(near(px(10, 400), 200, 30, 40));
    // The square: design (320, 900) is pixel (160, 600 - 16 - 450).
    EXPECT_TRUE(near(px(160, 134), 20, 220, 60));
    EXPECT_TRUE(near(px(160 + 20, 134 + 20), 20, 220, 60));
    EXPECT_TRUE(near(px(160 + 30, 134), 200, 30, 40));
    // The label drew white text around design (320, 300): pixel row 600 - 16 - 150.
    int white = 0;
    for (int y = 424; y < 444; ++y)
        for (int x = 100; x < 220; ++x) white += px(x, y).r > 230 && px(x, y).g > 230;
    EXPECT_GT(white, 20);
    SDL_FreeSurface(shot);
}

// Touches in design points, and a script of window changes run one step at a time from the layer's update.
class ResizeLayer : public Layer {
public:
    std::vector<Vec2> touches;
    std::vector<std::string> failures;
    Vec2 expected[2];
    bool wentFullscreen = false, cameBack = false;

    bool ccTouchBegan(Touch* t) override {
        touches.push_back(t->getLocation());
        return true;
    }
    void update(float) override {
        SDL_Window* window = TheWindow();
        if (!window) return;
        const Size& frame = View::getInstance()->getFrameSize();
        // Fullscreen: the game draws on the whole screen, whether a window manager made the window fullscreen
        // or (without one) the window covers the screen itself.
        SDL_Rect screen{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen);
        const bool full = frame.width == float(screen.w) && frame.height == float(screen.h);
        ++m_waited;
        switch (m_state) {
        case 0: // a square window: bands left and right
            SDL_SetWindowSize(window, 400, 400);
            next();
            break;
        case 1:
            if (frame.width != 400 || frame.height != 400) return waitOr("the frame never became 400 x 400");
            // Scale 400 / 1136; the design area is 225.35 pixels wide, 87.32 from the left edge.
            expected[0] = Vec2(320, 568);
            press(200, 200);
            expected[1] = Vec2((122 - 87.3239f) / (400.0f / 1136), (400 - 48) / (400.0f / 1136));
            press(122, 48);
            next();
            break;
        case 2:
            key(SDLK_F11, KMOD_NONE);
            next();
            break;
        case 3:
            if (!full) return waitOr("F11 did not switch to fullscreen");
            wentFullscreen = true;
            key(SDLK_RETURN, KMOD_LALT);
            next();
            break;
        case 4:
            if (full || frame.width != 400 || frame.height != 400)
                return waitOr("Alt+Enter did not bring the 400 x 400 window back");
            cameBack = true;
            Director::getInstance()->end();
            next();
            break;
        default: break;
        }
    }

private:
    static SDL_Window* TheWindow() {
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
        return nullptr;
    }
    void next() {
        ++m_state;
        m_waited = 0;
    }
    void waitOr(const char* failure) {
        if (m_waited < 120) return;
        failures.push_back(failure);
        Director::getInstance()->end();
    }
    static void press(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }
    static void key(SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    int m_state = 0;
    int m_waited = 0;
};

class ResizeApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        View* view = View::getInstance();
        Director* d = Director::getInstance();
        d->setView(view);
        view->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
        d->setAnimationInterval(1.0 / 60);
        Scene* scene = Scene::create();
        layer = new ResizeLayer(); // held by the test past the end of the scene
        layer->init();
        layer->setTouchEnabled(true);
        layer->scheduleUpdate();
        scene->addChild(layer);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    ResizeLayer* layer = nullptr;
};

TEST(Window, ResizingAndFullscreenKeepTheLetterboxAndTheTouchMapping) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run through tests/support/xvfb.sh)";
    unsetenv("SDL_VIDEODRIVER");
    HostOptions options;
    options.width = 320;
    options.height = 568;
    options.sizeSet = true;
    options.frames = 600; // a bound: the layer ends the run when it is done
    std::string error;
    std::unique_ptr<Host> host = createWindowHost(options, error);
    ASSERT_NE(host, nullptr) << error;
    ResizeApp app;
    EXPECT_EQ(host->run(app), 0);
    ResizeLayer* layer = app.layer;
    host.reset();
    Director::destroyInstance();
    View::destroyInstance();
    AudioEngine::destroyInstance();
    AutoreleasePool::drain();
    SDL_Quit();

    EXPECT_EQ(layer->failures, std::vector<std::string>{});
    ASSERT_EQ(layer->touches.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(layer->touches[i].x, layer->expected[i].x, 0.5f) << i;
        EXPECT_NEAR(layer->touches[i].y, layer->expected[i].y, 0.5f) << i;
    }
    EXPECT_TRUE(layer->wentFullscreen);
    EXPECT_TRUE(layer->cameBack);
    layer->release();
}

TEST(Window, NoDisplayIsReportedNotFatal) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    HostOptions options;
    EXPECT_EQ(createWindowHost(options, error), nullptr);
    EXPECT_FALSE(error.empty());
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
