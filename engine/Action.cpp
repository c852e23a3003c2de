/*
 * Runs timed changes on a node: movement, scale, rotation, opacity, sprite frames and callbacks.
 * startWithTarget records the starting state, step turns elapsed time into a fraction from 0 to 1,
 * update applies that fraction, and stop ends the run. Sequence, Spawn and EaseElasticOut drive
 * their children through update with fractions they compute themselves, while RepeatForever passes
 * time on through step. Containers retain their children and release them in their destructors.
 */
#include "engine/Action.h"

#include "engine/Node.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Steps are sums of floats; a hair of tolerance keeps 30 × (1/60) from falling short of 0.5.
constexpr double kTimeEpsilon = 1e-6;

// Gives up the creating reference, so whoever keeps the action must retain it, as the containers
// below do.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
} // namespace

// --- interval / instant ----------------------------------------------------------------------------------------

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

bool ActionInterval::isDone() const { return m_elapsed + kTimeEpsilon >= m_duration; }

// With a duration of 2, an elapsed 0.5 gives update(0.25). A duration of zero goes straight to 1
// instead of dividing by it.
void ActionInterval::step(float dt) {
    m_elapsed += dt;
    double t = m_duration <= 0 ? 1.0 : std::min(1.0, m_elapsed / m_duration);
    // Uses the same test as isDone, so the step that finishes the action has also applied exactly
    // its end value.
    if (m_elapsed + kTimeEpsilon >= m_duration) t = 1.0;
    update(static_cast<float>(std::max(0.0, t)));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    // Set before update, so code run by the update already sees the action as done.
    m_done = true;
    update(1);
}

// --- sequence ------------------------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    double total = 0;
    for (auto* a : actions) {
        // Null entries are skipped, so a list may contain them. Durations 1, 0 and 2 give the
        // starts 0, 1, 1 and a total of 3.
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        s->m_starts.push_back(total);
        total += a->getDurationExact();
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (auto* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

// Only the child in progress needs stopping: those before it were stopped when they finished, and
// those after it never started.
void Sequence::stop() {
    if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// With durations 1, 0 and 2, a jump to t = 0.5 means time 1.5: the first two children are started
// if needed, finished and stopped in order, and the third gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    // Absolute time inside the sequence; every child whose end has passed is finished in order, so a chain of
    // instant callbacks all fire in the step that reaches them.
    double now = t >= 1.0f ? m_duration : t * m_duration;
    Node* target = m_target;
    while (m_current < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_current];
        double start = m_starts[m_current];
        double d = a->getDurationExact();
        if (now + kTimeEpsilon < start) break;
        if (!m_currentStarted) {
            a->startWithTarget(target);
            m_currentStarted = true;
        }
        if (now + kTimeEpsilon >= start + d) {
            a->update(1.0f);
            a->stop();
            m_currentStarted = false;
            ++m_current;
            if (!m_target) return; // the callback stopped this sequence
        } else {
            // Reached only while the child's end lies ahead, so d is above zero and the division
            // holds for instant children too.
            a->update(static_cast<float>((now - start) / d));
            break;
        }
    }
}

// --- spawn ---------------------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    double longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        longest = std::max(longest, a->getDurationExact());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (auto* a : m_actions) a->release();
}

// Sizes m_finished, which stop and update index by child, so it has to run before either of them.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_finished.assign(m_actions.size(), false);
    for (auto* a : m_actions) a->startWithTarget(target);
}

// Children that reached their end were already stopped in update and are not stopped twice.
void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // At the end the stored duration is taken as it is, so float rounding in t cannot leave the
    // longest child just short of finishing.
    double now = t >= 1.0f ? m_duration : t * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        double d = m_actions[i]->getDurationExact();
        bool end = now + kTimeEpsilon >= d;
        // For durations 1 and 2 at t = 0.5 the first child gets 1 and is stopped, the second gets
        // 0.5. A zero-length child takes the first branch and is never divided by.
        m_actions[i]->update(end ? 1.0f : static_cast<float>(now / d));
        if (end) {
            m_actions[i]->stop();
            m_finished[i] = true;
        }
    }
}

// --- simple interval actions ---------------------------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->m_end = position;
    return autoreleased(a);
}

// The start is read when the action begins, not when it is created, so inside a Sequence the move
// continues from wherever the node is by then.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Computed from the fixed start each time, so errors do not add up over the steps. A t above 1, as
// EaseElasticOut produces, carries the node past the end point.
void MoveTo::update(float t) {
    if (m_target) m_target->setPosition(m_start + (m_end - m_start) * t);
}

ScaleTo* ScaleTo::create(float d, float scale) { return create(d, scale, scale); }

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->m_endX = sx;
    a->m_endY = sy;
    return autoreleased(a);
}

// Both axes are captured separately, so a node scaled unevenly still reaches the end values on
// both at the same time.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + (m_endX - m_startX) * t);
    m_target->setScaleY(m_startY + (m_endY - m_startY) * t);
}

