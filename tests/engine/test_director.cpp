#include "EngineFixture.h"

#include "engine/Host.h"
#include "engine/Scheduler.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every step the game's per-frame code sees.
class StepRecorder : public eng::Node {
public:
    std::vector<float> steps;
    void update(float dt) override { steps.push_back(dt); }
};

constexpr double kInterval = 1.0 / 60;

class FixedStepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director->setFixedStepUpdating(true);
        recorder = eng::createNode<StepRecorder>();
        scene->addChild(recorder);
        recorder->scheduleUpdate();
        frame(25 * kInterval); // one long step leaves the accumulator at exactly 0
        recorder->steps.clear();
    }
    StepRecorder* recorder = nullptr;
};

struct FixedStepCase {
    const char* name;
    std::vector<double> frameTimes; // in intervals
    std::vector<int> stepsPerFrame;
};

TEST_F(FixedStepTest, StepsFollowTheAccumulator) {
    const FixedStepCase cases[] = {
        {"one interval a frame", {1, 1, 1}, {1, 1, 1}},
        {"slow frames take several steps", {2, 3}, {2, 3}},
        // 0.5 + 0.5: one step each frame (at least one per frame); the accumulator goes below zero.
        {"fast frames still step once", {0.5, 0.5, 0.5, 0.5}, {1, 1, 1, 1}},
        {"exactly twenty intervals step one by one", {20}, {20}},
        {"more than twenty intervals take one long step", {25}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame(25 * kInterval); // one long step leaves the accumulator at exactly 0
        for (size_t i = 0; i < c.frameTimes.size(); ++i) {
            recorder->steps.clear();
            frame(c.frameTimes[i] * kInterval);
            EXPECT_EQ(int(recorder->steps.size()), c.stepsPerFrame[i]) << "frame " << i;
        }
    }
}

TEST_F(FixedStepTest, EveryNormalStepIsExactlyOneInterval) {
    frame(3.7 * kInterval);
    ASSERT_EQ(recorder->steps.size(), 3u);
    for (float s : recorder->steps) EXPECT_FLOAT_EQ(s, float(kInterval));
    // 0.7 of an interval was left over; with 0.4 more one step is still taken
    recorder->steps.clear();
    frame(0.4 * kInterval);
    EXPECT_EQ(recorder->steps.size(), 1u);
}

TEST_F(FixedStepTest, LongStallIsOneStepOfTheWholeTime) {
    frame(30 * kInterval);
    ASSERT_EQ(recorder->steps.size(), 1u);
    EXPECT_NEAR(recorder->steps[0], 30 * kInterval, 1e-5);
    EXPECT_EQ(director->getAccumulator(), 0);
}

TEST_F(FixedStepTest, ZeroMeasuredTimeEmptiesTheAccumulator) {
    frame(1.9 * kInterval); // one step, 0.9 left
    EXPECT_NEAR(director->getAccumulator(), 0.9 * kInterval, 1e-9);
    recorder->steps.clear();
    frame(0);
    EXPECT_EQ(recorder->steps.size(), 1u);
    EXPECT_NEAR(director->getAccumulator(), -kInterval, 1e-9);
}

// A host clock that goes wrong (NaN, infinities) must not stick in the accumulator: such a frame counts as 0,
// and the frames after it step as usual.
TEST_F(FixedStepTest, NonFiniteFrameTimesCountAsZero) {
    for (double bad :
         {std::nan(""), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        frame(25 * kInterval);
        recorder->steps.clear();
        frame(bad);
        EXPECT_EQ(recorder->steps.size(), 1u);
        EXPECT_NEAR(director->getAccumulator(), -kInterval, 1e-9);
        for (float s : recorder->steps) EXPECT_FLOAT_EQ(s, float(kInterval));
        recorder->steps.clear();
        frame(4 * kInterval); // as after a frame of 0: one interval owed, three steps
        EXPECT_EQ(recorder->steps.size(), 3u);
    }
}

TEST_F(FixedStepTest, PausedDirectorAdvancesNothingAndResumeStartsFromZero) {
    frame(1.5 * kInterval);
    director->pause();
    frame(5 * kInterval);
    EXPECT_EQ(director->getAccumulator(), 0);
    recorder->steps.clear();
    frame(5 * kInterval);
    EXPECT_TRUE(recorder->steps.empty());
    director->resume();
    frame(10 * kInterval); // the first frame after a resume counts as 0
    EXPECT_EQ(recorder->steps.size(), 1u);
}

// Replaces the scene from inside a step.
class SceneSwitcher : public eng::Node {
public:
    int calls = 0;
    void update(float) override {
        if (++calls == 2) eng::Director::getInstance()->replaceScene(eng::Scene::create());
    }
};

TEST_F(FixedStepTest, SceneChangeDuringAStepEndsTheFrame) {
    eng::RefPtr<SceneSwitcher> switcher(new SceneSwitcher());
    switcher->release(); // the RefPtr holds the only reference
    scene->addChild(switcher.get());
    switcher->scheduleUpdate();
    eng::Scene* old = scene;
    frame(5 * kInterval);
    EXPECT_EQ(switcher->calls, 2);
    EXPECT_NE(director->getRunningScene(), old);
    EXPECT_EQ(director->getAccumulator(), 0);
}

// A host whose frames come from the display, paced by FramePacer on a fake clock: ten seconds of any refresh
// rate are ten seconds of game, in steps of one interval.
struct DisplayCase {
    const char* name;
    double hertz;
    double jitter; // each frame comes this share of its period early, the next as late
    bool everyFrameRuns;
};

TEST_F(FixedStepTest, APacedHostPlaysInRealTimeAtAnyRefreshRate) {
    const DisplayCase cases[] = {
        {"30 Hz: two steps a frame", 30, 0, true},
        {"60 Hz", 60, 0, true},
        {"59.94 Hz", 59.94, 0, true},
        {"60 Hz, frames a fifth of a period early or late", 60, 0.2, true},
        {"75 Hz", 75, 0, false},
        {"90 Hz", 90, 0, false},
        {"120 Hz", 120, 0, false},
        {"144 Hz", 144, 0, false},
        {"144 Hz, frames a fifth of a period early or late", 144, 0.2, false},
        {"240 Hz", 240, 0, false},
    };
    const double seconds = 10, start = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame(25 * kInterval); // one long step leaves the accumulator at exactly 0
        recorder->steps.clear();
        eng::FramePacer pacer;
        const long offered = long(seconds * c.hertz);
        long ran = 0;
        for (long i = 0; i < offered; ++i) {
            const double now = start + (i + (i % 2 ? c.jitter : -c.jitter)) / c.hertz;
            if (!pacer.frameOwed(now)) continue;
            frame(pacer.frameTime(now));
            ++ran;
        }
        EXPECT_NEAR(double(recorder->steps.size()), seconds * 60, 2);
        for (float s : recorder->steps) ASSERT_FLOAT_EQ(s, float(kInterval));
        if (c.everyFrameRuns) {
            EXPECT_EQ(ran, offered);
        }
    }
}

// A host that waits by itself (a window without vsync) sleeps what the pacer says, in whole milliseconds: one
// frame and one step for each interval of the clock.
TEST_F(FixedStepTest, AHostThatSleepsUntilAFrameIsOwedRunsOneAnInterval) {
    eng::FramePacer pacer;
    long ran = 0;
    for (double now = 1000; now < 1010;) {
        const double wait = pacer.secondsUntilOwed(now);
        if (wait > 0) {
            now += std::ceil(wait * 1000) / 1000;
            continue;
        }
        frame(pacer.frameTime(now));
        ++ran;
        now += 0.002; // the frame's own work
    }
    EXPECT_NEAR(double(recorder->steps.size()), 600, 2);
    EXPECT_NEAR(double(ran), 600, 2);
}

TEST_F(EngineTest, ShowAllLetterboxesAndMapsTouchesBack) {
    eng::View* view = eng::View::getInstance();
    // A wide window: the 640 x 1136 design area is scaled to the height and centred.
    view->setFrameSize(1136, 1136);
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(view->getViewport().getMinX(), (1136 - 640) / 2.0f);
    eng::Vec2 p = view->pixelToDesign(eng::Vec2(248 + 320, 1136 - 100));
    EXPECT_FLOAT_EQ(p.x, 320);
    EXPECT_FLOAT_EQ(p.y, 100);
    // A small window: scale 0.5, no borders on the sides.
    view->setFrameSize(320, 568);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.5f);
    p = view->pixelToDesign(eng::Vec2(0, 568));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_EQ(director->getWinSize(), eng::Size(640, 1136));
}

