// Playing and posing: an animation's clock and callbacks, the two readings of its mainline that pose the
// sprites for the current time, and the entity's playback controls (play, blink, tint, callbacks). Reading the
// records is in SCMLHelper.cpp, drawing them in SCMLDraw.cpp.
#include "animation/SCMLHelper.h"

#include "animation/SCMLParts.h"
#include "engine/Sprite.h"

#include <cmath>

float g_fSpriterScale = 1.0f;

namespace SCMLHelper {

namespace {

float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; } // NaN gives 0

// The angle a fraction f of the way from one key's angle to the next, turning the way the first key spins.
float TweenAngle(float from, float to, int32_t spin, float f) {
    if (spin == 0) return from;
    float delta = to - from;
    if (spin > 0) {
        if (delta < 0) delta += 360;
    } else if (delta > 0) {
        delta -= 360;
    }
    return from + f * delta;
}

Placement Mix(const Placement& a, const Placement& b, int32_t spin, float f) {
    Placement p;
    p.x = a.x + f * (b.x - a.x);
    p.y = a.y + f * (b.y - a.y);
    p.angle = TweenAngle(a.angle, b.angle, spin, f);
    p.scale_x = a.scale_x + f * (b.scale_x - a.scale_x);
    p.scale_y = a.scale_y + f * (b.scale_y - a.scale_y);
    p.a = a.a + f * (b.a - a.a);
    return p;
}

} // namespace

// --- Curve, Placement ----------------------------------------------------------------------------------------------

float Curve::Apply(float u) const {
    const float v = 1 - u;
    switch (type) {
    case Linear: return u;
    case Instant: return u >= 1 ? 1.0f : 0.0f;
    case Quadratic: return 2 * v * u * c[0] + u * u;
    case Cubic: return 3 * v * v * u * c[0] + 3 * v * u * u * c[1] + u * u * u;
    case Quartic: return 4 * v * v * v * u * c[0] + 6 * v * v * u * u * c[1] + 4 * v * u * u * u * c[2] + u * u * u * u;
    case Quintic:
        return 5 * v * v * v * v * u * c[0] + 10 * v * v * v * u * u * c[1] + 10 * v * v * u * u * u * c[2] +
            5 * v * u * u * u * u * c[3] + u * u * u * u * u;
    }
    return u;
}

Placement Placement::InSpaceOf(const Placement& parent) const {
    const double radians = double(parent.angle) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    const float px = x * parent.scale_x, py = y * parent.scale_y;
    const bool mirrored = (parent.scale_x < 0) != (parent.scale_y < 0);
    Placement out;
    out.x = parent.x + c * px - s * py;
    out.y = parent.y + s * px + c * py;
    out.angle = parent.angle + (mirrored ? -angle : angle);
    out.scale_x = parent.scale_x * scale_x;
    out.scale_y = parent.scale_y * scale_y;
    out.a = parent.a * a;
    return out;
}

bool Placement::IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(angle) && std::isfinite(scale_x) &&
        std::isfinite(scale_y) && std::isfinite(a);
}

// --- Animation ---------------------------------------------------------------------------------------------------

void Animation::Restart() {
    done = false;
    time = 0;
    currentKey = 0;
    halfFired = false;
    timeFired = false;
    ++m_restarts;
}

Key* Animation::TimelineKey(const ObjectRef* ref) const {
    if (!ref) return nullptr;
    Timeline* line = timelines.At(ref->timeline);
    return line ? line->GetKeyframe(ref->key) : nullptr;
}

Object* Animation::FirstObject(const ObjectRef* ref) const {
    Key* key = TimelineKey(ref);
    return key ? key->GetObject(0) : nullptr;
}

