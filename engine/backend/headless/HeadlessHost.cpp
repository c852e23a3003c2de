/*
 * Drives an application without a window. run launches it and steps frames until the limit, a quit
 * event or the director's end; each frame applies the script events that are due, runs the
 * director's main loop once and then takes the screenshots asked for. Input goes straight to the
 * director's dispatchers, while messages and links are collected in this object. launch must come
 * before frames, since it loads the script and sets up the handlers, the audio backend and the
 * view size.
 */
#include "engine/backend/headless/HeadlessHost.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/System.h"
#include "engine/Touch.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace eng {

HeadlessHost::HeadlessHost(const HostOptions& options) : m_options(options) { installSdlCodecs(); }

HeadlessHost::~HeadlessHost() {
    // Both handlers capture this object, and the director is handed a bare pointer to the
    // renderer, so all are detached before the members go. A renderer that someone else has set
    // since is left in place.
    setMessageBoxHandler(nullptr);
    setLinkHandler(nullptr);
    if (Director::exists() && Director::getInstance()->getRenderer() == m_renderer.get()) {
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->setDrawsEveryFrame(true);
    }
}

// The script is read first, so one that cannot be read or parsed fails with m_error set, before
// any handler is installed or the application starts.
bool HeadlessHost::launch(Application& app) {
    m_app = &app;
    if (!m_options.script.empty()) {
        std::ifstream in(m_options.script);
        if (!in) {
            m_error = "cannot read the script " + m_options.script;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!parseScript(text.str(), m_script, m_error)) return false;
    }
    setMessageBoxHandler([this](const std::string& message, const std::string& title) {
        m_messages.push_back(title + ": " + message);
        std::fprintf(stderr, "[message box] %s: %s\n", title.c_str(), message.c_str());
    });
    // Links a run would open are kept, not opened.
    setLinkHandler([this](const std::string& url) { m_links.push_back(url); });
    m_audio = new RecordingAudioBackend();
    AudioEngine::getInstance()->setBackend(m_audio);

    View::getInstance()->setFrameSize(float(m_options.width), float(m_options.height));
    // Nobody sees these frames: only screenshots draw (screenshot()), which keeps long runs fast. The surface is
    // made for the first one: a run that is never looked at never makes it.
    Director::getInstance()->setDrawsEveryFrame(false);
    // A launch that fails has said why (its message box).
    m_launchRefused = !app.applicationDidFinishLaunching();
    // run looks at the flag to tell a refusal, already explained, from a script failure that it
    // must print itself.
    return !m_launchRefused;
}

// Carries out one input event; kinds and keys not listed are ignored. Screenshots and frame times
// are handled in frame instead.
void HeadlessHost::apply(const ScriptEvent& e) {
    if (e.kind == "down") touchDown(float(e.x), float(e.y));
    else if (e.kind == "move") touchMove(float(e.x), float(e.y));
    else if (e.kind == "up") touchUp(float(e.x), float(e.y));
    else if (e.kind == "key" && e.text == "back") keyBack();
    else if (e.kind == "key" && e.text == "menu") keyMenu();
    else if (e.kind == "accel") accelerate(e.x, e.y);
    else if (e.kind == "tilt") m_tilt.reset(new Tilt{e.x, e.y});
    else if (e.kind == "background") enterBackground();
    else if (e.kind == "foreground") enterForeground();
    else if (e.kind == "quit") m_quit = true;
}

void HeadlessHost::frame(double dt) {
    // Frames count from 1, so an event for frame 1 applies before the first main loop. The loop
    // below stops at the first later event: one for frame 5 listed after one for frame 10 waits
    // until 10.
    long number = m_frames + 1;
    std::vector<std::string> shots;
    Director* d = Director::getInstance();
    double measured = d->getAnimationInterval();
    while (m_nextEvent < m_script.size() && m_script[m_nextEvent].frame <= number) {
        const ScriptEvent& e = m_script[m_nextEvent++];
        // Kept until the main loop has run, so the picture shows the result of this frame.
        if (e.kind == "screenshot") shots.push_back(e.text);
        else if (e.kind == "dt") measured = e.seconds;
        else apply(e);
    }
    // A held tilt reports before every frame, as the window's keys do.
    if (m_tilt) accelerate(m_tilt->x, m_tilt->y);
    beforeFrame();
    // A dt event replaces the interval for this frame only, and a caller's dt of zero or more
    // overrides both.
    d->mainLoop(dt < 0 ? measured : dt);
    ++m_frames;
    for (const auto& path : shots) screenshot(path);
}

