// The desktop host: an SDL2 window, portrait and resizable, letterboxed by the director's show-all view. The
// first window fits the screen; F11 or Alt+Enter switches to desktop fullscreen and back (through the window
// manager, or by the window itself covering the screen where no manager would do it). The mouse is one
// finger; Escape/Backspace are the back key, F1 the menu key; the arrow keys tilt the device and S shakes it;
// minimising or losing focus sends the application to the background; F12 saves a screenshot. Sound plays
// through SDL_mixer; when no audio device can be opened the calls are only recorded. Links open in the
// desktop's browser. With --record, every input the game gets is written down as a headless script, together
// with each frame's measured time, so that the session replays exactly.
#include "engine/backend/sdl/WindowHost.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/System.h"
#include "engine/Touch.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace eng {

namespace {

// The name the host's messages begin with: the application's short name.
const char* self() { return Application::identity().folder.c_str(); }

// Whether the window manager makes a window fullscreen when asked: a manager runs (it redirects what clients ask
// of the root window) and it lists the fullscreen state among those it supports. Other video drivers than X11
// always have a compositor that does. Without one the request goes nowhere: SDL takes the window for as large as
// the screen while it keeps its size, and the picture lands outside it, a black window.
bool managerMakesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* display = info.info.x11.display;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes) || !(attributes.all_event_masks & SubstructureRedirectMask))
        return false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullscreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &left, &data) ==
            Success &&
        data) {
        // Atoms of format 32 come as longs.
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}

class WindowHost : public Host {
public:
    WindowHost(const HostOptions& options, SDL_Window* window, SDL_Renderer* renderer)
        : m_options(options), m_window(window), m_sdlRenderer(renderer), m_renderer(renderer) {}

    ~WindowHost() override {
        setMessageBoxHandler(nullptr);
        setLinkHandler(nullptr);
        if (m_record) std::fclose(m_record);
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
        setLinkHandler([](const std::string& url) { launchBrowser(url); });
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
        if (!m_options.record.empty() && !startRecording(w, h)) return 1;
        std::string audioError;
        m_mixer = MixerAudioBackend::open(audioError);
        if (m_mixer) AudioEngine::getInstance()->setBackend(m_mixer);
        else std::fprintf(stderr, "%s: no sound (%s)\n", self(), audioError.c_str());
        View::getInstance()->setFrameSize(float(w), float(h));
        Director* d = Director::getInstance();
        d->setRenderer(&m_renderer);
        // A launch that fails has shown why in a message box; the window closes.
        if (!app.applicationDidFinishLaunching()) return 1;

        const double freq = double(SDL_GetPerformanceFrequency());
        auto clock = [freq] { return double(SDL_GetPerformanceCounter()) / freq; };
        FramePacer pacer;
        while (!m_quit && !d->isEnded() && (m_options.frames < 0 || m_frames < m_options.frames)) {
            // With vsync on a screen faster than 60 Hz, or with no vsync at all, frames come sooner than the game
            // is owed them: sleep until it is.
            const double wait = pacer.secondsUntilOwed(clock());
            if (wait > 0) {
                SDL_Delay(Uint32(std::ceil(wait * 1000)));
                continue;
            }
            pumpEvents();
            reportTilt();
            beforeFrame();
            const double dt = pacer.frameTime(clock());
            record("dt", 0, 0, dt);
            // Written out frame by frame: a session that ends in a crash is still on disk.
            if (m_record && std::fflush(m_record) != 0) stopRecording();
            d->mainLoop(dt);
            if (m_screenshotRequested) {
                m_screenshotRequested = false;
                saveScreenshot(screenshotName());
            }
            ++m_frames;
            if (m_options.frames >= 0 && m_frames == m_options.frames && !m_options.screenshot.empty())
                saveScreenshot(m_options.screenshot);
            m_renderer.present();
        }
        // The replay stops after the same frame.
        ScriptEvent quit;
        quit.frame = m_frames;
        quit.kind = "quit";
        write(quit);
        if (m_record && std::fflush(m_record) != 0) stopRecording();
        // A recording cut short is no replay of the session: the run says so in its status too.
        return m_recordFailed ? 1 : 0;
    }

private:
    // The application's short name and the moment: "game-20250101-120000.png".
    static std::string screenshotName() {
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S.png", std::localtime(&t));
        return Application::identity().folder + stamp;
    }

