/*
 * Turns quads into batches of vertices and draws them through one shader program in the current GL
 * context. drawQuad and fillQuad append to m_vertices while texture and blend mode stay the same;
 * a change of either, a clip change, the end of the frame or the destruction of an uploaded
 * texture flushes the batch. beginFrame sets the GL state that flush depends on, so drawing
 * belongs between beginFrame and endFrame. Textures are cached by object address, and a destroy
 * hook shared by the live renderers removes their entries.
 */
#include "engine/backend/gles/GlesRenderer.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

namespace {

// Quads per draw call: their indices must fit in 16 bits, the only index type ES 2.0 guarantees.
constexpr int kQuadsPerDraw = 2048;

// These slots tie three places together: link binds the shader's names to them, and beginFrame
// points them at the fields of GlVertex and enables them.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kFrame = 2, kColor = 3 };

// Vertices come in pixels (y down, the surface's top-left at 0,0); u_pixelToClip maps them onto clip space.
const char kVertexShader[] = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_frame;
attribute vec4 a_color;
uniform vec2 u_pixelToClip;
varying vec2 v_texCoord;
varying vec4 v_frame;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_pixelToClip + vec2(-1.0, 1.0), 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_frame = a_frame;
    v_color = a_color;
}
)";

// The texture's colour times the vertex colour, alpha included, as the SDL renderer modulates. Sprites share
// sheets: filtering is kept from reaching past the quad's own part of the sheet (v_frame) into its neighbours,
// which would fringe every stretched sprite, as the SDL renderer's copy of a sheet's rectangle does not.
const char kFragmentShader[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform vec2 u_halfTexel;
varying vec2 v_texCoord;
varying vec4 v_frame;
varying vec4 v_color;
void main() {
    vec2 lo = v_frame.xy + u_halfTexel;
    vec2 hi = max(lo, v_frame.zw - u_halfTexel);
    gl_FragColor = texture2D(u_texture, clamp(v_texCoord, lo, hi)) * v_color;
}
)";

// The destroy hook is a static function with no renderer passed to it, so forgetTexture finds the
// renderers through this list.
std::vector<GlesRenderer*>& liveRenderers() {
    static std::vector<GlesRenderer*> list;
    return list;
}

// Returns 0 on failure, with nothing left behind in the context. The log buffer cuts a long
// message to 511 characters and its terminator.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        debugLog("GlesRenderer: a shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(GLuint vertex, GLuint fragment) {
    GLuint program = glCreateProgram();
    if (!program) return 0;
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // A bound location takes effect only at the next link, so these calls have to come before
    // glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glBindAttribLocation(program, kFrame, "a_frame");
    glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        debugLog("GlesRenderer: the program does not link: %s", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Straight-alpha source pixels, blended as SDL_BLENDMODE_BLEND and SDL_BLENDMODE_ADD do (blendModeOf there).
void applyBlend(bool additive) {
    // The second pair of factors is for alpha. Adding leaves the surface's alpha as it was;
    // blending alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Leaves the new texture bound. That does not disturb a batch in progress, because flush binds the
// batch's own texture before it draws.
GLuint makeTexture(int width, int height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Any size of picture: ES 2.0 samples textures that are no power of two only clamped and without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A row of RGBA pixels is a multiple of 4 bytes, so this alignment expects no padding at any
    // width. It is set here because the host may have changed it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

} // namespace

GlesRenderer* GlesRenderer::create(int width, int height) {
    // Without a current context every GL call does nothing and this is null.
    if (!glGetString(GL_VERSION)) {
        debugLog("GlesRenderer: no GL context is current");
        return nullptr;
    }
    auto* renderer = new GlesRenderer(width, height);
    // The first build and the rebuild after a lost context share this path, so both start from
    // cleared names.
    if (!renderer->contextRecreated()) {
        delete renderer;
        return nullptr;
    }
    return renderer;
}

GlesRenderer::GlesRenderer(int width, int height) : m_width(width), m_height(height) {
    // The first renderer installs the shared hook and the last one to go removes it, so one
    // destroyed texture calls forgetTexture once, however many renderers live.
    if (liveRenderers().empty()) Texture2D::addDestroyHook(&GlesRenderer::forgetTexture);
    liveRenderers().push_back(this);
}

GlesRenderer::~GlesRenderer() {
    if (m_ready) {
        for (auto& e : m_uploaded)
            if (e.second.name) glDeleteTextures(1, &e.second.name);
        glDeleteTextures(1, &m_white);
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
        glDeleteProgram(m_program);
    }
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty()) Texture2D::removeDestroyHook(&GlesRenderer::forgetTexture);
}

// The viewport and the pixel scale follow at the next beginFrame, but applyClip uses the new
// height at once.
void GlesRenderer::setSurfaceSize(int width, int height) {
    m_width = width;
    m_height = height;
}

bool GlesRenderer::contextRecreated() {
    // The old names mean nothing in the new context (and may name its objects): they are dropped, not deleted.
    m_uploaded.clear();
    // Waiting vertices go too: flushing them would bind a texture name from the old context.
    m_vertices.clear();
    m_clips.clear();
    m_program = m_vertexBuffer = m_indexBuffer = m_white = 0;
    m_ready = makeObjects();
    return m_ready;
}

// Needs a current context and names already reset to 0. Returns true only when the program, both
// buffers and the white texture all exist; m_ready takes that result and gates the drawing calls.
bool GlesRenderer::makeObjects() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    m_program = fragment ? link(vertex, fragment) : 0;
    // A deleted shader that is attached to a program lives on until the program goes, so this is
    // right after a successful link as well as after a failed one.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!m_program) return false;
    m_pixelToClip = glGetUniformLocation(m_program, "u_pixelToClip");
    m_halfTexel = glGetUniformLocation(m_program, "u_halfTexel");
    glUseProgram(m_program);
    // Texture unit 0, the one beginFrame makes active.
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);

    // bl, br, tl, tr → two triangles, as the SDL renderer splits them.
    std::vector<GLushort> indices;
    indices.reserve(kQuadsPerDraw * 6);
    // Quad q uses vertices 4q to 4q + 3: quad 1 gives 4, 5, 6, 6, 5, 7. The last, quad 2047,
    // reaches index 8191, well within 16 bits.
    for (int q = 0; q < kQuadsPerDraw; ++q)
        for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<GLushort>(q * 4 + i));
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_vertexBuffer);

    // White times the vertex colour is the vertex colour, so filled quads need no shader of their
    // own.
    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = makeTexture(1, 1, white);
    return m_indexBuffer && m_vertexBuffer && m_white;
}