RotateBy* RotateBy::create(float d, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->m_delta = deltaDegrees;
    return autoreleased(a);
}

// The turn is relative to the rotation found here: from 30 with a delta of 90, t = 0.5 gives 75.
// Under RepeatForever each pass starts from the angle the last one reached, so the node keeps
// turning.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->m_to = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

// Rounds to the nearest step: from 255 to 0, t = 0.5 gives 127.5 and sets 128. t has to stay
// within 0 to 1 for the result to fit the byte.
void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(static_cast<uint8_t>(std::lround(m_from + (m_to - m_from) * t)));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    return autoreleased(a);
}

// The range is fixed, whatever opacity the node has: a half-visible node does not fade on from its
// current value.
void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = 0;
    m_to = 255;
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    return autoreleased(a);
}

// Starts from full opacity even if the node is already partly faded.
void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = 255;
    m_to = 0;
}

// --- repeat and ease -----------------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    auto* a = new RepeatForever();
    a->m_inner = inner;
    inner->retain();
    return autoreleased(a);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

// Time is kept by the inner action alone. The target is tested after its step, because a callback
// in there may have stopped this action.
void RepeatForever::step(float dt) {
    m_inner->step(dt);
    if (m_target && m_inner->isDone()) {
        // Carry the overshoot into the next pass so the period stays exact.
        double over = m_inner->getElapsed() - m_inner->getDurationExact();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A zero-length inner action is left out, otherwise it would run twice in one step.
        if (over > 0 && m_inner->getDurationExact() > 0) m_inner->step(static_cast<float>(over));
    }
}

// Takes over the inner duration and keeps its own clock; the inner action gets only update calls,
// so its elapsed time does not advance.
EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    auto* a = new EaseElasticOut();
    a->m_inner = inner;
    inner->retain();
    a->m_period = period;
    a->initWithDuration(inner->getDurationExact());
    return autoreleased(a);
}

EaseElasticOut::~EaseElasticOut() {
    if (m_inner) m_inner->release();
}

void EaseElasticOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void EaseElasticOut::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

// The ends are returned exactly, since the formula only approaches 1. In between it swings around
// 1: with period 0.3 and t = 0.15, s is 0.075, the sine is 1 and the result is about 0.354 + 1 =
// 1.354. The period must not be zero.
float EaseElasticOut::ease(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    float s = period / 4;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * 3.14159265f / period) + 1.0f;
}

void EaseElasticOut::update(float t) { m_inner->update(ease(t, m_period)); }

// --- frame animation -----------------------------------------------------------------------------------------

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    auto* a = new Animation();
    for (auto* f : frames) {
        if (!f) continue;
        f->retain();
        a->m_frames.push_back(f);
    }
    a->m_delay = delayPerFrame;
    a->m_loops = loops;
    a->autorelease();
    return a;
}

Animation::~Animation() {
    for (auto* f : m_frames) f->release();
}

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    a->m_animation = animation;
    animation->retain();
    // A delay of 0.1 with 4 frames and 2 loops lasts 0.8.
    a->initWithDuration(static_cast<double>(animation->getDelayPerUnit()) * animation->getFrames().size() *
                        animation->getLoops());
    return autoreleased(a);
}

Animate::~Animate() {
    m_animation->release();
    if (m_original) m_original->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The action can be started again, so the frame held from an earlier run is released before
    // the new one is retained.
    if (m_original) m_original->release();
    m_original = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        m_original = sprite->getSpriteFrame();
        if (m_original) m_original->retain();
    }
    // No frame has this index, so the first update always sets one.
    m_lastFrame = -1;
}

// The frame is put back before the base stop, while m_target can still be used.
void Animate::stop() {
    if (m_animation->getRestoreOriginalFrame() && m_original) {
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setSpriteFrame(m_original);
    }
    ActionInterval::stop();
}

// With 4 frames and 2 loops there are 8 slots: t = 0.7 falls in slot 5, which is frame 1. At t = 1
// the index would be 8 and is capped at 7, the last frame. A target that is no Sprite is left
// alone.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    size_t total = frames.size() * std::max(1u, m_animation->getLoops());
    size_t index = std::min(total - 1, static_cast<size_t>(t * total));
    int frame = static_cast<int>(index % frames.size());
    // The sprite is touched only when the frame changes, not on each step.
    if (frame != m_lastFrame) {
        sprite->setSpriteFrame(frames[frame]);
        m_lastFrame = frame;
    }
}

// --- callbacks -----------------------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->m_fn = std::move(fn);
    return autoreleased(a);
}

void CallFunc::update(float) {
    if (m_fn) m_fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->m_fn = std::move(fn);
    return autoreleased(a);
}

// Passes the node the action is running on; an empty function is ignored, as in CallFunc.
void CallFuncN::update(float) {
    if (m_fn) m_fn(m_target);
}

} // namespace eng
