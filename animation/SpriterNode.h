#pragma once
// A sprite node that plays a cut-out animation loaded from an SCML file: every frame it advances the current
// animation, poses its bones and image sprites for the play time and draws the images itself, inside its own
// coordinate space (the two ways a mainline is read are told at the top of SCMLHelper.h).
#include "animation/SCMLHelper.h"
#include "engine/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SpriterNode : public eng::Sprite {
public:
    using AnimationCallback = SCMLHelper::AnimationCallback;

    // Loads `file`; null when it cannot be read. Like every engine create(), the node comes back autoreleased:
    // add it to a parent (or retain it) within the frame.
    static SpriterNode* create(const char* file, bool useFrameCache);
    // An independent player of `base`'s tree with sprites of its own; autoreleased; null for a null base.
    static SpriterNode* createFromBase(SpriterNode* base);

    SpriterNode() = default;
    ~SpriterNode() override;

    void update(float dt) override;
    void cleanup() override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity,
               const eng::Color3B& parentColor) override;
    void draw(eng::Renderer& renderer, const eng::AffineTransform& toWorld) override;
    // Fades reach the parts through this: it is the opacity every part's alpha is multiplied with.
    void setOpacity(uint8_t opacity) override;
    // The loader: false only when the file cannot be read.
    bool initWithFile(const char* path) override;
    // Mirrors the whole drawing left to right about the node's origin.
    void setFlipX(bool flag) override;

    // The loader's parse of a file's bytes; `path` is only recorded as the file name.
    bool initWithData(const char* data, size_t size, const char* path);
    bool initWithBase(SpriterNode* base);
    eng::Sprite* getSprite(int folder, int file) const;
    // The image record of that file, or null when either position is out of range.
    const SCMLHelper::File* getFile(int folder, int file) const;

    // --- playback, on the current entity ---
    void Play(int index);
    void Play(const char* name);
    void Play(const char* name, bool loop);
    void PlayNext();
    // Poses the current animation `seconds` from its start, firing no callback: previews and tests.
    void PoseAt(float seconds);
    std::string GetActionName() const;
    int CurFrame(int index) const;
    bool Finish() const;
    void Blink(float duration, float interval);
    void BlinkReset();
    void SetRGBColor(const eng::Color3B& color);
    void SetTimebase(float t) { timebase = t; }
    void SetBlend();
    void SetCallbackFunc(AnimationCallback fn, void* a, void* b);
    void SetTimeCallbackFunc(AnimationCallback fn, float time, void* a, void* b);
    void SetActionEndCallbackFunc(AnimationCallback fn, void* a, void* b);

    SCMLHelper::Entity* GetEntity() const { return entities.At(currentEntity); }

    SCMLHelper::List<SCMLHelper::Folder> folders;
    SCMLHelper::List<SCMLHelper::Entity> entities;
    bool useFrameCache = false;
    std::string fileName;
    int32_t currentEntity = 0;
    float timebase = 1.0f;
    bool flipped = false;
    bool scheduled = false;

private:
    // Plays nested deeper than this (callbacks that play, whose play fires them again) are ignored.
    static constexpr int kMaxNestedPlays = 8;

    void ClearTree();
    void StartUpdates();
    // Shows the first pose at once, so that a node drawn before its first update does not flash unposed parts.
    void PoseNow();
    template <class F>
    void Playing(F play);

    uint8_t m_parentOpacity = 255;
    int m_playDepth = 0;
};
