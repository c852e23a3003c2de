#include "engine/Texture.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {
std::vector<Texture2D::DestroyHook>& hooks() {
    static std::vector<Texture2D::DestroyHook> list;
    return list;
}
TextureCache* g_textureCache = nullptr;
} // namespace

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return nullptr;
    }
    auto* t = new Texture2D();
    t->m_surface = rgba;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithData(const unsigned char* data, unsigned long size) {
    if (!data || size == 0) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    return createWithSurface(surface);
}

Texture2D::~Texture2D() {
    for (auto hook : hooks()) hook(this);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int Texture2D::getPixelsWide() const { return m_surface ? m_surface->w : 0; }
int Texture2D::getPixelsHigh() const { return m_surface ? m_surface->h : 0; }

Color4B Texture2D::pixelAt(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return Color4B(0, 0, 0, 0);
    const auto* p = static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Texture2D::addDestroyHook(DestroyHook hook) { hooks().push_back(hook); }

void Texture2D::removeDestroyHook(DestroyHook hook) {
    hooks().erase(std::remove(hooks().begin(), hooks().end(), hook), hooks().end());
}

TextureCache* TextureCache::getInstance() {
    if (!g_textureCache) g_textureCache = new TextureCache();
    return g_textureCache;
}

void TextureCache::destroyInstance() {
    delete g_textureCache;
    g_textureCache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = m_textures.find(full);
    if (it != m_textures.end()) return it->second;
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(full.c_str(), "rb", &size);
    Texture2D* texture = Texture2D::createWithData(data, size);
    delete[] data;
    if (!texture) {
        debugLog("TextureCache: cannot load %s", file.c_str());
        return nullptr;
    }
    texture->retain();
    m_textures[full] = texture;
    return texture;
}

Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(file));
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(file));
    if (it == m_textures.end()) return;
    it->second->release();
    m_textures.erase(it);
}

void TextureCache::removeAllTextures() {
    for (auto& e : m_textures) e.second->release();
    m_textures.clear();
}

} // namespace eng