    void saveScreenshot(const std::string& path) {
        if (m_renderer.saveScreenshot(path.c_str())) std::printf("%s: screenshot saved to %s\n", self(), path.c_str());
        else std::fprintf(stderr, "%s: cannot save the screenshot %s\n", self(), path.c_str());
    }

    Vec2 toDesign(int x, int y) {
        // Mouse coordinates are in window units; the renderer may have more pixels (high-DPI screens).
        int ww = 1, wh = 1, rw = 1, rh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetRendererOutputSize(m_sdlRenderer, &rw, &rh);
        return windowToDesign(float(x), float(y), ww, wh, rw, rh);
    }

    // The session's script: a header with the seed and the settings, then every input of frame N as the
    // headless host reads it before frame N runs, and each frame's measured time.
    bool startRecording(int w, int h) {
        m_record = std::fopen(m_options.record.c_str(), "w");
        if (!m_record) {
            std::fprintf(stderr, "%s: cannot write the recording %s\n", self(), m_options.record.c_str());
            return false;
        }
        HostOptions session = m_options;
        if (!session.seedSet) {
            // Every seeding of the session takes the same seed, so the replay can take it too.
            session.seedSet = true;
            session.seed = static_cast<unsigned>(std::time(nullptr));
            setFixedRandomSeed(true, session.seed);
        }
        session.width = w;
        session.height = h;
        if (session.lang.empty()) session.lang = Application::getLanguageCode();
        if (std::fprintf(m_record, "# A %s session recorded in a window. Replay: %s --headless --script FILE\n%s\n",
                         Application::identity().name.c_str(), self(), scriptOptionsLine(session).c_str()) < 0)
            stopRecording();
        return true;
    }

    void write(const ScriptEvent& e) {
        if (m_record && std::fprintf(m_record, "%s\n", formatScriptEvent(e).c_str()) < 0) stopRecording();
    }

    // A write that fails (a full disk) ends the recording there, said once; the game plays on.
    void stopRecording() {
        const int error = errno;
        std::fclose(m_record);
        m_record = nullptr;
        m_recordFailed = true;
        std::fprintf(stderr, "%s: the recording %s stops here: cannot write it (%s)\n", self(),
                     m_options.record.c_str(), std::strerror(error));
    }

    // An input of the frame about to run.
    void record(const char* kind, double x = 0, double y = 0, double seconds = 0, const char* text = "") {
        if (!m_record) return;
        ScriptEvent e;
        e.frame = m_frames + 1;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.seconds = seconds;
        e.text = text;
        write(e);
    }

    // One finger, as the headless host gives it: a new touch first ends one still down.
    void touchDown(const Vec2& p) {
        if (m_touch) touchUp(m_touch->getLocation());
        record("down", p.x, p.y);
        m_touch.reset(new Touch(0, p));
        Director::getInstance()->getTouchDispatcher()->touchBegan(m_touch.get());
    }

    void touchMove(const Vec2& p) {
        if (!m_touch) return;
        record("move", p.x, p.y);
        m_touch->moveTo(p);
        Director::getInstance()->getTouchDispatcher()->touchMoved(m_touch.get());
    }

    void touchUp(const Vec2& p) {
        if (!m_touch) return;
        record("up", p.x, p.y);
        m_touch->moveTo(p);
        Director::getInstance()->getTouchDispatcher()->touchEnded(m_touch.get());
        m_touch.reset();
    }

