/*
 * Fits the design area into the window and drives the running scene frame by frame. The host calls
 * mainLoop with the measured time; that swaps in a queued scene, turns the time into scheduler
 * steps, draws through the renderer and drains the release pool. replaceScene only queues a scene,
 * and mainLoop makes the change between steps, so a scene is not torn down in the middle of its
 * own update. The view and the renderer are borrowed and can be null, while the scheduler, action
 * manager and dispatchers belong to the director.
 */
#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace eng {

// --- view ------------------------------------------------------------------------------------------------------

namespace {
View* g_view = nullptr;
Director* g_director = nullptr;
} // namespace

View* View::getInstance() {
    if (!g_view) g_view = new View();
    return g_view;
}

void View::destroyInstance() {
    delete g_view;
    g_view = nullptr;
}

void View::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    update();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    m_designSize = Size(width, height);
    m_policy = policy;
    m_hasDesign = width > 0 && height > 0;
    update();
}

void View::update() {
    if (!m_hasDesign || m_frameSize.width <= 0 || m_frameSize.height <= 0) {
        // A scale of 1 over the whole frame keeps pixelToDesign from dividing by zero before both
        // sizes are known.
        m_scaleX = m_scaleY = 1;
        m_viewport = Rect(0, 0, m_frameSize.width, m_frameSize.height);
        return;
    }
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    // With a 640x1136 design in a 1280x1136 frame the raw scales are 2 and 1. ShowAll takes 1 for
    // both and centres a 640 wide viewport at x = 320; NoBorder takes 2, giving a 2272 high
    // viewport that starts at y = -568; ExactFit keeps 2 and 1.
    if (m_policy == ResolutionPolicy::ShowAll) m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    if (m_policy == ResolutionPolicy::NoBorder) m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    float w = m_designSize.width * m_scaleX, h = m_designSize.height * m_scaleY;
    m_viewport = Rect((m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h);
}

Vec2 View::pixelToDesign(const Vec2& pixel) const {
    // The viewport is measured from the bottom, so y is flipped before the border is subtracted.
    float yUp = m_frameSize.height - pixel.y;
    return {(pixel.x - m_viewport.getMinX()) / m_scaleX, (yUp - m_viewport.getMinY()) / m_scaleY};
}

// --- director --------------------------------------------------------------------------------------------------

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

bool Director::exists() { return g_director != nullptr; }

void Director::destroyInstance() {
    if (!g_director) return;
    g_director->endNow();
    AutoreleasePool::drain();
    delete g_director;
    // Cleared only after the destructor has run: nodes that unschedule themselves during it must
    // reach this director, not make a new one.
    g_director = nullptr;
}

Director::Director()
    : m_scheduler(new Scheduler()), m_actionManager(new ActionManager()), m_touchDispatcher(new TouchDispatcher()),
      m_keypadDispatcher(new KeypadDispatcher()), m_accelerometer(new Accelerometer()) {
    m_scheduler->setActionManager(m_actionManager);
}

Director::~Director() {
    // Nodes still held by actions are released here; they unschedule themselves through this director.
    m_actionManager->removeAllActions();
    AutoreleasePool::drain();
    delete m_actionManager;
    delete m_scheduler;
    delete m_touchDispatcher;
    delete m_keypadDispatcher;
    delete m_accelerometer;
}

Size Director::getWinSize() const {
    if (!m_view) return Size(640, 1136);
    const Size& design = m_view->getDesignResolutionSize();
    if (design.width > 0 && design.height > 0) return design;
    return m_view->getFrameSize();
}

void Director::runWithScene(Scene* scene) {
    if (!m_runningScene && !m_nextScene) replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Retaining before releasing keeps the scene alive when the one already queued is queued
    // again.
    scene->retain();
    if (m_nextScene) m_nextScene->release();
    m_nextScene = scene;
}

void Director::setNextScene() {
    Scene* next = m_nextScene;
    // Cleared before the callbacks, so a replaceScene made from onExit or onEnter stays queued for
    // the next change. The reference taken in replaceScene passes to m_runningScene. Callers check
    // that a scene is queued, as next is used without a null test.
    m_nextScene = nullptr;
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
    }
    m_runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::pause() { m_paused = true; }

void Director::resume() {
    if (!m_paused) return;
    m_paused = false;
    // The time spent paused is not game time.
    m_nextDeltaTimeZero = true;
}

void Director::endNow() {
    if (m_nextScene) {
        m_nextScene->release();
        m_nextScene = nullptr;
    }
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    m_ended = true;
}

void Director::step(double dt) {
    m_scheduler->update(static_cast<float>(dt));
    ++m_steps;
}

void Director::mainLoop(double measured) {
    if (m_endRequested) {
        endNow();
        m_endRequested = false;
        AutoreleasePool::drain();
        return;
    }
    if (m_ended) return;
    // A host clock that goes wrong must not poison the accumulator for the frames after it.
    if (!std::isfinite(measured)) measured = 0;
    if (m_nextDeltaTimeZero) {
        measured = 0;
        m_nextDeltaTimeZero = false;
    }
    if (m_nextScene) setNextScene();

    if (m_fixedStep) {
        // A zero frame, such as the first after resume, also drops the fraction left from before.
        if (measured == 0) m_accumulator = 0;
        m_accumulator += measured;
        if (m_paused) {
            m_accumulator = 0;
        } else if (m_accumulator > 20 * m_interval) {
            // Beyond 20 intervals (a third of a second at 1/60) the whole time goes into one long
            // step instead of a burst of catch-up steps.
            double whole = m_accumulator;
            m_accumulator = 0;
            step(whole);
            if (m_nextScene) setNextScene();
        } else {
            // Runs at least one step per unpaused frame. With an interval of 1/60 and 0.040 s
            // gathered, it takes two steps and carries about 0.0067 s over.
            do {
                step(m_interval);
                m_accumulator -= m_interval;
                if (m_nextScene) {
                    setNextScene();
                    // Time left over from the old scene is not charged to the new one.
                    m_accumulator = 0;
                    break;
                }
            } while (m_accumulator >= m_interval);
        }
    } else if (!m_paused) {
        step(measured);
        if (m_nextScene) setNextScene();
    }

    if (m_drawsEveryFrame) drawScene();
    AutoreleasePool::drain();
    ++m_frames;
}

void Director::drawScene() {
    if (!m_renderer) return;
    if (m_view) {
        const Rect& vp = m_view->getViewport();
        m_renderer->setView(m_view->getScaleX(), vp.getMinX(), vp.getMinY(), m_view->getFrameSize().height);
    }
    m_renderer->beginFrame(Color4B(0, 0, 0, 255));
    // Only the design area is shown: what lies beyond it (a menu slid out to the side, a sky wider than the
    // screen) stays out of the letterbox borders, where a player would see buttons that do nothing.
    const Size design = getWinSize();
    m_renderer->pushClip(Rect(0, 0, design.width, design.height));
    if (m_runningScene) m_runningScene->visit(*m_renderer, AffineTransform::identity(), 255, Color3B::white());
    m_renderer->popClip();
    m_renderer->endFrame();
}

} // namespace eng
