#pragma once
// Sprite frames (a rectangle of a texture, possibly stored rotated and trimmed), the cache that sprite-sheet
// plists fill, and the sprite node that draws one frame.
#include "engine/Node.h"

#include <map>
#include <string>

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rect: the frame's pixels in the texture (y down), in the frame's unrotated size; rotated: stored turned
    // 90° clockwise; offset: centre of the trimmed picture relative to the centre of the untrimmed one (y up);
    // originalSize: the untrimmed size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();
    ~SpriteFrameCache();

    // Loads a sprite-sheet plist (formats 0 to 3) and its texture (the one the plist names, else the plist's
    // name with .png). Returns false when the plist or its texture cannot be read; frames already present keep
    // their first definition.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithData(const std::string& plistText, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();
    size_t size() const { return m_frames.size(); }

private:
    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, bool> m_loadedFiles;
};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const char* file);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const char* name);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const char* file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* name);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    virtual void setSpriteFrame(SpriteFrame* frame);
    // The frame currently shown (a frame made from the texture rectangle when the sprite has none).
    SpriteFrame* getSpriteFrame() const { return m_frame; }
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame == m_frame; }
    Texture2D* getTexture() const;

    virtual void setFlipX(bool flip) { m_flipX = flip; }
    bool isFlipX() const { return m_flipX; }
    virtual void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipY() const { return m_flipY; }
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

    // The four corners of the drawn quad in node space and their texture coordinates (bl, br, tl, tr).
    void quadGeometry(Vec2 pos[4], Vec2 uv[4]) const;

protected:
    SpriteFrame* m_frame = nullptr;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend = BlendFunc::alphaPremultiplied();
};

} // namespace eng
