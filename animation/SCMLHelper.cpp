#include "animation/SCMLHelper.h"

#include "animation/SpriterNode.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"

#include <tinyxml2.h>

#include <cfloat>
#include <cmath>
#include <cstring>

float g_fSpriterScale = 1.0f;

namespace SCMLHelper {

namespace {

void ReadInt(const tinyxml2::XMLElement* e, const char* attribute, int32_t& out) {
    int v = 0;
    if (e->QueryIntAttribute(attribute, &v) == tinyxml2::XML_SUCCESS) out = v;
}

// Values that are not finite count as unparsable; finite ones are clamped into float's range so that
// narrowing them is always defined.
void ReadFloat(const tinyxml2::XMLElement* e, const char* attribute, float& out, double divisor = 1.0) {
    double v = 0;
    if (e->QueryDoubleAttribute(attribute, &v) != tinyxml2::XML_SUCCESS || !std::isfinite(v)) return;
    v /= divisor;
    if (v > FLT_MAX) v = FLT_MAX;
    if (v < -FLT_MAX) v = -FLT_MAX;
    out = static_cast<float>(v);
}

void ReadString(const tinyxml2::XMLElement* e, const char* attribute, std::string& out) {
    if (const char* v = e->Attribute(attribute)) out = v;
}

uint8_t ToOpacity(float value) {
    if (!(value > 0)) return 0; // also NaN
    if (value >= 255) return 255;
    return static_cast<uint8_t>(value);
}

} // namespace

// --- File --------------------------------------------------------------------------------------------------------

File::~File() {
    if (sprite) sprite->release();
}

void File::Init(const tinyxml2::XMLElement* element, bool frameCache) {
    useFrameCache = frameCache;
    if (!element) return;
    ReadInt(element, "id", id);
    ReadString(element, "name", name);
    ReadFloat(element, "width", width);
    ReadFloat(element, "height", height);
    MakeSprite();
}

void File::Clone(const File* source) {
    if (!source) return;
    id = source->id;
    name = source->name;
    width = source->width;
    height = source->height;
    useFrameCache = source->useFrameCache;
    MakeSprite();
}

void File::MakeSprite() {
    if (sprite) {
        sprite->release();
        sprite = nullptr;
    }
    if (name.empty()) return;
    // Asked first, so that a missing picture is simply no sprite rather than a line in the log.
    if (useFrameCache) {
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(name))
            sprite = eng::Sprite::createWithSpriteFrame(frame);
    } else if (eng::FileUtils::getInstance()->isFileExist(name)) {
        sprite = eng::Sprite::create(name.c_str());
    }
    if (sprite) sprite->retain();
}

// --- Folder ------------------------------------------------------------------------------------------------------

void Folder::Init(const tinyxml2::XMLElement* element, bool useFrameCache) {
    if (!element) return;
    ReadInt(element, "id", id);
    const char* n = element->Attribute("name");
    if (n && *n) name = n;
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        auto* file = new File();
        file->Init(child->ToElement(), useFrameCache);
        files.Add(file);
    }
}

void Folder::Clone(const Folder* source) {
    if (!source) return;
    id = source->id;
    name = source->name;
    for (int i = 0; i < source->files.Count(); ++i) {
        auto* file = new File();
        file->Clone(source->files.At(i));
        files.Add(file);
    }
}

// --- ObjectRef, Object ----------------------------------------------------------------------------------------------

void ObjectRef::Init(const tinyxml2::XMLElement* element) {
    if (!element) return;
    ReadInt(element, "id", id);
    ReadInt(element, "timeline", timeline);
    ReadInt(element, "key", key);
    ReadInt(element, "z_index", z_index);
}

void ObjectRef::Clone(const ObjectRef* source) {
    if (!source) return;
    id = source->id;
    timeline = source->timeline;
    key = source->key;
    z_index = source->z_index;
}

void Object::Init(const tinyxml2::XMLElement* element, SpriterNode* node) {
    if (!element) return;
    ReadInt(element, "folder", folder);
    ReadInt(element, "file", file);
    ReadFloat(element, "x", x);
    ReadFloat(element, "y", y);
    ReadFloat(element, "angle", angle);
    ReadFloat(element, "pivot_x", pivot_x);
    ReadFloat(element, "pivot_y", pivot_y);
    ReadInt(element, "z_index", z_index);
    ReadFloat(element, "scale_x", scale_x);
    ReadFloat(element, "scale_y", scale_y);
    ReadFloat(element, "a", a);
    sprite = node ? node->getSprite(folder, file) : nullptr;
}

