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

void ReadPlacement(const tinyxml2::XMLElement* e, Placement& p) {
    ReadFloat(e, "x", p.x);
    ReadFloat(e, "y", p.y);
    ReadFloat(e, "angle", p.angle);
    ReadFloat(e, "scale_x", p.scale_x);
    ReadFloat(e, "scale_y", p.scale_y);
    ReadFloat(e, "a", p.a);
}

} // namespace

// --- Curve, Placement ----------------------------------------------------------------------------------------------

void Curve::Init(const tinyxml2::XMLElement* element) {
    const char* name = element->Attribute("curve_type");
    if (!name) return;
    static const struct {
        const char* name;
        Type type;
    } kTypes[] = {
        {"instant", Instant}, {"quadratic", Quadratic}, {"cubic", Cubic}, {"quartic", Quartic}, {"quintic", Quintic}};
    type = Linear; // also for the types not read ("bezier")
    for (const auto& t : kTypes)
        if (std::strcmp(name, t.name) == 0) type = t.type;
    const char* names[] = {"c1", "c2", "c3", "c4"};
    for (int i = 0; i < 4; ++i) ReadFloat(element, names[i], c[i]);
}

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
    ReadFloat(element, "pivot_x", pivot_x);
    ReadFloat(element, "pivot_y", pivot_y);
    MakeSprite();
}

void File::Clone(const File* source) {
    if (!source) return;
    id = source->id;
    name = source->name;
    width = source->width;
    height = source->height;
    pivot_x = source->pivot_x;
    pivot_y = source->pivot_y;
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

// --- BoneRef, ObjectRef, Object -------------------------------------------------------------------------------------

void BoneRef::Init(const tinyxml2::XMLElement* element) {
    ReadInt(element, "id", id);
    ReadInt(element, "parent", parent);
    ReadInt(element, "timeline", timeline);
    ReadInt(element, "key", key);
}

void ObjectRef::Init(const tinyxml2::XMLElement* element) {
    if (!element) return;
    ReadInt(element, "id", id);
    ReadInt(element, "parent", parent);
    ReadInt(element, "timeline", timeline);
    ReadInt(element, "key", key);
    ReadInt(element, "z_index", z_index);
}

void ObjectRef::Clone(const ObjectRef* source) {
    if (!source) return;
    id = source->id;
    parent = source->parent;
    timeline = source->timeline;
    key = source->key;
    z_index = source->z_index;
}

void Object::Init(const tinyxml2::XMLElement* element, SpriterNode* node) {
    if (!element) return;
    ReadInt(element, "folder", folder);
    ReadInt(element, "file", file);
    if (const File* image = node ? node->getFile(folder, file) : nullptr) {
        pivot_x = image->pivot_x;
        pivot_y = image->pivot_y;
    }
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
    int value = 1;
    if (element->QueryIntAttribute("spin", &value) == tinyxml2::XML_SUCCESS)
        spin = value == -1 ? -1 : value == 0 ? 0 : 1;
    spinCounterClockwise = spin != -1;
    curve.Init(element);
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "object_ref") == 0) {
            auto* ref = new ObjectRef();
            ref->Init(child);
            objectRefs.Add(ref);
        } else if (std::strcmp(child->Name(), "object") == 0) {
            auto* object = new Object();
            object->Init(child, node);
            objects.Add(object);
        } else if (std::strcmp(child->Name(), "bone_ref") == 0) {
            boneRefs.emplace_back();
            boneRefs.back().Init(child);
        } else if (std::strcmp(child->Name(), "bone") == 0 && !hasBone) {
            hasBone = true;
            ReadPlacement(child, bone);
        }
    }
}

void Key::Clone(const Key* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    time = source->time;
    spinCounterClockwise = source->spinCounterClockwise;
    spin = source->spin;
    curve = source->curve;
    hasBone = source->hasBone;
    bone = source->bone;
    boneRefs = source->boneRefs;
    for (BoneRef& ref : boneRefs) ref.posed = false;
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
    if (const char* kind = element->Attribute("object_type"))
        type = std::strcmp(kind, "sprite") == 0 ? Sprites : std::strcmp(kind, "bone") == 0 ? Bones : Undrawn;
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        auto* key = new Key();
        key->Init(child, node);
        keys.Add(key);
    }
    ForgetImagesUnlessSprites();
}

