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
} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    m_software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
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
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::endFrame() { flush(); }

void SdlRenderer::present() {
    if (!m_surface) SDL_RenderPresent(m_renderer);
}

void SdlRenderer::flush() {
    if (m_vertices.empty()) return;
    if (m_batchTexture) SDL_SetTextureBlendMode(m_batchTexture, m_batchBlend);
    else SDL_SetRenderDrawBlendMode(m_renderer, m_batchBlend);
    SDL_RenderGeometry(m_renderer, m_batchTexture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

void SdlRenderer::addVertices(const Vertex v[4]) {
    int base = static_cast<int>(m_vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toPixels(v[i].pos);
        // The software rasterizer cuts positions (and a rectangle's width apart from its left edge) to whole
        // pixels: quads that share an edge between pixels would leave a hairline between them. On whole
        // pixels they meet exactly.
        if (m_software) p = Vec2(std::round(p.x), std::round(p.y));
        SDL_Vertex sv;
        sv.position = {p.x, p.y};
        sv.color = {v[i].color.r, v[i].color.g, v[i].color.b, v[i].color.a};
        sv.tex_coord = {v[i].uv.x, v[i].uv.y};
        m_vertices.push_back(sv);
    }
    // bl, br, tl, tr → two triangles
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    for (int i : idx) m_indices.push_back(base + i);
    ++m_stats.quads;
}

void SdlRenderer::drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) {
    SDL_Texture* t = texture ? upload(texture) : nullptr;
    if (!t) return;
    SDL_BlendMode mode = blendModeOf(blend);
    if (m_vertices.empty() || t != m_batchTexture || mode != m_batchBlend) {
        flush();
        m_batchTexture = t;
        m_batchBlend = mode;
        ++m_stats.batches;
    }
    addVertices(v);
}

void SdlRenderer::fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) {
    SDL_BlendMode mode = blendModeOf(blend);
    if (m_vertices.empty() || m_batchTexture != nullptr || mode != m_batchBlend) {
        flush();
        m_batchTexture = nullptr;
        m_batchBlend = mode;
        ++m_stats.batches;
    }
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = Vertex{corners[i], Vec2(), color};
    addVertices(v);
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
