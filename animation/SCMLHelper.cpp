// Reading SCML files into the records and copying the records from one node to another: the loader's half of
// SCMLHelper (posing is in SCMLPose.cpp, drawing in SCMLDraw.cpp). Reading also decides, per entity, which of
// the two readings of the mainline its animations follow.
#include "animation/SCMLHelper.h"

#include "animation/SpriterNode.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"

#include <tinyxml2.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace SCMLHelper {

namespace {

// A missing or unparsable attribute leaves `out` as it was, so the record's member initialisers
// serve as the defaults of the format: a reference without "parent" keeps -1, for instance. The
// float and string readers below work the same way.
void ReadInt(const tinyxml2::XMLElement* e, const char* attribute, int32_t& out) {
    int v = 0;
    if (e->QueryIntAttribute(attribute, &v) == tinyxml2::XML_SUCCESS) out = v;
}

// Values that are not finite count as unparsable; finite ones are clamped into float's range so that
// narrowing them is always defined.
void ReadFloat(const tinyxml2::XMLElement* e, const char* attribute, float& out, double divisor = 1.0) {
    double v = 0;
    if (e->QueryDoubleAttribute(attribute, &v) != tinyxml2::XML_SUCCESS || !std::isfinite(v)) return;
    // The division happens in double and before the clamp, so the range check applies to the value
    // that is stored. The times use a divisor of 1000: "250" becomes 0.25 seconds.
    v /= divisor;
    if (v > FLT_MAX) v = FLT_MAX;
    if (v < -FLT_MAX) v = -FLT_MAX;
    out = static_cast<float>(v);
}

void ReadString(const tinyxml2::XMLElement* e, const char* attribute, std::string& out) {
    if (const char* v = e->Attribute(attribute)) out = v;
}

// Attributes that are absent keep the Placement defaults, so a bone given just "x" and "y" has
// angle 0, scale 1 and alpha 1.
void ReadPlacement(const tinyxml2::XMLElement* e, Placement& p) {
    ReadFloat(e, "x", p.x);
    ReadFloat(e, "y", p.y);
    ReadFloat(e, "angle", p.angle);
    ReadFloat(e, "scale_x", p.scale_x);
    ReadFloat(e, "scale_y", p.scale_y);
    ReadFloat(e, "a", p.a);
}

} // namespace

// --- Curve -------------------------------------------------------------------------------------------------------

void Curve::Init(const tinyxml2::XMLElement* element) {
    // Without "curve_type" the key stays linear, and "c1" to "c4" are not looked at.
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
    // All four values are read whatever the type; Apply uses as many as the type needs, one for
    // Quadratic up to four for Quintic.
    const char* names[] = {"c1", "c2", "c3", "c4"};
    for (int i = 0; i < 4; ++i) ReadFloat(element, names[i], c[i]);
}

// --- File --------------------------------------------------------------------------------------------------------

File::~File() {
    // Gives back the reference that MakeSprite took.
    if (sprite) sprite->release();
}

// The flag is stored before the null check, so that an empty file also carries it on to its
// copies.
void File::Init(const tinyxml2::XMLElement* element, bool frameCache) {
    useFrameCache = frameCache;
    if (!element) return;
    ReadInt(element, "id", id);
    ReadString(element, "name", name);
    ReadFloat(element, "width", width);
    ReadFloat(element, "height", height);
    ReadFloat(element, "pivot_x", pivot_x);
    ReadFloat(element, "pivot_y", pivot_y);
    // Comes last because MakeSprite works from `name` and `useFrameCache`.
    MakeSprite();
}

// The copy makes a sprite of its own instead of sharing the source's. Posing writes position,
// scale and opacity straight onto the sprite, so two nodes with a common sprite would overwrite
// each other's pose.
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
    // Drops the sprite of an earlier call first and clears the pointer, because the return for an
    // empty name below would otherwise leave it pointing at a released sprite.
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
    // This is the one reference the file holds; it is matched by the release above or in the
    // destructor. Objects and object references borrow the pointer without retaining it.
    if (sprite) sprite->retain();
}

// --- Folder ------------------------------------------------------------------------------------------------------

void Folder::Init(const tinyxml2::XMLElement* element, bool useFrameCache) {
    if (!element) return;
    ReadInt(element, "id", id);
    const char* n = element->Attribute("name");
    // An empty "name" counts as none and leaves the field alone, unlike ReadString, which would
    // store the empty text.
    if (n && *n) name = n;
    // Walks nodes, not just elements, since files are referred to by position. An XML comment
    // between two images takes a position too: the images are then 0 and 2, and 1 is an empty file
    // without a sprite.
    for (const tinyxml2::XMLNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        auto* file = new File();
        file->Init(child->ToElement(), useFrameCache);
        files.Add(file);
    }
}

// Appends to the list, so the target must be a fresh folder; files already there would shift the
// positions that objects refer to.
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
    // There is no null check here: the caller must pass an element, as Key::Init does by walking
    // child elements.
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

