#include "engine/backend/web/WebHost.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/System.h"
#include "engine/Touch.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/stb/StbCodecs.h"
#include "engine/backend/web/WebAudio.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The page's side (web_host.js).
// clang-format off
EM_JS(void, web_host_persist, (), { Module.webHost.persist(); });
EM_JS(void, web_host_message, (const char* title, const char* text), {
    Module.webHost.message(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, web_host_open_link, (const char* url), { Module.webHost.openLink(UTF8ToString(url)); });
EM_JS(void, web_host_screenshot, (const char* name), { Module.webHost.screenshot(UTF8ToString(name)); });
EM_JS(void, web_host_ended, (), { Module.webHost.ended(); });
// clang-format on

namespace eng {

namespace {

const char kCanvas[] = "#canvas";
const double kGravity = 9.80665; // m/s² in one g, the unit of the engine's readings

class WebHost;
WebHost* g_host = nullptr;        // the page's one host, for the page's sensor readings
std::vector<double> g_frameTimes; // milliseconds each of the latest frames took

class WebHost : public Host {
public:
    WebHost(const HostOptions& options, bool steadyFrames, AfterFrameHook afterFrame)
        : m_options(options), m_steady(steadyFrames), m_afterFrame(std::move(afterFrame)) {}

    int run(Application& app) override {
        m_app = &app;
        if (!m_options.script.empty() && !readScript()) {
            std::fprintf(stderr, "%s\n", m_error.c_str());
            return 1;
        }
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        // The page made the context already with these attributes (web_host.js); asking again gives that one.
        attrs.alpha = false;
        attrs.depth = false;
        attrs.stencil = false;
        attrs.antialias = false;
        attrs.majorVersion = 1;
        // The renderer needs none of WebGL's extensions; turning them all on took 0.1 s.
        attrs.enableExtensionsByDefault = false;
        m_context = emscripten_webgl_create_context(kCanvas, &attrs);
        if (m_context <= 0 || emscripten_webgl_make_context_current(m_context) != EMSCRIPTEN_RESULT_SUCCESS) {
            web_host_message("No WebGL", "This browser cannot draw the game (WebGL is not available).");
            return 1;
        }
        followCanvasSize();
        m_renderer = GlesRenderer::create(m_pixelW, m_pixelH);
        if (!m_renderer) {
            web_host_message("No WebGL", "This browser's WebGL cannot run the game's shaders.");
            return 1;
        }
        setMessageBoxHandler([](const std::string& message, const std::string& title) {
            web_host_message(title.c_str(), message.c_str());
        });
        setLinkHandler([](const std::string& url) {
            if (isWebAddress(url)) web_host_open_link(url.c_str());
        });
        AudioEngine::getInstance()->setBackend(new WebAudioBackend());
        installEvents();
        View::getInstance()->setFrameSize(float(m_pixelW), float(m_pixelH));
        Director::getInstance()->setRenderer(m_renderer);
        app.applicationDidFinishLaunching();
        m_store = storeStamp();
        g_host = this;
        emscripten_request_animation_frame_loop(&WebHost::onAnimationFrame, this);
        return 0;
    }

private:
    // --- frames ------------------------------------------------------------------------------------------------

    static EM_BOOL onAnimationFrame(double millis, void* self) { return static_cast<WebHost*>(self)->frame(millis); }

    EM_BOOL frame(double millis) {
        const double started = emscripten_get_now();
        Director* d = Director::getInstance();
        // Many screens refresh 90, 120 or 144 times a second: a frame runs only when the game is owed one (a
        // steady or scripted run runs every callback: its frames are counted, not timed).
        const bool timed = !m_steady && m_options.script.empty();
        if (timed && !m_pacer.frameOwed(millis / 1000.0)) return EM_TRUE;
        // The first frame, and the first after the page was hidden, measure nothing.
        double dt = m_pacer.frameTime(millis / 1000.0);
        followCanvasSize();
        std::vector<std::string> shots;
        if (m_steady) dt = d->getAnimationInterval();
        if (!m_options.script.empty()) dt = scriptedFrame(shots);
        if (m_tilt) accelerate(m_tilt->x, m_tilt->y, 0);
        reportKeyTilt();
        beforeFrame();
        d->mainLoop(dt > 0 ? dt : 0.0);
        ++m_frames;
        for (const std::string& name : shots) web_host_screenshot(name.c_str());
        if (m_afterFrame) m_afterFrame();
        keepStore();
        // What this frame cost the page (input, game steps, drawing), for the benchmark.
        if (g_frameTimes.size() >= 4096) g_frameTimes.erase(g_frameTimes.begin(), g_frameTimes.begin() + 2048);
        g_frameTimes.push_back(emscripten_get_now() - started);
        const bool limitReached = m_options.frames >= 0 && m_frames >= m_options.frames;
        if (d->isEnded() || m_quit || limitReached) {
            keepStore();
            web_host_ended();
            return EM_FALSE;
        }
        return EM_TRUE;
    }

    // The canvas fills what the page gives it, at the screen's own pixel density.
    void followCanvasSize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = std::max(1, int(std::lround(cssW * ratio))), h = std::max(1, int(std::lround(cssH * ratio)));
        m_cssW = cssW > 0 ? cssW : 1;
        m_cssH = cssH > 0 ? cssH : 1;
        if (w == m_pixelW && h == m_pixelH) return;
        m_pixelW = w;
        m_pixelH = h;
        emscripten_set_canvas_element_size(kCanvas, w, h);
        if (m_renderer) {
            m_renderer->setSurfaceSize(w, h);
            View::getInstance()->setFrameSize(float(w), float(h));
        }
    }

    // --- the scripted run --------------------------------------------------------------------------------------

    bool readScript() {
        std::ifstream in(m_options.script);
        if (!in) {
            m_error = "cannot read the script " + m_options.script;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        return parseScript(text.str(), m_script, m_error);
    }

    // The script's input of the coming frame, as the headless host applies it; its measured time.
    double scriptedFrame(std::vector<std::string>& shots) {
        const long number = m_frames + 1;
        double measured = Director::getInstance()->getAnimationInterval();
        while (m_nextEvent < m_script.size() && m_script[m_nextEvent].frame <= number) {
            const ScriptEvent& e = m_script[m_nextEvent++];
            if (e.kind == "screenshot") shots.push_back(e.text);
            else if (e.kind == "dt") measured = e.seconds;
            else if (e.kind == "down") touchBegan(0, Vec2(float(e.x), float(e.y)));
            else if (e.kind == "move") touchMoved(0, Vec2(float(e.x), float(e.y)));
            else if (e.kind == "up") touchEnded(0, Vec2(float(e.x), float(e.y)), false);
            else if (e.kind == "key" && e.text == "back")
                Director::getInstance()->getKeypadDispatcher()->dispatchBack();
            else if (e.kind == "key" && e.text == "menu")
                Director::getInstance()->getKeypadDispatcher()->dispatchMenu();
            else if (e.kind == "accel") accelerate(e.x, e.y, 0);
            else if (e.kind == "tilt") m_tilt.reset(new Held{e.x, e.y});
            else if (e.kind == "background") background(true);
            else if (e.kind == "foreground") background(false);
            else if (e.kind == "quit") m_quit = true;
        }
        if (m_options.frames < 0 && (m_script.empty() || number > m_script.back().frame)) m_quit = true;
        return measured;
    }

    // --- input -------------------------------------------------------------------------------------------------

    Vec2 toDesign(double cssX, double cssY) const {
        return View::getInstance()->pixelToDesign(
            Vec2(float(cssX * m_pixelW / m_cssW), float(cssY * m_pixelH / m_cssH)));
    }

    // One finger: the first one down links; others are ignored until it lifts.
    void touchBegan(long id, const Vec2& p) {
        if (m_touch) return;
        m_touchId = id;
        m_touch.reset(new Touch(0, p));
        Director::getInstance()->getTouchDispatcher()->touchBegan(m_touch.get());
    }

    void touchMoved(long id, const Vec2& p) {
        if (!m_touch || id != m_touchId) return;
        m_touch->moveTo(p);
        Director::getInstance()->getTouchDispatcher()->touchMoved(m_touch.get());
    }

    void touchEnded(long id, const Vec2& p, bool cancelled) {
        if (!m_touch || id != m_touchId) return;
        m_touch->moveTo(p);
        TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
        if (cancelled) touches->touchCancelled(m_touch.get());
        else touches->touchEnded(m_touch.get());
        m_touch.reset();
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* host = static_cast<WebHost*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const Vec2 p = host->toDesign(t.targetX, t.targetY);
            const long id = t.identifier;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) host->touchBegan(id, p);
            else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) host->touchMoved(id, p);
            else host->touchEnded(id, p, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
        }
        // Handled: no scrolling, no zooming, and no mouse events made up from the touches.
        return EM_TRUE;
    }

    static constexpr long kMouse = -1;

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* host = static_cast<WebHost*>(self);
        if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
        const Vec2 p = host->toDesign(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) host->touchBegan(kMouse, p);
        else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) host->touchMoved(kMouse, p);
        else host->touchEnded(kMouse, p, false);
        return EM_TRUE;
    }

    // Escape and Backspace are the back key, F1 the menu key; the arrow keys tilt and S shakes, as on the desktop.
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto* host = static_cast<WebHost*>(self);
        const std::string key = e->key;
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        if (key == "ArrowLeft") host->m_keyLeft = down;
        else if (key == "ArrowRight") host->m_keyRight = down;
        else if (!down) return EM_FALSE;
        else if (e->repeat) return key == "Backspace" || key == "Escape" || key == "F1";
        else if (key == "Escape" || key == "Backspace") Director::getInstance()->getKeypadDispatcher()->dispatchBack();
        else if (key == "F1") Director::getInstance()->getKeypadDispatcher()->dispatchMenu();
        else if (key == "s" || key == "S") host->m_shakeFrames = 16;
        else return EM_FALSE;
        return EM_TRUE;
    }

    void reportKeyTilt() {
        if (!m_keyLeft && !m_keyRight && m_shakeFrames == 0) return;
        double x = m_keyLeft ? -0.5 : m_keyRight ? 0.5 : 0;
        if (m_shakeFrames > 0) {
            x = (m_shakeFrames / 2) % 2 ? -0.9 : 0.9;
            --m_shakeFrames;
        }
        accelerate(x, 0, -1);
    }

    void accelerate(double x, double y, double z) {
        Acceleration a;
        a.x = x;
        a.y = y;
        a.z = z;
        a.timestamp = m_frames * Director::getInstance()->getAnimationInterval();
        Director::getInstance()->getAccelerometer()->dispatch(a);
    }