// The cache key is the object's address. forgetTexture must drop the entry when the object dies,
// or a new texture at the same address would be drawn with the old picture. A result with name 0
// tells drawQuad to skip the quad.
GlesRenderer::Uploaded GlesRenderer::upload(Texture2D* texture) {
    auto it = m_uploaded.find(texture);
    if (it != m_uploaded.end()) return it->second;
    const Image& image = texture->getImage();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    Uploaded t;
    if (image.width > largest || image.height > largest)
        debugLog("GlesRenderer: a %d x %d picture is larger than the GL's %d", image.width, image.height, largest);
    else if (!image.empty())
        t = Uploaded{makeTexture(image.width, image.height, image.pixels.data()), image.width, image.height};
    m_uploaded[texture] = t; // a picture that cannot be uploaded is not tried again every frame
    return t;
}

void GlesRenderer::forgetTexture(Texture2D* texture) {
    for (auto* r : liveRenderers()) {
        auto it = r->m_uploaded.find(texture);
        if (it == r->m_uploaded.end()) continue;
        // The waiting batch may use this texture, so it is drawn before the name is deleted. flush
        // does not touch m_uploaded, which keeps the iterator valid.
        r->flush();
        if (it->second.name && r->m_ready) glDeleteTextures(1, &it->second.name);
        r->m_uploaded.erase(it);
    }
}

void GlesRenderer::beginFrame(const Color4B& clear) {
    m_stats = {};
    m_clips.clear();
    m_vertices.clear();
    if (!m_ready) return;
    // The host may have drawn too: every state this renderer relies on is set again each frame.
    glViewport(0, 0, m_width, m_height);
    // glClear obeys the scissor box and the colour mask, so both are reset before it; a clip left
    // over from an earlier frame would otherwise limit the clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(m_program);
    // Scales pixels to the two units of clip space, and the shader then adds (-1, 1). On an 800 x
    // 600 surface x = 0, 400, 800 become -1, 0, 1, while y = 0 and 600 become 1 and -1. A size of
    // zero gives a scale of 0 instead of a division by zero.
    glUniform2f(m_pixelToClip, m_width > 0 ? 2.0f / float(m_width) : 0.0f,
                m_height > 0 ? -2.0f / float(m_height) : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    const GLsizei stride = sizeof(GlVertex);
    // Each pointer remembers the buffer bound at this moment, so m_vertexBuffer must be bound
    // first. flush only refills that same buffer, and the pointers stay good for the whole frame.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    glVertexAttribPointer(kFrame, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GlVertex, u0)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GlVertex, r)));
    for (GLuint a : {kPosition, kTexCoord, kFrame, kColor}) glEnableVertexAttribArray(a);
    glEnable(GL_BLEND);
}

void GlesRenderer::endFrame() { flush(); }

// Draws what is waiting and empties it; when the renderer is not ready, the vertices are just
// dropped. Anything that changes state the batch depends on has to call this first.
void GlesRenderer::flush() {
    if (m_vertices.empty()) return;
    if (m_ready) {
        glBindTexture(GL_TEXTURE_2D, m_batchTexture);
        glUniform2f(m_halfTexel, m_batchHalfTexelU, m_batchHalfTexelV);
        applyBlend(m_batchAdditive);
        const size_t perDraw = size_t(kQuadsPerDraw) * 4;
        // Each part is copied to the start of the buffer, so the same indices serve them all. 5000
        // quads are 20000 vertices, drawn as 8192, 8192 and 3616; the last part uses 3616 / 4 * 6
        // = 5424 indices.
        for (size_t first = 0; first < m_vertices.size(); first += perDraw) {
            const size_t count = std::min(perDraw, m_vertices.size() - first);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(GlVertex)), &m_vertices[first], GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(count / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        }
    }
    m_vertices.clear();
}

// Finds the quad's texture rectangle by minimum and maximum, because a flipped sprite lists its
// coordinates backwards: u running from 0.5 to 0.25 still gives the range 0.25 to 0.5. All four
// vertices carry the same rectangle, so it stays constant across the quad.
void GlesRenderer::addVertices(const Vertex v[4]) {
    float u0 = v[0].uv.x, v0 = v[0].uv.y, u1 = u0, v1 = v0;
    for (int i = 1; i < 4; ++i) {
        u0 = std::min(u0, v[i].uv.x), u1 = std::max(u1, v[i].uv.x);
        v0 = std::min(v0, v[i].uv.y), v1 = std::max(v1, v[i].uv.y);
    }
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toPixels(v[i].pos);
        const Color4B& c = v[i].color;
        m_vertices.push_back(GlVertex{p.x, p.y, v[i].uv.x, v[i].uv.y, u0, v0, u1, v1, c.r, c.g, c.b, c.a});
    }
    ++m_stats.quads;
}