void Animation::Update(float dt) {
    if (!mainline) return;
    time += dt;

    // The callbacks are decided in this order but called only once the sprites are posed: a callback that plays
    // another animation then has the last word on the pose, and one that removes the node finds nothing left to do.
    bool fireHalf = false, fireTime = false, fireEnd = false;
    if (!halfFired && halfCallback.fn && time >= length * 0.5f) {
        halfFired = true;
        fireHalf = true;
    }
    if (callbackTime >= 0 && !timeFired && timeCallback.fn && time >= callbackTime) {
        timeFired = true;
        fireTime = true;
    }
    if (time >= length) {
        if (looping) {
            done = false;
            time = 0;
            currentKey = 0;
            halfFired = false;
            timeFired = false;
        } else {
            done = true;
            time = length;
            fireEnd = endCallback.fn != nullptr;
        }
    }

    Pose();

    // A callback may play this animation anew (which poses it again): that ends this update.
    const unsigned restarts = m_restarts;
    if (fireHalf && halfCallback.fn) {
        halfCallback.fn(dt, halfCallback.a, halfCallback.b);
        if (m_restarts != restarts) return;
    }
    if (fireTime && timeCallback.fn) {
        timeCallback.fn(dt, timeCallback.a, timeCallback.b);
        if (m_restarts != restarts) return;
    }
    if (fireEnd && endCallback.fn) endCallback.fn(dt, endCallback.a, endCallback.b);
}

void Animation::Pose() {
    if (!mainline) return;
    if (followTimelines) PoseTimelines();
    else PosePairs();
}

void Animation::PoseAt(float seconds) {
    if (!(seconds > 0)) seconds = 0; // also NaN
    if (looping && length > 0) seconds = std::fmod(seconds, length);
    else if (seconds > length) seconds = length;
    time = seconds;
    // The last key that has begun, so that the pose is the tween around `seconds` and never one that lags.
    currentKey = 0;
    const int n = mainline ? mainline->GetKeyframeCount() : 0;
    while (currentKey + 1 < n && mainline->GetKeyframe(currentKey + 1)->GetTime() <= time) ++currentKey;
    Pose();
}

void Animation::PosePairs() {
    const int n = mainline->GetKeyframeCount();
    if (currentKey < 0 || currentKey >= n) return;
    // A looping animation's last key leads back to the first, which then counts as being at `length`.
    auto successor = [&](int k) { return k < n - 1 ? k + 1 : (looping ? 0 : k); };
    auto targetTime = [&](int k, const Key* key) { return k == 0 ? length : key->GetTime(); };

    int next = successor(currentKey);
    if (next >= n) return;
    Key* nextKey = mainline->GetKeyframe(next);
    if (!nextKey) return;
    const float target = targetTime(next, nextKey);

    Key* keyA = nullptr;
    Key* keyB = nullptr;
    float tA = 0, tB = 0;
    if (time >= target) {
        // At most one key is passed per update.
        currentKey = next;
        keyA = nextKey;
        tA = keyA->GetTime();
        int after = successor(next);
        keyB = mainline->GetKeyframe(after);
        if (!keyB) return;
        tB = targetTime(after, keyB);
    } else {
        keyA = mainline->GetKeyframe(currentKey);
        if (!keyA) return;
        tA = keyA->GetTime();
        keyB = nextKey;
        tB = target;
    }

    const float f = tB == tA ? 0.0f : (time - tA) / (tB - tA);
    const int refs = keyA->GetObjectRefCount();
    for (int i = 0; i < refs; ++i) {
        const ObjectRef* refA = keyA->GetObjectRef(i);
        const ObjectRef* refB = keyB->GetObjectRef(i);
        if (!refA || !refB) continue;
        const Key* timelineKeyA = TimelineKey(refA);
        const Object* oA = FirstObject(refA);
        const Object* oB = FirstObject(refB);
        if (!timelineKeyA || !oA || !oB) continue;
        // Different timelines are different objects: their angle and pivot do not blend.
        const float g = refA->timeline == refB->timeline ? f : 0.0f;

        eng::Vec2 position(offset.x + (oA->x + f * (oB->x - oA->x)) / g_fSpriterScale,
                           offset.y + (oA->y + f * (oB->y - oA->y)) / g_fSpriterScale);
        float angle = TweenAngle(oA->angle, oB->angle, timelineKeyA->spin, g);
        if (angle >= 360) angle -= 360;
        const float sx = oA->scale_x + f * (oB->scale_x - oA->scale_x);
        const float sy = oA->scale_y + f * (oB->scale_y - oA->scale_y);
        const uint8_t alpha = ToOpacity((oA->a + f * (oB->a - oA->a)) * opacity);
        const eng::Vec2 pivot(oA->pivot_x + g * (oB->pivot_x - oA->pivot_x),
                              oA->pivot_y + g * (oB->pivot_y - oA->pivot_y));

        if (eng::Sprite* s = oA->sprite) {
            s->setPosition(position);
            s->setRotation(-angle); // the engine turns clockwise
            s->setScaleX(sx);
            s->setScaleY(sy);
            s->setOpacity(alpha);
            s->setAnchorPoint(pivot);
        }
    }
}

