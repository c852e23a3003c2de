#pragma once
// The director runs the scenes, owns the scheduler and the input dispatchers and turns host frames into game
// steps. With fixed-step updating, the game always sees steps of exactly one frame interval (see mainLoop).
#include "engine/Types.h"

namespace eng {

class ActionManager;
class Accelerometer;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;

enum class ResolutionPolicy { ShowAll, ExactFit, NoBorder };

// The window (frame) in pixels and the design area the game is laid out in.
class View {
public:
    static View* getInstance();
    static void destroyInstance();

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    // Pixels per design point and the letterbox borders, in pixels.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    const Rect& getViewport() const { return m_viewport; }
    // A window pixel (y down) as a design point (y up).
    Vec2 pixelToDesign(const Vec2& pixel) const;

private:
    void update();
    Size m_frameSize;
    Size m_designSize;
    bool m_hasDesign = false;
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    float m_scaleX = 1, m_scaleY = 1;
    Rect m_viewport;
};

enum class Projection { TwoD, ThreeD };

class Director {
public:
    static Director* getInstance();
    static bool exists();
    // Ends the running scene and frees everything the director owns.
    static void destroyInstance();

    void setView(View* view) { m_view = view; }
    View* getView() const { return m_view; }
    void setProjection(Projection p) { m_projection = p; }
    Projection getProjection() const { return m_projection; }
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* getRenderer() const { return m_renderer; }

    // Design size (the frame size until a design resolution is set).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }

    void setAnimationInterval(double seconds) { m_interval = seconds; }
    double getAnimationInterval() const { return m_interval; }
    void setFixedStepUpdating(bool on) { m_fixedStep = on; }
    bool isFixedStepUpdating() const { return m_fixedStep; }
    double getAccumulator() const { return m_accumulator; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene; }
    bool hasPendingScene() const { return m_nextScene != nullptr; }

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Asks the director to end: the running scene leaves at the start of the next frame.
    void end() { m_endRequested = true; }
    bool isEnded() const { return m_ended; }

    // One host frame with its measured time in seconds: steps the game, draws (unless drawing is off), drains the
    // release pool.
    void mainLoop(double measuredSeconds);
    // Whether every frame is drawn (the default). A host that shows nothing turns it off and draws only the
    // frames someone looks at (drawScene); the game steps exactly the same either way.
    void setDrawsEveryFrame(bool on) { m_drawsEveryFrame = on; }
    bool drawsEveryFrame() const { return m_drawsEveryFrame; }
    unsigned long getFrameCount() const { return m_frames; }
    // Steps taken since start-up (each a scheduler advance).
    unsigned long getStepCount() const { return m_steps; }

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher; }
    Accelerometer* getAccelerometer() const { return m_accelerometer; }

    // Draws the running scene into the renderer (also used for screenshots).
    void drawScene();

private:
    Director();
    ~Director();
    void step(double dt);
    void setNextScene();
    void endNow();

    View* m_view = nullptr;
    Renderer* m_renderer = nullptr;
    Projection m_projection = Projection::ThreeD;
    Scheduler* m_scheduler;
    ActionManager* m_actionManager;
    TouchDispatcher* m_touchDispatcher;
    KeypadDispatcher* m_keypadDispatcher;
    Accelerometer* m_accelerometer;

    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    double m_interval = 1.0 / 60;
    bool m_fixedStep = false;
    double m_accumulator = 0;
    bool m_paused = false;
    bool m_nextDeltaTimeZero = false;
    bool m_endRequested = false;
    bool m_ended = false;
    bool m_drawsEveryFrame = true;
    unsigned long m_frames = 0;
    unsigned long m_steps = 0;
};

} // namespace eng