void GlesRenderer::drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) {
    const Uploaded t = texture && m_ready ? upload(texture) : Uploaded();
    if (!t.name) return;
    bool additive = blend.isAdditive();
    // An empty batch always sets its values anew. GL may reuse a deleted texture's name for one of
    // another size, so a matching name alone does not prove that the half texel still fits.
    if (m_vertices.empty() || t.name != m_batchTexture || additive != m_batchAdditive) {
        flush();
        m_batchTexture = t.name;
        m_batchHalfTexelU = 0.5f / float(t.width);
        m_batchHalfTexelV = 0.5f / float(t.height);
        m_batchAdditive = additive;
        ++m_stats.batches;
    }
    addVertices(v);
}

void GlesRenderer::fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) {
    if (!m_ready) return;
    bool additive = blend.isAdditive();
    if (m_vertices.empty() || m_batchTexture != m_white || additive != m_batchAdditive) {
        flush();
        m_batchTexture = m_white;
        // With no half texel and all coordinates at 0.5, the shader's clamp leaves the sample at
        // the middle of the white pixel.
        m_batchHalfTexelU = m_batchHalfTexelV = 0;
        m_batchAdditive = additive;
        ++m_stats.batches;
    }
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = Vertex{corners[i], Vec2(0.5f, 0.5f), color};
    addVertices(v);
}

void GlesRenderer::pushClip(const Rect& r) {
    // Quads already waiting belong to the clip in force until now, so they are drawn before the
    // scissor box changes.
    flush();
    // The rectangle's pixels as the SDL renderer rounds them: outwards from its corners.
    Vec2 a = toPixels(r.origin), b = toPixels(Vec2(r.getMaxX(), r.getMaxY()));
    PixelRect px;
    px.x = static_cast<int>(std::floor(std::min(a.x, b.x)));
    px.y = static_cast<int>(std::floor(std::min(a.y, b.y)));
    px.w = static_cast<int>(std::ceil(std::fabs(b.x - a.x)));
    px.h = static_cast<int>(std::ceil(std::fabs(b.y - a.y)));
    if (!m_clips.empty()) {
        const PixelRect& outer = m_clips.back();
        // A nested clip can only shrink the outer one. Outer 0 to 100 with inner 80 to 150 leaves
        // 80 to 100, a width of 20; an inner clip starting at 120 has no overlap and becomes an
        // empty rectangle, which lets nothing through.
        int left = std::max(px.x, outer.x), top = std::max(px.y, outer.y);
        int right = std::min(px.x + px.w, outer.x + outer.w), bottom = std::min(px.y + px.h, outer.y + outer.h);
        px = right > left && bottom > top ? PixelRect{left, top, right - left, bottom - top} : PixelRect{};
    }
    m_clips.push_back(px);
    applyClip();
}

void GlesRenderer::popClip() {
    flush();
    // A pop without a matching push is ignored, and clipping stays off.
    if (!m_clips.empty()) m_clips.pop_back();
    applyClip();
}

void GlesRenderer::applyClip() {
    if (!m_ready) return;
    if (m_clips.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The scissor box counts rows from the surface's bottom.
    const PixelRect& c = m_clips.back();
    glEnable(GL_SCISSOR_TEST);
    // On a surface 600 high, a clip at y = 100 with height 50 starts 600 - 150 = 450 rows from the
    // bottom.
    glScissor(c.x, m_height - (c.y + c.h), c.w, c.h);
}

} // namespace eng
