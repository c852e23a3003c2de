#pragma once
// Pictures. A texture made from a picture file knows its size from the file's header at once and decodes its
// pixels (RGBA, straight alpha) only when they are first asked for; one from the archive is not even read whole
// until then. A headless run that never draws decodes nothing. Backends upload the pixels when they first draw,
// and again after they lose what they uploaded.
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <map>
#include <string>

namespace eng {

class Texture2D : public Ref {
public:
    // Keeps a copy of a picture file's bytes, to be decoded with the installed decoder when the pixels are first
    // asked for; null when the header does not make them a picture the decoder reads.
    static Texture2D* createWithData(const unsigned char* data, unsigned long size);
    // A picture file to be read when its pixels are first asked for (through the file utility, by its full
    // path): the size comes from the file's first bytes (head), and null comes back when they do not make it a
    // picture the decoder reads. Damage further on shows when the pixels are decoded.
    static Texture2D* createWithHead(const std::string& head, const std::string& file);
    // Takes over decoded pixels; null for an empty picture.
    static Texture2D* createWithImage(Image image);
    ~Texture2D() override;

    // The size needs no decoding.
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    // The pixels, decoded on the first call. A file whose pixels turn out not to decode to the size its header
    // gave (a damaged picture) gives an empty image: the picture draws as nothing.
    const Image& getImage() const;
    bool isDecoded() const { return m_encoded.empty() && m_file.empty(); }
    // Pixel (x, y from the top-left) as RGBA.
    Color4B pixelAt(int x, int y) const { return getImage().at(x, y); }

    // Backends that keep uploaded copies are told when a texture goes away.
    using DestroyHook = void (*)(Texture2D*);
    static void addDestroyHook(DestroyHook hook);
    static void removeDestroyHook(DestroyHook hook);

private:
    int m_width = 0, m_height = 0;
    mutable Image m_image;
    mutable std::string m_encoded; // the file's bytes until they are decoded
    mutable std::string m_file;    // or the file's full path, until its bytes are read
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