int HeadlessHost::run(Application& app) {
    if (!launch(app)) {
        if (!m_launchRefused) std::fprintf(stderr, "%s: %s\n", Application::identity().folder.c_str(), m_error.c_str());
        return 1;
    }
    long limit = m_options.frames;
    // A negative limit means choose one: 600 frames without a script, otherwise one past the last
    // event, so a script ending at frame 120 runs 121.
    if (limit < 0) limit = m_script.empty() ? 600 : m_script.back().frame + 1;
    Director* d = Director::getInstance();
    while (m_frames < limit && !m_quit && !d->isEnded()) frame();
    if (!m_options.screenshot.empty() && !screenshot(m_options.screenshot)) {
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n", Application::identity().folder.c_str(),
                     m_options.screenshot.c_str());
        return 1;
    }
    return 0;
}

void HeadlessHost::touchDown(float x, float y) {
    // There is a single touch, so a second press first ends the old one where it last was.
    if (m_touch) touchUp(m_touch->getLocation().x, m_touch->getLocation().y);
    m_touch.reset(new Touch(0, Vec2(x, y)));
    Director::getInstance()->getTouchDispatcher()->touchBegan(m_touch.get());
}

void HeadlessHost::touchMove(float x, float y) {
    if (!m_touch) return;
    m_touch->moveTo(Vec2(x, y));
    Director::getInstance()->getTouchDispatcher()->touchMoved(m_touch.get());
}

void HeadlessHost::touchUp(float x, float y) {
    if (!m_touch) return;
    m_touch->moveTo(Vec2(x, y));
    Director::getInstance()->getTouchDispatcher()->touchEnded(m_touch.get());
    // Freed only after the dispatch, which works on this same object.
    m_touch.reset();
}

void HeadlessHost::keyBack() { Director::getInstance()->getKeypadDispatcher()->dispatchBack(); }
void HeadlessHost::keyMenu() { Director::getInstance()->getKeypadDispatcher()->dispatchMenu(); }

void HeadlessHost::accelerate(double x, double y) {
    Acceleration a;
    a.x = x;
    a.y = y;
    // Time is counted in frames, not read from a clock, so runs repeat: 30 frames at 1/60 second
    // give 0.5.
    a.timestamp = m_frames * Director::getInstance()->getAnimationInterval();
    Director::getInstance()->getAccelerometer()->dispatch(a);
}

void HeadlessHost::enterBackground() {
    // Repeated calls are ignored, so the application sees background and foreground strictly in
    // turn.
    if (m_inBackground || !m_app) return;
    m_inBackground = true;
    m_app->applicationDidEnterBackground();
}

void HeadlessHost::enterForeground() {
    if (!m_inBackground || !m_app) return;
    m_inBackground = false;
    m_app->applicationWillEnterForeground();
}

SdlRenderer* HeadlessHost::renderer() {
    if (!m_renderer) {
        m_renderer.reset(SdlRenderer::createOffscreen(m_options.width, m_options.height));
        if (!m_renderer) {
            m_error = std::string("cannot create an offscreen surface: ") + SDL_GetError();
            // Nothing is stored on failure, so the next screenshot tries again.
            return nullptr;
        }
        Director::getInstance()->setRenderer(m_renderer.get());
    }
    return m_renderer.get();
}

bool HeadlessHost::screenshot(const std::string& path) {
    // Must come before drawScene, as it gives the director the surface to draw on.
    if (!renderer()) return false;
    Director::getInstance()->drawScene();
    return m_renderer->saveScreenshot(path.c_str());
}

} // namespace eng
