/*
 * Creates textures whose size is known at once and whose pixels may be decoded later, and keeps
 * loaded ones in a cache by full path. A texture starts from raw pixels, from an encoded picture
 * held in memory, or from the head of a file plus its path. The first getImage() turns the last
 * two into pixels and drops the source. The cache holds one reference to each texture, and destroy
 * hooks run when a texture finally goes.
 */
#include "engine/Texture.h"

#include "engine/Codecs.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace eng {

namespace {
// A static inside the function is built at first use, so hooks can be added during the start-up of
// other globals.
std::vector<Texture2D::DestroyHook>& hooks() {
    static std::vector<Texture2D::DestroyHook> list;
    return list;
}
TextureCache* g_textureCache = nullptr;
} // namespace

Texture2D* Texture2D::createWithImage(Image image) {
    // Expects four bytes per pixel: 2 x 3 pixels need 24 bytes. Widening to size_t before
    // multiplying keeps large sizes from overflowing an int.
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) return nullptr;
    auto* t = new Texture2D();
    t->m_width = image.width;
    t->m_height = image.height;
    t->m_image = std::move(image);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithData(const unsigned char* data, unsigned long size) {
    int w = 0, h = 0;
    if (!data || size == 0 || !getImageDecoder() || !measurePng(data, size, true, w, h)) return nullptr;
    auto* t = new Texture2D();
    t->m_width = w;
    t->m_height = h;
    // The encoded bytes are copied, so the caller may free its buffer right away.
    t->m_encoded.assign(reinterpret_cast<const char*>(data), size);
    t->autorelease();
    return t;
}

// Measures the picture from its first bytes and remembers the path alone. The file must still be
// readable when getImage() is first called.
Texture2D* Texture2D::createWithHead(const std::string& head, const std::string& file) {
    int w = 0, h = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    if (head.empty() || file.empty() || !getImageDecoder() || !measurePng(bytes, head.size(), false, w, h))
        return nullptr;
    auto* t = new Texture2D();
    t->m_width = w;
    t->m_height = h;
    t->m_file = file;
    t->autorelease();
    return t;
}

// Decodes on first use, although const: the pixels are a cached result. A picture that fails, or
// whose size differs from the one already announced, leaves the image empty.
const Image& Texture2D::getImage() const {
    if (isDecoded()) return m_image;
    if (!m_file.empty()) {
        m_encoded = FileUtils::getInstance()->getContents(m_file);
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(m_file);
    }
    ImageDecoder* decoder = getImageDecoder();
    Image image;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_encoded.data());
    if (decoder && decoder->decode(bytes, m_encoded.size(), image) && image.width == m_width &&
        image.height == m_height)
        m_image = std::move(image);
    else debugLog("Texture2D: a %dx%d picture does not decode; it draws as nothing", m_width, m_height);
    std::string().swap(m_encoded);
    return m_image;
}

Texture2D::~Texture2D() {
    // Hooks get the texture while its fields are still intact. They must not add or remove hooks,
    // as the list is being walked.
    for (auto hook : hooks()) hook(this);
}

void Texture2D::addDestroyHook(DestroyHook hook) { hooks().push_back(hook); }

// Removes every entry of the hook, even one added several times.
void Texture2D::removeDestroyHook(DestroyHook hook) {
    hooks().erase(std::remove(hooks().begin(), hooks().end(), hook), hooks().end());
}

TextureCache* TextureCache::getInstance() {
    if (!g_textureCache) g_textureCache = new TextureCache();
    return g_textureCache;
}

// Drops the cache's references; textures retained elsewhere live on. A later getInstance() starts
// an empty cache.
void TextureCache::destroyInstance() {
    delete g_textureCache;
    g_textureCache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

// Different names that resolve to one full path share a texture. The caller gets a borrowed
// pointer and must retain it to outlast removeAllTextures(). A failure is not stored, so the next
// call tries again.
Texture2D* TextureCache::addImage(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = m_textures.find(full);
    if (it != m_textures.end()) return it->second;
    FileUtils* files = FileUtils::getInstance();
    Texture2D* texture = nullptr;
    std::string head;
    if (FileUtils::isArchiveEntry(full)) {
        // An archive entry is decrypted byte by byte to be read: only its head is read now, for the size, and
        // the rest with the pixels, which a headless run never asks for.
        if (files->readHead(full, kPngHeadBytes, head)) texture = Texture2D::createWithHead(head, full);
    } else {
        unsigned long size = 0;
        unsigned char* data = files->getFileData(full.c_str(), "rb", &size);
        texture = Texture2D::createWithData(data, size);
        delete[] data;
    }
    if (!texture) {
        debugLog("TextureCache: cannot load %s", file.c_str());
        return nullptr;
    }
    texture->retain();
    m_textures[full] = texture;
    return texture;
}

// Looks up without loading, and gives null for a picture not in the cache.
Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(file));
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    for (auto& e : m_textures) e.second->release();
    m_textures.clear();
}

} // namespace eng
