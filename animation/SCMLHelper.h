#pragma once
// The records of a loaded SCML animation: image folders and files, entities, animations, timelines, keys and
// the bones and objects they pose. Every record owns its children. References between records are positions in
// the lists (not the files' "id" attributes), so playback only follows indexes and never looks anything up by
// name.
//
// A mainline is read in one of two ways. Files of the old subset (sprites posed directly, no bones, none of the
// editor's extras) tween each object from its pose in one mainline key to its pose at the same position in the
// next mainline key. Files that use bones or the editor's extras are read as the editor means them: a mainline
// key only says which key of each timeline is current, every bone and object tweens along its own timeline to
// that timeline's next key, and children are placed in the space of their parent bone. The choice is made per
// entity (Entity::DecideReading).
//
// Reading and copying the records is in SCMLHelper.cpp, posing and playing them in SCMLPose.cpp, drawing them
// in SCMLDraw.cpp.
#include "engine/Renderer.h"
#include "engine/Types.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Sprite;
}
namespace tinyxml2 {
class XMLElement;
}

class SpriterNode;

// Every object position is divided by this when it is applied.
extern float g_fSpriterScale;

namespace SCMLHelper {

// Animation callbacks get the time step of the update that fired them and their two user pointers.
using AnimationCallback = void (*)(float, void*, void*);

struct Callback {
    AnimationCallback fn = nullptr;
    void* a = nullptr;
    void* b = nullptr;
    void Set(AnimationCallback f, void* pa, void* pb) {
        fn = f;
        a = pa;
        b = pb;
    }
};

// An ordered list of owned records. Any position may be asked for: outside the list the answer is null, which
// is how references into broken files are skipped instead of followed.
template <class T>
class List {
public:
    static constexpr int kInitialRoom = 50;

    List() { m_items.reserve(kInitialRoom); }
    ~List() { Clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void Add(T* item) { m_items.push_back(item); }
    int Count() const { return static_cast<int>(m_items.size()); }
    T* At(int i) const { return i >= 0 && i < Count() ? m_items[static_cast<size_t>(i)] : nullptr; }
    template <class Less>
    void StableSort(Less less) {
        std::stable_sort(m_items.begin(), m_items.end(), [&](const T* x, const T* y) { return less(*x, *y); });
    }
    void Clear() {
        for (T* item : m_items) delete item;
        m_items.clear();
    }

private:
    std::vector<T*> m_items;
};

// One image. Holds one reference to its own sprite.
struct File {
    int32_t id = 0;
    std::string name;
    float width = 0, height = 0;
    // The image's own pivot, used by objects whose key gives none; the same defaults as an object's.
    float pivot_x = 0, pivot_y = 1;
    bool useFrameCache = false;
    eng::Sprite* sprite = nullptr;

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // element may be null (a child that is not an element): the file stays empty but keeps its position.
    void Init(const tinyxml2::XMLElement* element, bool useFrameCache);
    void Clone(const File* source);

private:
    void MakeSprite();
};

struct Folder {
    int32_t id = 0;
    std::string name;
    List<File> files;

    void Init(const tinyxml2::XMLElement* element, bool useFrameCache);
    void Clone(const Folder* source);
    int GetFileCount() const { return files.Count(); }
    File* GetFile(int i) const { return files.At(i); }
};

// How a key eases into the next one: "curve_type" with the control values "c1" ... "c4". Quadratic to quintic
// are one-dimensional Bezier curves from 0 to 1 through the control values.
struct Curve {
    enum Type : uint8_t { Linear, Instant, Quadratic, Cubic, Quartic, Quintic };
    Type type = Linear;
    float c[4] = {0, 0, 0, 0};

    void Init(const tinyxml2::XMLElement* element);
    // The eased factor of a linear factor u in [0, 1].
    float Apply(float u) const;
};

// Where a bone or an object sits in its parent's space (or, once composed, in the animation's): position,
// angle in degrees counter-clockwise, scale and alpha.
struct Placement {
    float x = 0, y = 0;
    float angle = 0;
    float scale_x = 1, scale_y = 1;
    float a = 1;

