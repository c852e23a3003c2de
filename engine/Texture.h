#pragma once
// Pictures. A texture keeps its decoded pixels (RGBA, straight alpha); backends upload them when they first draw.
#include "engine/Ref.h"
#include "engine/Types.h"

#include <map>
#include <string>

struct SDL_Surface;

namespace eng {

class Texture2D : public Ref {
public:
    // Decodes PNG (or any format SDL2_image reads) from bytes; null when they are not a picture.
    static Texture2D* createWithData(const unsigned char* data, unsigned long size);
    // Takes over an RGBA32 surface.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    ~Texture2D() override;

    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    SDL_Surface* getSurface() const { return m_surface; }
    // Pixel (x, y from the top-left) as RGBA.
    Color4B pixelAt(int x, int y) const;

    // Backends that keep uploaded copies are told when a texture goes away.
    using DestroyHook = void (*)(Texture2D*);
    static void addDestroyHook(DestroyHook hook);
    static void removeDestroyHook(DestroyHook hook);

private:
    SDL_Surface* m_surface = nullptr;
};

// One texture per file name.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Null when the file is missing or not a picture.
    Texture2D* addImage(const std::string& file);
    Texture2D* textureForKey(const std::string& file) const;
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    ~TextureCache();

private:
    std::map<std::string, Texture2D*> m_textures;
};

} // namespace eng
