#pragma once
// The one drawing interface of the engine. Nodes hand it quads in design points; the backend maps design points
// to pixels (the director's show-all view) and batches consecutive quads of one texture and blend mode.
#include "engine/Types.h"

namespace eng {

class Texture2D;

struct Vertex {
    Vec2 pos; // design points, y up
    Vec2 uv;  // 0..1, v down
    Color4B color;
};

struct RenderStats {
    unsigned quads = 0;
    unsigned batches = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // The mapping of design points onto the target's pixels.
    void setView(float scale, float offsetX, float offsetY, float targetHeightPixels) {
        m_scale = scale;
        m_offsetX = offsetX;
        m_offsetY = offsetY;
        m_targetHeight = targetHeightPixels;
    }
    // Design point → pixel (y down).
    Vec2 toPixels(const Vec2& p) const {
        return {m_offsetX + p.x * m_scale, m_targetHeight - (m_offsetY + p.y * m_scale)};
    }

    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // Vertices in order bottom-left, bottom-right, top-left, top-right.
    virtual void drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) = 0;
    virtual void fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) = 0;
    // Clipping in design points; nested clips intersect.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    const RenderStats& stats() const { return m_stats; }

protected:
    RenderStats m_stats;
    float m_scale = 1, m_offsetX = 0, m_offsetY = 0, m_targetHeight = 0;
};

// Counts what would be drawn; for benchmarks and tests that need no pixels.
class CountingRenderer : public Renderer {
public:
    void beginFrame(const Color4B&) override {
        m_stats = {};
        m_lastTexture = nullptr;
        m_haveLast = false;
    }
    void endFrame() override {}
    void drawQuad(Texture2D* texture, const Vertex[4], const BlendFunc& blend) override {
        ++m_stats.quads;
        if (!m_haveLast || texture != m_lastTexture || blend != m_lastBlend) ++m_stats.batches;
        m_haveLast = true;
        m_lastTexture = texture;
        m_lastBlend = blend;
    }
    void fillQuad(const Vec2[4], const Color4B&, const BlendFunc&) override {
        ++m_stats.quads;
        ++m_stats.batches;
        m_haveLast = false;
    }
    void pushClip(const Rect&) override { m_haveLast = false; }
    void popClip() override { m_haveLast = false; }

private:
    Texture2D* m_lastTexture = nullptr;
    BlendFunc m_lastBlend;
    bool m_haveLast = false;
};

} // namespace eng