public:
    // The device's readings in g, as the phone hosts give them: x to the right, y up the screen, lying flat face
    // up reads z = -1. The page hands devicemotion's accelerationIncludingGravity (m/s²) over. A page that gets
    // readings runs on a phone or tablet: the player tilts and shakes the device, not the desktop's keys.
    void motion(double x, double y, double z) {
        m_motionSeen = true;
        setMotionControl(MotionControl::Device);
        accelerate(-x / kGravity, -y / kGravity, -z / kGravity);
    }

    // Where a device gives only its orientation, gravity follows from the angles (tilt, but no shake).
    void orientation(double betaDegrees, double gammaDegrees) {
        if (m_motionSeen) return;
        setMotionControl(MotionControl::Device);
        const double rad = 3.14159265358979323846 / 180;
        const double beta = betaDegrees * rad, gamma = gammaDegrees * rad;
        accelerate(std::sin(gamma) * std::cos(beta), -std::sin(beta), -std::cos(beta) * std::cos(gamma));
    }

private:
    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        static_cast<WebHost*>(self)->background(e->hidden != 0);
        return EM_FALSE;
    }

    void background(bool enter) {
        if (enter == m_inBackground || !m_app) return;
        m_inBackground = enter;
        if (m_touch) touchEnded(m_touchId, m_touch->getLocation(), true);
        if (enter) {
            m_app->applicationDidEnterBackground();
            keepStore();
        } else {
            m_pacer.restart();
            m_app->applicationWillEnterForeground();
        }
    }

    static EM_BOOL onContextLost(int, const void*, void*) { return EM_TRUE; }

    static EM_BOOL onContextRestored(int, const void*, void* self) {
        auto* host = static_cast<WebHost*>(self);
        if (host->m_renderer) host->m_renderer->contextRecreated();
        return EM_TRUE;
    }

    void installEvents() {
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebHost::onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebHost::onTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebHost::onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebHost::onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebHost::onMouse);
        // Moves and the release count wherever the pointer went.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebHost::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &WebHost::onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebHost::onKey);
        emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebHost::onVisibility);
        emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE,
                                                 reinterpret_cast<em_webgl_context_callback>(&WebHost::onContextLost));
        emscripten_set_webglcontextrestored_callback(
            kCanvas, this, EM_TRUE, reinterpret_cast<em_webgl_context_callback>(&WebHost::onContextRestored));
    }

    // --- the kept folder ---------------------------------------------------------------------------------------

    // What the writable folder holds, file by file (name, size, time of change): when it changes, the page
    // copies the folder to IndexedDB.
    std::string storeStamp() {
        std::string folder = FileUtils::getInstance()->getWritablePath(), stamp;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                struct stat st;
                if (::stat((folder + entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                char line[64];
                std::snprintf(line, sizeof line, " %lld %lld.%09ld\n", static_cast<long long>(st.st_size),
                              static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
                stamp += entry->d_name + std::string(line);
            }
            closedir(dir);
        }
        return stamp;
    }

    void keepStore() {
        std::string now = storeStamp();
        if (now == m_store) return;
        m_store = now;
        web_host_persist();
    }

    HostOptions m_options;
    bool m_steady;
    AfterFrameHook m_afterFrame;
    Application* m_app = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context = 0;
    GlesRenderer* m_renderer = nullptr; // lives as long as the page
    int m_pixelW = 0, m_pixelH = 0;
    double m_cssW = 1, m_cssH = 1;
    FramePacer m_pacer;
    long m_frames = 0;
    bool m_quit = false;
    bool m_inBackground = false;
    std::unique_ptr<Touch> m_touch;
    long m_touchId = 0;
    bool m_keyLeft = false, m_keyRight = false;
    int m_shakeFrames = 0;
    bool m_motionSeen = false;
    struct Held {
        double x, y;
    };
    std::unique_ptr<Held> m_tilt; // a script's held tilt
    std::vector<ScriptEvent> m_script;
    size_t m_nextEvent = 0;
    std::string m_error;
    std::string m_store;
};

} // namespace

// The milliseconds of work of the latest frames (up to 4096), as a JSON list, and forgets them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_host_frame_times() {
    static std::string json;
    json = "[";
    for (size_t i = 0; i < g_frameTimes.size(); ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "%s%.3f", i ? "," : "", g_frameTimes[i]);
        json += n;
    }
    json += "]";
    g_frameTimes.clear();
    return json.c_str();
}

// Called by the page (web_host.js) for each sensor reading.
extern "C" EMSCRIPTEN_KEEPALIVE void web_host_motion(double x, double y, double z) {
    if (g_host) g_host->motion(x, y, z);
}
extern "C" EMSCRIPTEN_KEEPALIVE void web_host_orientation(double beta, double gamma) {
    if (g_host) g_host->orientation(beta, gamma);
}

std::unique_ptr<Host> createWebHost(const HostOptions& options, bool steadyFrames, AfterFrameHook afterFrame) {
    installStbCodecs();
    return std::unique_ptr<Host>(new WebHost(options, steadyFrames, std::move(afterFrame)));
}

} // namespace eng