// Whatever lies outside the design area (a menu slid out to the side, a sky wider than the screen) is not drawn
// into the letterbox borders, on a wide window and on a tall one.
TEST_F(EngineTest, DrawingIsClippedToTheDesignArea) {
    const struct {
        int width, height;
        float designWidth;
    } cases[] = {{1280, 720, 768}, {768, 1024, 768}, {640, 1400, 640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::unique_ptr<eng::SdlRenderer> renderer(eng::SdlRenderer::createOffscreen(c.width, c.height));
        ASSERT_NE(renderer, nullptr);
        eng::View* view = eng::View::getInstance();
        view->setFrameSize(float(c.width), float(c.height));
        view->setDesignResolutionSize(c.designWidth, 1136, eng::ResolutionPolicy::ShowAll);
        director->setRenderer(renderer.get());
        eng::LayerColor* wide = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 4000, 4000);
        wide->setPosition(-1000, -1000);
        scene->addChild(wide);
        frame();
        scene->removeChild(wide);
        director->setRenderer(nullptr);

        const eng::Rect& vp = view->getViewport();
        SDL_Surface* out = renderer->surface();
        auto red = [&](float x, float y) {
            const auto* p = static_cast<const uint8_t*>(out->pixels) + int(y) * out->pitch + int(x) * 4;
            return p[0] > 200;
        };
        EXPECT_TRUE(red(c.width / 2.0f, c.height / 2.0f));
        EXPECT_TRUE(red(vp.getMinX() + 1, vp.getMinY() + 1));
        EXPECT_TRUE(red(vp.getMaxX() - 1, vp.getMaxY() - 1));
        if (vp.getMinX() >= 1) {
            EXPECT_FALSE(red(0, c.height / 2.0f));
            EXPECT_FALSE(red(vp.getMinX() - 1, c.height / 2.0f));
            EXPECT_FALSE(red(c.width - 1, c.height / 2.0f));
        }
        if (vp.getMinY() >= 1) {
            EXPECT_FALSE(red(c.width / 2.0f, 0));
            EXPECT_FALSE(red(c.width / 2.0f, c.height - 1));
        }
    }
}