void Object::Clone(const Object* source, SpriterNode* node) {
    if (!source) return;
    folder = source->folder;
    file = source->file;
    x = source->x;
    y = source->y;
    angle = source->angle;
    pivot_x = source->pivot_x;
    pivot_y = source->pivot_y;
    z_index = source->z_index;
    scale_x = source->scale_x;
    scale_y = source->scale_y;
    a = source->a;
    sprite = node ? node->getSprite(folder, file) : nullptr;
}

// --- Key, Timeline -------------------------------------------------------------------------------------------------

void Key::Init(const tinyxml2::XMLElement* element, SpriterNode* node) {
    if (!element) return;
    ReadInt(element, "id", id);
    ReadFloat(element, "time", time, 1000.0);
    int spin = 0;
    spinCounterClockwise = !(element->QueryIntAttribute("spin", &spin) == tinyxml2::XML_SUCCESS && spin == -1);
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "object_ref") == 0) {
            auto* ref = new ObjectRef();
            ref->Init(child);
            objectRefs.Add(ref);
        } else if (std::strcmp(child->Name(), "object") == 0) {
            auto* object = new Object();
            object->Init(child, node);
            objects.Add(object);
        }
    }
}

void Key::Clone(const Key* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    time = source->time;
    spinCounterClockwise = source->spinCounterClockwise;
    for (int i = 0; i < source->objectRefs.Count(); ++i) {
        auto* ref = new ObjectRef();
        ref->Clone(source->objectRefs.At(i));
        objectRefs.Add(ref);
    }
    for (int i = 0; i < source->objects.Count(); ++i) {
        auto* object = new Object();
        object->Clone(source->objects.At(i), node);
        objects.Add(object);
    }
}

void Timeline::Init(const tinyxml2::XMLElement* element, SpriterNode* node) {
    if (!element) return;
    ReadInt(element, "id", id);
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        auto* key = new Key();
        key->Init(child, node);
        keys.Add(key);
    }
}

void Timeline::Clone(const Timeline* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    for (int i = 0; i < source->keys.Count(); ++i) {
        auto* key = new Key();
        key->Clone(source->keys.At(i), node);
        keys.Add(key);
    }
}

// --- Animation ---------------------------------------------------------------------------------------------------

Animation::~Animation() { delete mainline; }

void Animation::Init(const tinyxml2::XMLElement* element, SpriterNode* node) {
    if (!element) return;
    ReadInt(element, "id", id);
    ReadString(element, "name", name);
    ReadFloat(element, "length", length, 1000.0);
    const char* loop = element->Attribute("looping");
    looping = !(loop && std::strcmp(loop, "false") == 0);
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "mainline") == 0) {
            auto* line = new Timeline();
            line->Init(child, node);
            delete mainline;
            mainline = line;
        } else if (std::strcmp(child->Name(), "timeline") == 0) {
            auto* line = new Timeline();
            line->Init(child, node);
            timelines.Add(line);
        }
    }
}

void Animation::Clone(const Animation* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    name = source->name;
    length = source->length;
    looping = source->looping;
    offset = source->offset;
    Restart();
    if (source->mainline) {
        auto* line = new Timeline();
        line->Clone(source->mainline, node);
        delete mainline;
        mainline = line;
    }
    for (int i = 0; i < source->timelines.Count(); ++i) {
        auto* line = new Timeline();
        line->Clone(source->timelines.At(i), node);
        timelines.Add(line);
    }
}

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
        float delta = oB->angle - oA->angle;
        if (timelineKeyA->IsSpinCounterClockwise()) {
            if (delta < 0) delta += 360;
        } else if (delta > 0) {
            delta -= 360;
        }
        float angle = oA->angle + g * delta;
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

void Animation::Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                       const eng::Color3B& parentColor) const {
    if (!mainline) return;
    const Key* key = mainline->GetKeyframe(currentKey);
    if (!key) return;
    for (int i = 0; i < key->GetObjectRefCount(); ++i) {
        const Object* object = FirstObject(key->GetObjectRef(i));
        if (!object || !object->sprite) continue;
        eng::Sprite* s = object->sprite;
        s->setColor(blinkOn ? eng::Color3B::red() : color);
        if (blend) s->setBlendFunc(eng::BlendFunc::additive());
        s->visit(renderer, toWorld, parentOpacity, parentColor);
    }
}

// --- Entity ------------------------------------------------------------------------------------------------------

void Entity::Clone(const Entity* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    name = source->name;
    current = source->current;
    for (int i = 0; i < source->animations.Count(); ++i) {
        auto* animation = new Animation();
        animation->Clone(source->animations.At(i), node);
        animations.Add(animation);
    }
}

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

void Entity::Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                    const eng::Color3B& parentColor) const {
    if (const Animation* animation = CurrentAnimation())
        animation->Render(renderer, toWorld, parentOpacity, parentColor);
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