    // This placement, given relative to `parent`, moved into the space `parent` itself is given in: the
    // position goes through the parent's rotation and scale, angles add (turned the other way under a
    // mirroring parent, one whose two scales differ in sign), scales and alpha multiply.
    Placement InSpaceOf(const Placement& parent) const;
    bool IsFinite() const;
};

// One bone of a mainline key: which timeline key poses it, and its parent bone (a position in the key's bone
// references, -1 for none). Playback keeps the bone's composed pose here.
struct BoneRef {
    int32_t id = 0;
    int32_t parent = -1;
    int32_t timeline = 0;
    int32_t key = 0;

    // --- playback ---
    Placement world;
    bool posed = false;

    void Init(const tinyxml2::XMLElement* element);
};

// One entry of a mainline key: which timeline key poses this object, and under which bone.
struct ObjectRef {
    int32_t id = 0;
    int32_t parent = -1; // a position in the key's bone references; -1: the animation's own space
    int32_t timeline = 0;
    int32_t key = 0;
    int32_t z_index = 0; // files of the old subset draw in the order of the references, not by this

    // --- playback, when timelines are followed: the composed pose, put on the sprite when it is drawn ---
    Placement world;
    eng::Vec2 pivot;
    eng::Sprite* sprite = nullptr; // not owned
    bool posed = false;

    void Init(const tinyxml2::XMLElement* element);
    void Clone(const ObjectRef* source);
};

// One sprite state of a timeline key.
struct Object {
    int32_t folder = 0;
    int32_t file = 0;
    float x = 0, y = 0;
    float angle = 0;                // degrees, counter-clockwise
    float pivot_x = 0, pivot_y = 1; // when the key gives none: the file's pivot
    int32_t z_index = 0;
    float scale_x = 1, scale_y = 1;
    float a = 1;
    eng::Sprite* sprite = nullptr; // the node's sprite of (folder, file); not owned

    Placement GetPlacement() const { return Placement{x, y, angle, scale_x, scale_y, a}; }

    void Init(const tinyxml2::XMLElement* element, SpriterNode* node);
    void Clone(const Object* source, SpriterNode* node);
};

struct Key {
    int32_t id = 0;
    float time = 0; // seconds
    bool spinCounterClockwise = true;
    // Which way angles turn towards the next key: 1 counter-clockwise, -1 clockwise, 0 not at all.
    int32_t spin = 1;
    Curve curve;
    // --- a timeline key: the object, or the bone, it poses ---
    List<Object> objects;
    bool hasBone = false;
    Placement bone;
    // --- a mainline key ---
    List<ObjectRef> objectRefs;
    std::vector<BoneRef> boneRefs;

    void Init(const tinyxml2::XMLElement* element, SpriterNode* node);
    void Clone(const Key* source, SpriterNode* node);
    float GetTime() const { return time; }
    bool IsSpinCounterClockwise() const { return spinCounterClockwise; }
    int GetObjectCount() const { return objects.Count(); }
    Object* GetObject(int i) const { return objects.At(i); }
    int GetObjectRefCount() const { return objectRefs.Count(); }
    ObjectRef* GetObjectRef(int i) const { return objectRefs.At(i); }
};

// A timeline, or the mainline.
struct Timeline {
    // What a timeline's keys pose ("object_type"): images, bones, or something that is never drawn (points,
    // boxes, sounds, ...).
    enum Type : uint8_t { Sprites, Bones, Undrawn };

    int32_t id = 0;
    Type type = Sprites;
    List<Key> keys;

    void Init(const tinyxml2::XMLElement* element, SpriterNode* node);
    void Clone(const Timeline* source, SpriterNode* node);
    int GetKeyframeCount() const { return keys.Count(); }
    Key* GetKeyframe(int i) const { return keys.At(i); }

private:
    void ForgetImagesUnlessSprites();
};

struct Animation {
    // --- from the file ---
    int32_t id = 0;
    std::string name;
    float length = 0; // seconds; a file without "length" gives 0: the first pose, held
    bool looping = true;
    Timeline* mainline = nullptr;
    List<Timeline> timelines;
    // Each bone and object follows its own timeline (the editor's reading); otherwise objects tween from one
    // mainline key's pose to the next one's. Decided for the whole entity once it is read.
    bool followTimelines = false;