TEST_F(EngineTest, KeyedTimersHonourDelayIntervalAndRepeat) {
    auto* node = eng::Node::create();
    scene->addChild(node);
    int fired = 0;
    // first after 0.1 s, then every 0.1 s, two more times
    node->schedule(
        "tick", [&](float) { ++fired; }, 0.1f, 2, 0.1f);
    frames(5);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
    frames(60);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(director->getScheduler()->isScheduled("tick", node));
}

TEST_F(EngineTest, PausedTargetsSkipUpdatesAndActions) {
    auto* rec = eng::createNode<StepRecorder>();
    scene->addChild(rec);
    rec->scheduleUpdate();
    frames(2);
    rec->pauseSchedulerAndActions();
    frames(3);
    EXPECT_EQ(rec->steps.size(), 2u);
    rec->resumeSchedulerAndActions();
    frames(1);
    EXPECT_EQ(rec->steps.size(), 3u);
}

TEST_F(EngineTest, UpdatesRunInPriorityThenRegistrationOrder) {
    std::vector<int> order;
    auto* s = director->getScheduler();
    int a, b, c, d;
    s->scheduleUpdate(&a, 5, [&](float) { order.push_back(1); });
    s->scheduleUpdate(&b, -1, [&](float) { order.push_back(2); });
    s->scheduleUpdate(&c, 5, [&](float) {
        order.push_back(3);
        s->unscheduleUpdate(&a); // removal while ticking is safe
        s->scheduleUpdate(&d, -10, [&](float) { order.push_back(4); });
    });
    s->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    order.clear();
    s->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3}));
    s->unscheduleUpdate(&b);
    s->unscheduleUpdate(&c);
    s->unscheduleUpdate(&d);
}

} // namespace
