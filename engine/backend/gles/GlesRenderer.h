#pragma once
// The renderer over OpenGL ES 2.0, for hosts that own a GL context (the Java host's renderer thread). It draws
// with whatever context is current on the calling thread and makes none itself. It draws what the SDL renderer
// draws, the same way: straight-alpha pixels blended by their alpha (or added), quads batched while texture and
// blend mode stay the same, clips as scissor rectangles, textures uploaded from their pixels on first use.
#include "engine/Renderer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class GlesRenderer : public Renderer {
public:
    // A renderer for the context current on this thread, drawing into a surface of width × height pixels.
    // Null when no context is current or its shaders do not build.
    static GlesRenderer* create(int width, int height);
    // Frees what it made in the context, which must still be current.
    ~GlesRenderer() override;

    // The surface changed size (the view follows separately).
    void setSurfaceSize(int width, int height);
    int surfaceWidth() const { return m_width; }
    int surfaceHeight() const { return m_height; }
    // The host lost its context and made a new one current: everything made in the old one went with it. Makes
    // the program and buffers again; textures upload again when next drawn. False when the new context cannot
    // draw (the renderer then draws nothing until a later call succeeds).
    bool contextRecreated();

    void beginFrame(const Color4B& clear) override;
    void endFrame() override;
    void drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) override;
    void fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;

    // Textures held in the context now (for tests).
    size_t uploadedTextureCount() const { return m_uploaded.size(); }

private:
    struct GlVertex {
        float x, y, u, v;
        float u0, v0, u1, v1; // the quad's part of the texture
        uint8_t r, g, b, a;
    };
    struct Uploaded {
        unsigned name = 0; // 0: the picture cannot be drawn
        int width = 0, height = 0;
    };
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0; // y down from the surface's top
    };

    GlesRenderer(int width, int height);
    bool makeObjects();
    Uploaded upload(Texture2D* texture);
    void addVertices(const Vertex v[4]);
    void flush();
    void applyClip();
    static void forgetTexture(Texture2D* texture);

    int m_width = 0, m_height = 0;
    bool m_ready = false;
    unsigned m_program = 0;
    int m_pixelToClip = -1, m_halfTexel = -1;
    unsigned m_vertexBuffer = 0, m_indexBuffer = 0;
    unsigned m_white = 0; // 1 × 1 white texture for filled quads
    std::unordered_map<Texture2D*, Uploaded> m_uploaded;
    std::vector<GlVertex> m_vertices;
    unsigned m_batchTexture = 0;
    float m_batchHalfTexelU = 0, m_batchHalfTexelV = 0;
    bool m_batchAdditive = false;
    std::vector<PixelRect> m_clips;
};

} // namespace eng
