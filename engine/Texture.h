#pragma once
// Pictures. A texture keeps its decoded pixels (RGBA, straight alpha); backends upload them when they first
// draw, and again after they lose what they uploaded.
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <map>
#include <string>

namespace eng {

class Texture2D : public Ref {
public:
    // Decodes a picture file's bytes with the installed decoder; null when they are not a picture.
    static Texture2D* createWithData(const unsigned char* data, unsigned long size);
    // Takes over decoded pixels; null for an empty picture.
    static Texture2D* createWithImage(Image image);
    ~Texture2D() override;

    int getPixelsWide() const { return m_image.width; }
    int getPixelsHigh() const { return m_image.height; }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    const Image& getImage() const { return m_image; }
    // Pixel (x, y from the top-left) as RGBA.
    Color4B pixelAt(int x, int y) const { return m_image.at(x, y); }

    // Backends that keep uploaded copies are told when a texture goes away.
    using DestroyHook = void (*)(Texture2D*);
    static void addDestroyHook(DestroyHook hook);
    static void removeDestroyHook(DestroyHook hook);

private:
    Image m_image;
};

// One texture per file name.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Null when the file is missing or not a picture.
    Texture2D* addImage(const std::string& file);
    Texture2D* textureForKey(const std::string& file) const;
    void removeAllTextures();
    ~TextureCache();

private:
    std::map<std::string, Texture2D*> m_textures;
};

} // namespace eng