const Key* Animation::Tween(int32_t timeline, int32_t key, float t, const Key*& next, float& factor) const {
    const Timeline* line = timelines.At(timeline);
    const Key* from = line ? line->GetKeyframe(key) : nullptr;
    if (!from) return nullptr;
    next = from;
    factor = 0;
    const int n = line->GetKeyframeCount();
    const int after = key + 1 < n ? key + 1 : (looping ? 0 : -1);
    if (after < 0) return from; // the last key of a single pass holds
    next = line->GetKeyframe(after);
    // A looping timeline's first key comes again one length later.
    const float until = next->GetTime() + (after <= key ? length : 0.0f);
    if (until > from->GetTime()) factor = from->curve.Apply(Clamp01((t - from->GetTime()) / (until - from->GetTime())));
    return from;
}

void Animation::PoseTimelines() {
    const int n = mainline->GetKeyframeCount();
    if (n == 0) return;
    // The mainline key at the time: the last one that has begun (keys are in time order).
    int k = currentKey >= 0 && currentKey < n ? currentKey : 0;
    if (mainline->GetKeyframe(k)->GetTime() > time) k = 0;
    while (k + 1 < n && mainline->GetKeyframe(k + 1)->GetTime() <= time) ++k;
    currentKey = k;
    Key* key = mainline->GetKeyframe(k);

    // The mainline key's curve eases the time until the next mainline key; the timelines are read at that time.
    float t = time;
    const float start = key->GetTime();
    const float end = k + 1 < n ? mainline->GetKeyframe(k + 1)->GetTime() : looping ? length : start;
    if (key->curve.type != Curve::Linear && end > start)
        t = start + key->curve.Apply(Clamp01((time - start) / (end - start))) * (end - start);

    // Parents come before their children in a key, as the editor writes them; a bone whose parent is not an
    // earlier, posed bone is left out, and so is everything under it.
    const int bones = static_cast<int>(key->boneRefs.size());
    for (int i = 0; i < bones; ++i) {
        BoneRef& bone = key->boneRefs[static_cast<size_t>(i)];
        bone.posed = false;
        const Key* next = nullptr;
        float f = 0;
        const Key* from = Tween(bone.timeline, bone.key, t, next, f);
        if (!from || !from->hasBone) continue;
        Placement p = Mix(from->bone, next->hasBone ? next->bone : from->bone, from->spin, f);
        if (bone.parent >= 0) {
            if (bone.parent >= i || !key->boneRefs[static_cast<size_t>(bone.parent)].posed) continue;
            p = p.InSpaceOf(key->boneRefs[static_cast<size_t>(bone.parent)].world);
        }
        if (!p.IsFinite()) continue;
        bone.world = p;
        bone.posed = true;
    }

    for (int i = 0; i < key->GetObjectRefCount(); ++i) {
        ObjectRef* ref = key->GetObjectRef(i);
        ref->posed = false;
        const Key* next = nullptr;
        float f = 0;
        const Key* from = Tween(ref->timeline, ref->key, t, next, f);
        const Object* oA = from ? from->GetObject(0) : nullptr;
        if (!oA || !oA->sprite) continue;
        const Object* oB = next->GetObject(0) ? next->GetObject(0) : oA;
        Placement p = Mix(oA->GetPlacement(), oB->GetPlacement(), from->spin, f);
        if (ref->parent >= 0) {
            if (ref->parent >= bones || !key->boneRefs[static_cast<size_t>(ref->parent)].posed) continue;
            p = p.InSpaceOf(key->boneRefs[static_cast<size_t>(ref->parent)].world);
        }
        if (!p.IsFinite()) continue;
        // A pivot slides only while the image stays the same.
        const float g = oA->folder == oB->folder && oA->file == oB->file ? f : 0.0f;
        ref->world = p;
        ref->pivot =
            eng::Vec2(oA->pivot_x + g * (oB->pivot_x - oA->pivot_x), oA->pivot_y + g * (oB->pivot_y - oA->pivot_y));
        ref->sprite = oA->sprite;
        ref->posed = true;
    }
}

