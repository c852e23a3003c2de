#include "engine/backend/sdl/SdlRenderer.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
std::vector<SdlRenderer*>& liveRenderers() {
    static std::vector<SdlRenderer*> list;
    return list;
}

SDL_BlendMode blendModeOf(const BlendFunc& b) { return b.isAdditive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// A corner of a quad being cut to the clip, in pixels, with what is interpolated along its edges.
struct Corner {
    double x, y, u, v, r, g, b, a;
};

Corner between(const Corner& p, const Corner& q, double t) {
    auto mix = [t](double from, double to) { return from + (to - from) * t; };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
            mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

// Keeps the part of a convex polygon on one side of the line x = bound (axis 0) or y = bound (axis 1); returns
// the number of corners left in `out`, which has room for one more than `in`.
int cutAt(const Corner* in, int n, Corner* out, int axis, double bound, bool keepAbove) {
    auto at = [axis](const Corner& c) { return axis == 0 ? c.x : c.y; };
    auto inside = [&](const Corner& c) { return keepAbove ? at(c) >= bound : at(c) <= bound; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Corner& p = in[i];
        const Corner& q = in[(i + 1) % n];
        if (inside(p)) out[m++] = p;
        if (inside(p) != inside(q)) {
            Corner c = between(p, q, (bound - at(p)) / (at(q) - at(p)));
            (axis == 0 ? c.x : c.y) = bound; // exactly on the edge
            out[m++] = c;
        }
    }
    return m;
}
} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_GetRendererOutputSize(renderer, &m_target.w, &m_target.h);
    if (liveRenderers().empty()) Texture2D::addDestroyHook(&SdlRenderer::forgetTexture);
    liveRenderers().push_back(this);
}

SdlRenderer* SdlRenderer::createOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto* out = new SdlRenderer(r);
    out->m_surface = surface;
    out->m_ownsRenderer = true;
    return out;
}

