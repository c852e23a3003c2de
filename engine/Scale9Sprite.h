#pragma once
// A nine-slice sprite: a picture cut by its cap insets into corners, edges and centre. When the sprite is
// stretched to its preferred size the corners keep their pixel size, the edges stretch along their length and
// the centre fills the rest. A size smaller than the two corners together shrinks the corners to fit.
#include "engine/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    // capInsets: the centre part of the picture, in the picture's pixels from its top-left corner; an empty
    // rectangle means the middle third in each direction. Null when the picture or frame does not exist.
    static Scale9Sprite* create(const char* file, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const char* name, const Rect& capInsets = Rect());
    ~Scale9Sprite() override;

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // The preferred size is the content size.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    Size getOriginalSize() const;
    // The insets in use (the middle third when none were given).
    Rect getCapInsets() const;
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return m_frame; }
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The nine patches for the current size: where each is drawn (node space, y up) and which part of the
    // picture it shows (pixels of the picture, y down), row by row from the top-left. Empty patches have a
    // zero-size rectangle.
    void patches(Rect dest[9], Rect source[9]) const;

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    SpriteFrame* m_frame = nullptr;
    Rect m_capInsets;
    BlendFunc m_blend = BlendFunc::alphaPremultiplied();
};

} // namespace eng
