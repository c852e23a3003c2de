// The desktop host: an SDL2 window, portrait and resizable, letterboxed by the director's show-all view.
// The mouse is one finger; Escape/Backspace are the back key, F1 the menu key; the arrow keys tilt the device
// and S shakes it; minimising or losing focus sends the application to the background; F12 saves a screenshot.
// Sound plays through SDL_mixer; when no audio device can be opened the calls are only recorded.
#include "engine/backend/sdl/WindowHost.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace eng {

namespace {

class WindowHost : public Host {
public:
    WindowHost(const HostOptions& options, SDL_Window* window, SDL_Renderer* renderer, bool vsync)
        : m_options(options), m_window(window), m_sdlRenderer(renderer), m_vsync(vsync), m_renderer(renderer) {}

    ~WindowHost() override {
        setMessageBoxHandler(nullptr);
        // Close the audio device with the window; later calls (if any) are recorded.
        if (m_mixer && AudioEngine::getInstance()->getBackend() == m_mixer)
            AudioEngine::getInstance()->setBackend(new RecordingAudioBackend());
        if (Director::exists()) Director::getInstance()->setRenderer(nullptr);
        SDL_DestroyRenderer(m_sdlRenderer);
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    int run(Application& app) override {
        m_app = &app;
        setMessageBoxHandler([this](const std::string& message, const std::string& title) {
            std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), message.c_str());
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), m_window);
        });
        std::string audioError;
        m_mixer = MixerAudioBackend::open(audioError);
        if (m_mixer) AudioEngine::getInstance()->setBackend(m_mixer);
        else std::fprintf(stderr, "plumtarn: no sound (%s)\n", audioError.c_str());
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
        View::getInstance()->setFrameSize(float(w), float(h));
        Director* d = Director::getInstance();
        d->setRenderer(&m_renderer);
        app.applicationDidFinishLaunching();

        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        long frames = 0;
        while (!m_quit && !d->isEnded() && (m_options.frames < 0 || frames < m_options.frames)) {
            pumpEvents();
            reportTilt();
            Uint64 now = SDL_GetPerformanceCounter();
            double dt = double(now - last) / freq;
            last = now;
            d->mainLoop(dt);
            if (m_screenshotRequested) {
                m_screenshotRequested = false;
                saveScreenshot(screenshotName());
            }
            ++frames;
            if (m_options.frames >= 0 && frames == m_options.frames && !m_options.screenshot.empty())
                saveScreenshot(m_options.screenshot);
            m_renderer.present();
            if (!m_vsync) pace(last, freq);
        }
        return 0;
    }

private:
    static std::string screenshotName() {
        char name[64];
        std::time_t t = std::time(nullptr);
        std::strftime(name, sizeof name, "plumtarn-%Y%m%d-%H%M%S.png", std::localtime(&t));
        return name;
    }

    void saveScreenshot(const std::string& path) {
        if (m_renderer.saveScreenshot(path.c_str())) std::printf("plumtarn: screenshot saved to %s\n", path.c_str());
        else std::fprintf(stderr, "plumtarn: cannot save the screenshot %s\n", path.c_str());
    }

    // Without vsync, sleep to about 60 frames a second.
    void pace(Uint64 frameStart, double freq) {
        double spent = double(SDL_GetPerformanceCounter() - frameStart) / freq;
        double wait = 1.0 / 60 - spent;
        if (wait > 0.001) SDL_Delay(Uint32(wait * 1000));
    }

    Vec2 toDesign(int x, int y) {
        // Mouse coordinates are in window units; the renderer may have more pixels (high-DPI screens).
        int ww = 1, wh = 1, rw = 1, rh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetRendererOutputSize(m_sdlRenderer, &rw, &rh);
        return View::getInstance()->pixelToDesign(Vec2(float(x) * rw / ww, float(y) * rh / wh));
    }

    void pumpEvents() {
        Director* d = Director::getInstance();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: m_quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    m_touch.reset(new Touch(0, toDesign(e.button.x, e.button.y)));
                    d->getTouchDispatcher()->touchBegan(m_touch.get());
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_touch) {
                    m_touch->moveTo(toDesign(e.motion.x, e.motion.y));
                    d->getTouchDispatcher()->touchMoved(m_touch.get());
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (m_touch && e.button.button == SDL_BUTTON_LEFT) {
                    m_touch->moveTo(toDesign(e.button.x, e.button.y));
                    d->getTouchDispatcher()->touchEnded(m_touch.get());
                    m_touch.reset();
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE: d->getKeypadDispatcher()->dispatchBack(); break;
                case SDLK_F1: d->getKeypadDispatcher()->dispatchMenu(); break;
                case SDLK_F12: m_screenshotRequested = true; break;
                case SDLK_s: m_shakeFrames = 16; break;
                default: break;
                }
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
                    View::getInstance()->setFrameSize(float(w), float(h));
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST: background(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED: background(false); break;
                default: break;
                }
                break;
            default: break;
            }
        }
    }

    void background(bool enter) {
        if (enter == m_inBackground) return;
        m_inBackground = enter;
        if (enter) m_app->applicationDidEnterBackground();
        else m_app->applicationWillEnterForeground();
    }

    // The arrow keys hold the device tilted (x of -0.5 or 0.5); S swings it left and right a few times, fast
    // enough to count as a shake. A reading goes out every frame.
    void reportTilt() {
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        Acceleration a;
        if (keys[SDL_SCANCODE_LEFT]) a.x = -0.5;
        else if (keys[SDL_SCANCODE_RIGHT]) a.x = 0.5;
        if (m_shakeFrames > 0) {
            a.x = (m_shakeFrames / 2) % 2 ? -0.9 : 0.9;
            --m_shakeFrames;
        }
        a.z = -1; // lying flat, face up
        a.timestamp = SDL_GetTicks() / 1000.0;
        Director::getInstance()->getAccelerometer()->dispatch(a);
    }

    HostOptions m_options;
    MixerAudioBackend* m_mixer = nullptr; // owned by the audio engine once installed
    SDL_Window* m_window;
    SDL_Renderer* m_sdlRenderer;
    bool m_vsync;
    SdlRenderer m_renderer;
    Application* m_app = nullptr;
    std::unique_ptr<Touch> m_touch;
    bool m_quit = false;
    bool m_inBackground = false;
    bool m_screenshotRequested = false;
    int m_shakeFrames = 0;
};

} // namespace

std::unique_ptr<Host> createWindowHost(const HostOptions& options, std::string& error) {
    installSdlCodecs();
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that show nothing; for a player that is no display at all.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !set("SDL_VIDEODRIVER")) {
        error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow(Application::identity().name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    bool vsync = true;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        vsync = false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<Host>(new WindowHost(options, window, renderer, vsync));
}

} // namespace eng