    void toggleFullscreen() {
        if (m_coveringScreen) {
            // Back to the window it was.
            m_coveringScreen = false;
            SDL_SetWindowBordered(m_window, SDL_TRUE);
            SDL_SetWindowSize(m_window, m_windowed.w, m_windowed.h);
            SDL_SetWindowPosition(m_window, m_windowed.x, m_windowed.y);
            return;
        }
        const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (full || managerMakesFullscreen(m_window)) {
            if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
                debugLog("WindowHost: cannot switch fullscreen: %s", SDL_GetError());
            return;
        }
        // No manager to ask: the window covers its screen itself, and the size events follow as for any resize.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &screen) != 0) {
            debugLog("WindowHost: cannot switch fullscreen: %s", SDL_GetError());
            return;
        }
        SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
        SDL_GetWindowSize(m_window, &m_windowed.w, &m_windowed.h);
        m_coveringScreen = true;
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, screen.x, screen.y);
        SDL_SetWindowSize(m_window, screen.w, screen.h);
    }

    void frameSizeChanged() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
        if (w > 0 && h > 0) View::getInstance()->setFrameSize(float(w), float(h));
    }

    void pumpEvents() {
        Director* d = Director::getInstance();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: m_quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) touchDown(toDesign(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION: touchMove(toDesign(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) touchUp(toDesign(e.button.x, e.button.y));
                break;
            case SDL_KEYDOWN: {
                if (e.key.repeat) break;
                const SDL_Keycode key = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                    toggleFullscreen();
                } else if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE) {
                    record("key", 0, 0, 0, "back");
                    d->getKeypadDispatcher()->dispatchBack();
                } else if (key == SDLK_F1) {
                    record("key", 0, 0, 0, "menu");
                    d->getKeypadDispatcher()->dispatchMenu();
                } else if (key == SDLK_F12) {
                    m_screenshotRequested = true;
                } else if (key == SDLK_s) {
                    m_shakeFrames = 16;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: frameSizeChanged(); break;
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
        record(enter ? "background" : "foreground");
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
        if (!m_tiltRecorded || a.x != m_recordedTilt.x || a.y != m_recordedTilt.y) {
            m_tiltRecorded = true;
            m_recordedTilt = a;
            record("tilt", a.x, a.y);
        }
        Director::getInstance()->getAccelerometer()->dispatch(a);
    }

    HostOptions m_options;
    MixerAudioBackend* m_mixer = nullptr; // owned by the audio engine once installed
    SDL_Window* m_window;
    SDL_Renderer* m_sdlRenderer;
    SdlRenderer m_renderer;
    Application* m_app = nullptr;
    std::unique_ptr<Touch> m_touch;
    bool m_quit = false;
    bool m_inBackground = false;
    bool m_screenshotRequested = false;
    bool m_coveringScreen = false; // fullscreen without a window manager: the windowed place and size
    SDL_Rect m_windowed = {0, 0, 0, 0};
    int m_shakeFrames = 0;
    long m_frames = 0;
    std::FILE* m_record = nullptr;
    bool m_recordFailed = false;
    bool m_tiltRecorded = false;
    Acceleration m_recordedTilt;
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
    // With an X display and no driver asked for, the X driver first: SDL's own search has been seen to pass
    // over a working X display on a busy machine and settle on a driver that shows nothing.
    bool opened = false;
    if (set("DISPLAY") && !set("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        opened = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!opened && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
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
    // The first window keeps the shape of the design and takes at most nine tenths of the screen's usable area
    // (what panels and docks leave), centred on it; --window gives the size exactly.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = options.width, h = options.height;
    SDL_Rect usable;
    if (!options.sizeSet && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        fitWindowSize(usable.w, usable.h, options.width, options.height, 0.9, w, h);
        x = usable.x + (usable.w - w) / 2;
        y = usable.y + (usable.h - h) / 2;
    }
    SDL_Window* window = SDL_CreateWindow(Application::identity().name.c_str(), x, y, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<Host>(new WindowHost(options, window, renderer));
}

} // namespace eng