    // --- playback ---
    float time = 0;
    int32_t currentKey = 0;
    bool done = false;
    eng::Vec2 offset;
    Callback halfCallback, timeCallback, endCallback;
    float callbackTime = -1;
    bool halfFired = false, timeFired = false;
    bool blinkOn = false;
    uint8_t opacity = 255;
    bool blend = false;
    eng::Color3B color = eng::Color3B::white();

    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void Init(const tinyxml2::XMLElement* element, SpriterNode* node);
    void Clone(const Animation* source, SpriterNode* node);

    void Update(float dt);
    // Poses the sprites for the current time, choosing the keys around it; fires nothing.
    void Pose();
    // Jumps to `seconds` from the start (wrapped into a pass when looping, else held at the end) and poses
    // there; fires nothing. For previews and tests.
    void PoseAt(float seconds);
    void Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                const eng::Color3B& parentColor) const;
    void Restart();
    // Anything beyond the old subset: bones, parents, curves, timelines of anything but images, or a mainline
    // that names one key of an object in two mainline keys in a row while its timeline goes on.
    bool UsesEditorFeatures() const;
    // Makes the animation follow its timelines; each mainline key then draws its objects by "z_index".
    void FollowTimelines();
    bool IsDone() const { return done; }
    void SetPosition(const eng::Vec2& p) { offset = p; }
    void SetBlend() { blend = true; }
    void SetRGBColor(const eng::Color3B& c) { color = c; }
    void SetColorAction(bool on) { blinkOn = on; }
    void setOpacity(uint8_t o) { opacity = o; }

private:
    // The first object of the timeline key a reference names, or null.
    Key* TimelineKey(const ObjectRef* ref) const;
    Object* FirstObject(const ObjectRef* ref) const;

    // The two readings of the mainline (see the top of this file).
    void PosePairs();
    void PoseTimelines();
    void RenderPairs(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                     const eng::Color3B& parentColor) const;
    void RenderTimelines(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                         const eng::Color3B& parentColor) const;
    // The timeline key a reference names and the factor towards that timeline's next key at `t` (seconds from
    // the start), eased by the key's curve; null when the reference leads nowhere.
    const Key* Tween(int32_t timeline, int32_t key, float t, const Key*& next, float& factor) const;

    // Counts restarts, so that an update can tell that one of its callbacks played this animation anew.
    unsigned m_restarts = 0;
};

struct Entity {
    // --- from the file ---
    int32_t id = 0;
    std::string name;
    List<Animation> animations;
    // The entity had children other than animations (the editor's object infos, character maps, variables).
    bool hasEditorNodes = false;

    // --- playback ---
    int32_t current = 0;
    float blinkPhase = 0;
    float blinkElapsed = 1.0f;
    float blinkInterval = 0.1f;
    float blinkDuration = 1.0f;
    bool blinkOn = false;
    uint8_t opacity = 255;
    bool blend = false;

    void SetId(int32_t v) { id = v; }
    void SetName(const std::string& v) { name = v; }
    void AddAnimation(Animation* animation) {
        if (animation) animations.Add(animation);
    }
    void Clone(const Entity* source, SpriterNode* node);
    // Once every child is read: an entity that uses anything beyond the old subset follows its timelines in
    // every animation.
    void DecideReading();

    Animation* CurrentAnimation() const { return animations.At(current); }
    void PlayAnimation(const char* animationName);
    void PlayAnimation(const char* animationName, bool loop);
    void PlayAnimation(int index);
    void NextAnimation();
    void Update(float dt);
    void Render(eng::Renderer& renderer, const eng::AffineTransform& toWorld, uint8_t parentOpacity,
                const eng::Color3B& parentColor) const;
    int CurFrame(int index) const;
    bool Finish() const;
    std::string GetActionName() const;
    void SetColorAction(float duration, float interval);
    void SetColorReset();
    void setOpacity(uint8_t o) { opacity = o; }
    void SetBlend();
    void SetRGBColor(const eng::Color3B& c);
    void SetPosition(const eng::Vec2& p);
    void SetCallbackFunc(AnimationCallback fn, void* a, void* b);
    void SetTimeCallbackFunc(AnimationCallback fn, float t, void* a, void* b);
    void SetActionEndCallbackFunc(AnimationCallback fn, void* a, void* b);

    // One step of the red blink, with the values from before the step.
    void BlinkStep(float dt);

private:
    // The blink state and opacity go to the current animation before it moves.
    void HandOver(Animation* animation) const;
    void Start(int index);
    int FindAnimation(const char* animationName) const;
};

} // namespace SCMLHelper