void Timeline::Clone(const Timeline* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    type = source->type;
    for (int i = 0; i < source->keys.Count(); ++i) {
        auto* key = new Key();
        key->Clone(source->keys.At(i), node);
        keys.Add(key);
    }
    ForgetImagesUnlessSprites();
}

void Timeline::ForgetImagesUnlessSprites() {
    if (type == Sprites) return;
    // Points, boxes and the like name no image; their objects would otherwise show folder 0, file 0.
    for (int k = 0; k < keys.Count(); ++k)
        for (int o = 0; o < keys.At(k)->GetObjectCount(); ++o) keys.At(k)->GetObject(o)->sprite = nullptr;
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
    followTimelines = source->followTimelines;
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

void Animation::Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                       const eng::Color3B& parentColor) const {
    if (!mainline) return;
    if (followTimelines) RenderTimelines(renderer, toWorld, parentOpacity, parentColor);
    else RenderPairs(renderer, toWorld, parentOpacity, parentColor);
}

void Animation::RenderTimelines(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                                const eng::Color3B& parentColor) const {
    const Key* key = mainline->GetKeyframe(currentKey);
    if (!key) return;
    // Each object's pose goes onto its sprite just before it is drawn, so objects that show the same image
    // each appear with their own.
    for (int i = 0; i < key->GetObjectRefCount(); ++i) {
        const ObjectRef* ref = key->GetObjectRef(i);
        if (!ref->posed || !ref->sprite) continue;
        eng::Sprite* s = ref->sprite;
        s->setPosition(eng::Vec2(offset.x + ref->world.x / g_fSpriterScale, offset.y + ref->world.y / g_fSpriterScale));
        s->setRotation(-ref->world.angle);
        s->setScaleX(ref->world.scale_x);
        s->setScaleY(ref->world.scale_y);
        s->setOpacity(ToOpacity(ref->world.a * opacity));
        s->setAnchorPoint(ref->pivot);
        s->setColor(blinkOn ? eng::Color3B::red() : color);
        if (blend) s->setBlendFunc(eng::BlendFunc::additive());
        s->visit(renderer, toWorld, parentOpacity, parentColor);
    }
}

bool Animation::UsesEditorFeatures() const {
    const int n = mainline ? mainline->GetKeyframeCount() : 0;
    for (int k = 0; k < n; ++k) {
        const Key* key = mainline->GetKeyframe(k);
        if (!key->boneRefs.empty() || key->curve.type != Curve::Linear) return true;
        // The editor keeps naming an object's last key in the mainline keys that follow until the object is
        // keyed again, while the object goes on moving towards its timeline's next key. Read pose to pose, it
        // would stand still instead.
        const Key* following = mainline->GetKeyframe(k + 1 < n ? k + 1 : looping ? 0 : -1);
        for (int i = 0; i < key->GetObjectRefCount(); ++i) {
            const ObjectRef* ref = key->GetObjectRef(i);
            if (ref->parent >= 0) return true;
            const ObjectRef* then = following ? following->GetObjectRef(i) : nullptr;
            const Timeline* line = timelines.At(ref->timeline);
            if (then && line && then->timeline == ref->timeline && then->key == ref->key &&
                line->GetKeyframeCount() > 1 && (looping || ref->key < line->GetKeyframeCount() - 1))
                return true;
        }
    }
    for (int t = 0; t < timelines.Count(); ++t) {
        const Timeline* line = timelines.At(t);
        if (line->type != Timeline::Sprites) return true;
        for (int k = 0; k < line->GetKeyframeCount(); ++k)
            if (line->GetKeyframe(k)->curve.type != Curve::Linear) return true;
    }
    return false;
}

void Animation::FollowTimelines() {
    followTimelines = true;
    for (int k = 0; mainline && k < mainline->GetKeyframeCount(); ++k)
        mainline->GetKeyframe(k)->objectRefs.StableSort(
            [](const ObjectRef& a, const ObjectRef& b) { return a.z_index < b.z_index; });
}

void Animation::RenderPairs(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                            const eng::Color3B& parentColor) const {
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
    hasEditorNodes = source->hasEditorNodes;
    current = source->current;
    for (int i = 0; i < source->animations.Count(); ++i) {
        auto* animation = new Animation();
        animation->Clone(source->animations.At(i), node);
        animations.Add(animation);
    }
}

void Entity::DecideReading() {
    bool editor = hasEditorNodes;
    for (int i = 0; i < animations.Count() && !editor; ++i) editor = animations.At(i)->UsesEditorFeatures();
    if (!editor) return;
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->FollowTimelines();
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
