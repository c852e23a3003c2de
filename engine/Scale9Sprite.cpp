#include "engine/Scale9Sprite.h"

#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>

namespace eng {

Scale9Sprite* Scale9Sprite::create(const char* file, const Rect& capInsets) {
    if (!file) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize())), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWith<Scale9Sprite>(&Scale9Sprite::initWithSpriteFrame, frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const char* name, const Rect& capInsets) {
    if (!name) return nullptr;
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name), capInsets);
}

Scale9Sprite::~Scale9Sprite() {
    if (m_frame) m_frame->release();
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->getTexture()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_capInsets = capInsets;
    setSpriteFrame(frame);
    setContentSize(getOriginalSize());
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || frame == m_frame) return;
    frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
}

Size Scale9Sprite::getOriginalSize() const { return m_frame ? m_frame->getRect().size : Size(); }

Rect Scale9Sprite::getCapInsets() const {
    Size o = getOriginalSize();
    if (m_capInsets.size.width <= 0 || m_capInsets.size.height <= 0)
        return Rect(o.width / 3, o.height / 3, o.width / 3, o.height / 3);
    return m_capInsets;
}

void Scale9Sprite::patches(Rect dest[9], Rect source[9]) const {
    Size o = getOriginalSize();
    Rect c = getCapInsets();
    // Picture columns and rows (y down): left cap, centre, right cap; top cap, centre, bottom cap.
    float left = std::max(0.0f, std::min(c.getMinX(), o.width));
    float right = std::max(0.0f, o.width - std::max(left, std::min(c.getMaxX(), o.width)));
    float top = std::max(0.0f, std::min(c.getMinY(), o.height));
    float bottom = std::max(0.0f, o.height - std::max(top, std::min(c.getMaxY(), o.height)));
    const float srcX[4] = {0, left, o.width - right, o.width};
    const float srcY[4] = {0, top, o.height - bottom, o.height};

    // Node columns (x right) and rows (y up): the caps keep their size unless the size is smaller than both.
    const Size& s = getContentSize();
    float l = left, r = right;
    if (l + r > s.width && l + r > 0) {
        float f = s.width / (l + r);
        l *= f;
        r *= f;
    }
    float t = top, b = bottom;
    if (t + b > s.height && t + b > 0) {
        float f = s.height / (t + b);
        t *= f;
        b *= f;
    }
    const float dstX[4] = {0, l, s.width - r, s.width};
    // Row 0 is the top row: it spans from the top of the node down by the top cap.
    const float dstYTop[4] = {s.height, s.height - t, b, 0};

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            int i = row * 3 + col;
            float w = dstX[col + 1] - dstX[col], h = dstYTop[row] - dstYTop[row + 1];
            float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
                dest[i] = Rect(dstX[col], dstYTop[row + 1], 0, 0);
                source[i] = Rect(srcX[col], srcY[row], 0, 0);
                continue;
            }
            dest[i] = Rect(dstX[col], dstYTop[row + 1], w, h);
            source[i] = Rect(srcX[col], srcY[row], sw, sh);
        }
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!m_frame || !m_frame->getTexture()) return;
    const Color3B& c = displayedColor();
    Color4B color(c.r, c.g, c.b, displayedOpacity());
    if (color.a == 0) return;
    Texture2D* texture = m_frame->getTexture();
    const Rect& fr = m_frame->getRect();
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    float ph = fr.size.height;
    bool rotated = m_frame->isRotated();
    // A point of the picture (y down) as texture coordinates; a frame stored turned 90° clockwise puts the
    // picture's (x, y) at (h - y, x) of its block, as the sprite does.
    auto uv = [&](float px, float py) {
        float sx = rotated ? ph - py : px;
        float sy = rotated ? px : py;
        return Vec2((fr.origin.x + sx) / tw, (fr.origin.y + sy) / th);
    };

    Rect dest[9], source[9];
    patches(dest, source);
    // Neighbouring patches share their edges: each corner of the 4 x 4 grid is computed once, so two pieces
    // meet at exactly the same point and a renderer that puts points on whole pixels leaves no hairline.
    const Size& size = getContentSize();
    const float xs[4] = {dest[0].getMinX(), dest[1].getMinX(), dest[2].getMinX(), size.width};
    const float ys[4] = {size.height, dest[0].getMinY(), dest[3].getMinY(), dest[6].getMinY()}; // top down
    Vec2 grid[4][4];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) grid[row][col] = toWorld.apply({xs[col], ys[row]});
    Vertex v[4];
    for (int i = 0; i < 9; ++i) {
        const Rect& d = dest[i];
        const Rect& s = source[i];
        if (d.size.width <= 0 || d.size.height <= 0) continue;
        const int row = i / 3, col = i % 3;
        v[0] = Vertex{grid[row + 1][col], uv(s.getMinX(), s.getMaxY()), color};
        v[1] = Vertex{grid[row + 1][col + 1], uv(s.getMaxX(), s.getMaxY()), color};
        v[2] = Vertex{grid[row][col], uv(s.getMinX(), s.getMinY()), color};
        v[3] = Vertex{grid[row][col + 1], uv(s.getMaxX(), s.getMinY()), color};
        renderer.drawQuad(texture, v, m_blend);
    }
}

} // namespace eng