// Copies what came from the file and leaves the playback fields at their defaults. The copy
// therefore counts as unposed and never borrows a sprite of the source's node.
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
    // The image's pivot goes in first and the key's own attributes overwrite it below, each by
    // itself. With an image pivot of (0.5, 0.5) and a key that gives just pivot_y="0", the result
    // is (0.5, 0). This needs the node's folders to be loaded before its entities.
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
    // Looked up in the new node, because the source's pointer belongs to a file of the source's
    // node and would dangle once that is gone. The new node must already have its folders. The
    // pivot needs no such lookup, as it was settled when the source was read.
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
    // True for a spin of 0 as well; tweening goes by `spin`, which tells the three cases apart.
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
            // The order of the entries matters: a "parent" is an index into this vector, and
            // posing accepts just parents that come earlier in it.
            boneRefs.emplace_back();
            boneRefs.back().Init(child);
        } else if (std::strcmp(child->Name(), "bone") == 0 && !hasBone) {
            // The first bone of a key counts and later ones are ignored. The flag is set even if
            // the element has no attributes, since posing skips a timeline key without a bone.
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
    // Copying the vector brings the source's playback state along; clearing the flag marks those
    // composed poses as invalid until PoseTimelines makes new ones.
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
    // Without "object_type" the timeline stays Sprites, which also covers the mainline. A kind
    // other than "sprite" or "bone", such as "box", becomes Undrawn.
    if (const char* kind = element->Attribute("object_type"))
        type = std::strcmp(kind, "sprite") == 0 ? Sprites : std::strcmp(kind, "bone") == 0 ? Bones : Undrawn;
    // Each child element becomes a key whatever its name, so a key's index is its place among the
    // child elements.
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
    // Needed again after copying, because Object::Clone has just looked the sprites up afresh.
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
    // Just the exact text "false" turns looping off; a missing attribute or any other spelling
    // loops.
    looping = !(loop && std::strcmp(loop, "false") == 0);
    for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "mainline") == 0) {
            auto* line = new Timeline();
            line->Init(child, node);
            // If there are several mainlines, the last one wins and the earlier one is freed.
            delete mainline;
            mainline = line;
        } else if (std::strcmp(child->Name(), "timeline") == 0) {
            auto* line = new Timeline();
            line->Init(child, node);
            timelines.Add(line);
        }
    }
}

// Callbacks, tint, blink, blend and opacity are not taken over; the copy starts with their
// defaults. As with the other records, the timelines are appended, so the target should be new.
void Animation::Clone(const Animation* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    name = source->name;
    length = source->length;
    looping = source->looping;
    // Enough by itself: the source's object references are already sorted by "z_index", and
    // Key::Clone keeps their order.
    followTimelines = source->followTimelines;
    offset = source->offset;
    // Sets the copy to its beginning, wherever the source is in its playback.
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
            // Null, and so no match, when a single pass has no following key or that key has fewer
            // objects. A looping mainline with one key is followed by itself, so an object whose
            // timeline has several keys then counts as held.
            const ObjectRef* then = following ? following->GetObjectRef(i) : nullptr;
            const Timeline* line = timelines.At(ref->timeline);
            // Take a timeline of three keys and two mainline keys in a row that both name key 1:
            // the object is still moving towards key 2, so the answer is true. If both name key 2,
            // there is nowhere left to go unless the animation loops.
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
    // The sort is stable, so objects of equal "z_index" keep the file's order: depths 2, 0, 2 draw
    // as second, first, third. Parent links stay valid because they index the bone references,
    // which are not moved. The pairwise reading could not bear this sort, as it matches objects of
    // neighbouring keys by position.
    for (int k = 0; mainline && k < mainline->GetKeyframeCount(); ++k)
        mainline->GetKeyframe(k)->objectRefs.StableSort(
            [](const ObjectRef& a, const ObjectRef& b) { return a.z_index < b.z_index; });
}

// --- Entity ------------------------------------------------------------------------------------------------------

void Entity::Clone(const Entity* source, SpriterNode* node) {
    if (!source) return;
    id = source->id;
    name = source->name;
    // The choice of reading travels with the copy, here and in each animation, so DecideReading
    // need not run again.
    hasEditorNodes = source->hasEditorNodes;
    // The copy shows the same animation as the source, but from its start, since Animation::Clone
    // restarts it.
    current = source->current;
    for (int i = 0; i < source->animations.Count(); ++i) {
        auto* animation = new Animation();
        animation->Clone(source->animations.At(i), node);
        animations.Add(animation);
    }
}

void Entity::DecideReading() {
    bool editor = hasEditorNodes;
    // All checks finish before any animation is switched, because UsesEditorFeatures compares
    // references by position and the switch reorders them. The loop stops at the first hit: one
    // animation with a bone is enough to change the reading of its plain siblings too.
    for (int i = 0; i < animations.Count() && !editor; ++i) editor = animations.At(i)->UsesEditorFeatures();
    if (!editor) return;
    for (int i = 0; i < animations.Count(); ++i) animations.At(i)->FollowTimelines();
}

} // namespace SCMLHelper