// --- Entity ------------------------------------------------------------------------------------------------------

int Entity::FindAnimation(const char* animationName) const {
    if (!animationName) return -1;
    for (int i = 0; i < animations.Count(); ++i)
        if (animations.At(i)->name == animationName) return i;
    return -1;
}

void Entity::HandOver(Animation* animation) const {
    animation->opacity = opacity;
    animation->blinkOn = blinkOn;
}

void Entity::Start(int index) {
    Animation* animation = animations.At(index);
    if (!animation) return;
    current = index;
    animation->Restart();
    BlinkStep(0);
    HandOver(animation);
    animation->Update(0);
}

void Entity::PlayAnimation(const char* animationName) { Start(FindAnimation(animationName)); }

void Entity::PlayAnimation(const char* animationName, bool loop) {
    int index = FindAnimation(animationName);
    if (Animation* animation = animations.At(index)) {
        animation->looping = loop;
        Start(index);
    }
}

void Entity::PlayAnimation(int index) { Start(index); }

void Entity::NextAnimation() {
    const int n = animations.Count();
    if (n == 0) return;
    Start(current + 1 >= n || current + 1 < 0 ? 0 : current + 1);
}

void Entity::BlinkStep(float dt) {
    if (blinkElapsed == 0) {
        blinkOn = true;
    } else if (blinkElapsed >= blinkDuration) {
        blinkOn = false;
        blinkElapsed = blinkDuration;
    } else if (blinkPhase >= blinkInterval) {
        blinkPhase -= blinkInterval;
        blinkOn = !blinkOn;
    }
    blinkElapsed += dt;
    blinkPhase += dt;
}

void Entity::Update(float dt) {
    BlinkStep(dt);
    Animation* animation = CurrentAnimation();
    if (!animation) return;
    HandOver(animation);
    animation->Update(dt);
}

int Entity::CurFrame(int index) const {
    const Animation* animation = CurrentAnimation();
    return animation && index == current ? animation->currentKey : -1;
}

bool Entity::Finish() const {
    const Animation* animation = CurrentAnimation();
    return animation && animation->IsDone();
}

std::string Entity::GetActionName() const {
    const Animation* animation = CurrentAnimation();
    return animation ? animation->name : std::string();
}

void Entity::SetColorAction(float duration, float interval) {
    blinkPhase = 0;
    blinkElapsed = 0;
    blinkInterval = interval;
    blinkDuration = duration;
}

void Entity::SetColorReset() {
    blinkPhase = 0;
    blinkOn = false;
    blinkElapsed = blinkDuration;
}

void Entity::SetBlend() {
    blend = true;
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->SetBlend();
}

void Entity::SetRGBColor(const eng::Color3B& c) {
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->SetRGBColor(c);
}

void Entity::SetPosition(const eng::Vec2& p) {
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->SetPosition(p);
}

void Entity::SetCallbackFunc(AnimationCallback fn, void* a, void* b) {
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->halfCallback.Set(fn, a, b);
}

void Entity::SetTimeCallbackFunc(AnimationCallback fn, float t, void* a, void* b) {
    for (int i = 0; i < animations.Count(); ++i) {
        animations.At(i)->timeCallback.Set(fn, a, b);
        animations.At(i)->callbackTime = t;
    }
}

void Entity::SetActionEndCallbackFunc(AnimationCallback fn, void* a, void* b) {
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->endCallback.Set(fn, a, b);
}

} // namespace SCMLHelper
