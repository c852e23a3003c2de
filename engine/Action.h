/*
 * Changes to a node over time, from single timed or instant steps to containers that run other
 * actions. The manager calls startWithTarget once, then step on each tick until isDone returns
 * true, and then stop. Timed actions count elapsed time in ActionInterval, and their subclasses
 * turn a progress value into node changes in update. Containers hold pointers to inner actions and
 * override both startWithTarget and stop, because their inner actions have a start and an end of
 * their own.
 */
#pragma once
// Actions change a node over time. They are stepped by the action manager from the scheduler, so under
// fixed-step updating they advance in the same exact steps as the game. Elapsed time is kept in double
// precision: thirty steps of 1/60 s make exactly the 0.5 s a delay waits for.
#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <vector>

namespace eng {

class Node;
class SpriteFrame;

class Action : public Ref {
public:
    // The manager compares tags by plain equality, so looking up or removing by kInvalidTag
    // matches the first action that was never given a tag.
    static constexpr int kInvalidTag = -1;

    // The target is stored without a retain; the manager holds the node while it has actions
    // listed. An override must still set m_target, since removeAction finds the node's list
    // through getTarget.
    virtual void startWithTarget(Node* target) { m_target = target; }
    virtual void stop() { m_target = nullptr; }
    // Done from the outset: under the manager a plain Action gets one step and is then stopped. A
    // subclass that must last longer has to override this.
    virtual bool isDone() const { return true; }
    // dt in seconds since the last step.
    virtual void step(float /*dt*/) {}
    // Progress 0..1 for timed actions.
    virtual void update(float /*t*/) {}

    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    int m_tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(m_duration); }
    // Use this one when adding or comparing durations: a double 0.1 comes back from getDuration as
    // roughly 0.1000000015.
    double getDurationExact() const { return m_duration; }

protected:
    double m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return m_elapsed; }

protected:
    void initWithDuration(double d) { m_duration = d; }
    double m_elapsed = 0;
};

// Being done is a flag here, not a matter of elapsed time, and the duration stays at the inherited
// 0 unless a subclass sets it. The manager asks isDone right after step, so a flag raised in step
// ends the action on that same tick.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;

private:
    bool m_done = false;
};

class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Every argument must convert to FiniteTimeAction*, so a RepeatForever, which has no duration,
    // does not compile here. The list needs no terminating null.
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<double> m_starts;
    size_t m_current = 0;
    bool m_currentStarted = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_finished;
};

// It has no update of its own, so the empty one from Action serves and only the elapsed time
// counts.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
};

// create is given only the end point; the start has to wait for startWithTarget, since the node
// may move between creation and start.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_start, m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float scale);
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_start = 0, m_delta = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Floats, so values between two opacities keep their fraction. Protected, so that FadeIn and
    // FadeOut can reach them from their own startWithTarget.
    float m_from = 255, m_to = 255;
};

// Opacity 0 → 255 over the duration.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    void startWithTarget(Node* target) override;
};

// Opacity 255 → 0 over the duration.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    void startWithTarget(Node* target) override;
};

// Derives from Action directly, as it has no duration and therefore no progress; it overrides step
// instead of update. The manager never sees it done, so it runs until someone removes it.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    ActionInterval* m_inner = nullptr;
};

// Springs past the end and settles, like a band let go.
class EaseElasticOut : public ActionInterval {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    ~EaseElasticOut() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Overriding update and not step keeps the inherited clock and bends only the progress. The
    // eased value goes past 1 before it settles, so the inner action's update must accept progress
    // above 1.
    void update(float t) override;
    static float ease(float t, float period);

private:
    ActionInterval* m_inner = nullptr;
    float m_period = 0.3f;
};

// Frames of a sprite shown one after another.
class Animation : public Ref {
public:
    // Holds only the description of the playback, with no current position, so one Animation can
    // be shared by several Animate actions.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops = 1);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    unsigned getLoops() const { return m_loops; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }

private:
    std::vector<SpriteFrame*> m_frames;
    float m_delay = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Animation* m_animation = nullptr;
    SpriteFrame* m_original = nullptr;
    // -1 equals no frame index, so frame 0 also counts as a change the first time.
    int m_lastFrame = -1;
};

// The function lives inside the action. A callback run from the manager's update may remove its
// own action, because the manager delays the release until the update is over.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    std::function<void()> m_fn;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    std::function<void(Node*)> m_fn;
};

} // namespace eng