SdlRenderer::~SdlRenderer() {
    for (auto& e : m_uploaded) SDL_DestroyTexture(e.second);
    m_uploaded.clear();
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty()) Texture2D::removeDestroyHook(&SdlRenderer::forgetTexture);
    if (m_ownsRenderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SdlRenderer::forgetTexture(Texture2D* texture) {
    for (auto* r : liveRenderers()) {
        auto it = r->m_uploaded.find(texture);
        if (it == r->m_uploaded.end()) continue;
        r->flush();
        SDL_DestroyTexture(it->second);
        r->m_uploaded.erase(it);
    }
}

SDL_Texture* SdlRenderer::upload(Texture2D* texture) {
    auto it = m_uploaded.find(texture);
    if (it != m_uploaded.end()) return it->second;
    // The texture's own pixels, wrapped without a copy for the upload.
    const Image& image = texture->getImage();
    SDL_Surface* pixels = image.empty()
        ? nullptr
        : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 32,
                                             image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* t = pixels ? SDL_CreateTextureFromSurface(m_renderer, pixels) : nullptr;
    SDL_FreeSurface(pixels);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    m_uploaded[texture] = t;
    return t;
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    m_stats = {};
    m_submittedQuads = 0;
    m_clips.clear();
    SDL_GetRendererOutputSize(m_renderer, &m_target.w, &m_target.h);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::endFrame() { flush(); }

void SdlRenderer::present() {
    if (!m_surface) SDL_RenderPresent(m_renderer);
}

void SdlRenderer::flush() {
    m_batchOpen = false;
    if (m_vertices.empty()) return;
    if (m_batchTexture) SDL_SetTextureBlendMode(m_batchTexture, m_batchBlend);
    else SDL_SetRenderDrawBlendMode(m_renderer, m_batchBlend);
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

// What SDL is given stays inside the clip: a quad wholly outside it is dropped, one across its edge is cut to
// it. SDL's software rasterizer sizes its work by a triangle's bounds, so a picture part scaled 10 000 times far
// off screen once asked it for terabytes. The corners of what is drawn go to `out`: the quad as it is (bl, br,
// tl, tr) when it lies inside, else the cut polygon's corners in order round it (at most 8); 0 for nothing.
int SdlRenderer::cut(const Vertex v[4], SDL_Vertex out[8], bool& whole) const {
    const SDL_Rect& clip = m_clips.empty() ? m_target : m_clips.back();
    Corner corners[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels(v[i].pos);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
        const Color4B& c = v[i].color;
        corners[i] = Corner{p.x, p.y, v[i].uv.x, v[i].uv.y, double(c.r), double(c.g), double(c.b), double(c.a)};
    }
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Corner& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const double left = clip.x, right = double(clip.x) + clip.w, top = clip.y, bottom = double(clip.y) + clip.h;
    if (clip.w <= 0 || clip.h <= 0 || maxX <= left || minX >= right || maxY <= top || minY >= bottom) return 0;

    int n = 4;
    Corner polygon[8];
    whole = minX >= left && maxX <= right && minY >= top && maxY <= bottom;
    if (whole) {
        std::copy(corners, corners + 4, polygon);
    } else {
        Corner a[8] = {corners[0], corners[1], corners[3], corners[2]}, b[8]; // round the quad
        n = cutAt(a, n, b, 0, left, true);
        n = cutAt(b, n, a, 0, right, false);
        n = cutAt(a, n, b, 1, top, true);
        n = cutAt(b, n, polygon, 1, bottom, false);
        if (n < 3) return 0;
    }
    for (int i = 0; i < n; ++i) {
        const Corner& c = polygon[i];
        SDL_Vertex& sv = out[i];
        sv.position = {float(c.x), float(c.y)};
        // The software rasterizer cuts positions (and a rectangle's width apart from its left edge) to whole
        // pixels: quads that share an edge between pixels would leave a hairline between them. On whole
        // pixels they meet exactly.
        if (m_software) sv.position = {std::round(sv.position.x), std::round(sv.position.y)};
        sv.color = {Uint8(std::lround(c.r)), Uint8(std::lround(c.g)), Uint8(std::lround(c.b)), Uint8(std::lround(c.a))};
        sv.tex_coord = {float(c.u), float(c.v)};
    }
    return n;
}

void SdlRenderer::addVertices(const SDL_Vertex* corners, int n, bool whole) {
    const int base = static_cast<int>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), corners, corners + n);
    if (whole) {
        // bl, br, tl, tr → two triangles
        const int idx[6] = {0, 1, 2, 2, 1, 3};
        for (int i : idx) m_indices.push_back(base + i);
    } else {
        for (int i = 1; i + 1 < n; ++i) { // a fan round the cut polygon
            m_indices.push_back(base);
            m_indices.push_back(base + i);
            m_indices.push_back(base + i + 1);
        }
    }
    ++m_submittedQuads;
}

void SdlRenderer::drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) {
    SDL_Texture* t = texture ? upload(texture) : nullptr;
    if (!t) return;
    SDL_BlendMode mode = blendModeOf(blend);
    // Counted as drawn like every renderer counts, whether or not anything of it is inside the clip.
    if (!m_batchOpen || t != m_batchTexture || mode != m_batchBlend) {
        flush();
        m_batchTexture = t;
        m_batchBlend = mode;
        m_batchOpen = true;
        ++m_stats.batches;
    }
    ++m_stats.quads;
    SDL_Vertex corners[8];
    bool whole = false;
    if (const int n = cut(v, corners, whole)) addVertices(corners, n, whole);
}

void SdlRenderer::fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) {
    SDL_BlendMode mode = blendModeOf(blend);
    if (!m_batchOpen || m_batchTexture != nullptr || mode != m_batchBlend) {
        flush();
        m_batchTexture = nullptr;
        m_batchBlend = mode;
        m_batchOpen = true;
        ++m_stats.batches;
    }
    ++m_stats.quads;
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = Vertex{corners[i], Vec2(), color};
    SDL_Vertex cutCorners[8];
    bool whole = false;
    if (const int n = cut(v, cutCorners, whole)) addVertices(cutCorners, n, whole);
}

void SdlRenderer::pushClip(const Rect& r) {
    flush();
    Vec2 a = toPixels(r.origin), b = toPixels(Vec2(r.getMaxX(), r.getMaxY()));
    SDL_Rect px{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
    if (!m_clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&px, &m_clips.back(), &both)) both = SDL_Rect{0, 0, 0, 0};
        px = both;
    }
    m_clips.push_back(px);
    SDL_RenderSetClipRect(m_renderer, &m_clips.back());
}

void SdlRenderer::popClip() {
    flush();
    if (!m_clips.empty()) m_clips.pop_back();
    SDL_RenderSetClipRect(m_renderer, m_clips.empty() ? nullptr : &m_clips.back());
}

bool SdlRenderer::saveScreenshot(const char* path) {
    if (m_surface) return IMG_SavePNG(m_surface, path) == 0;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) return false;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return false;
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
        IMG_SavePNG(shot, path) == 0;
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace eng
