#pragma once
// What the engine core needs of the platform to turn bytes into pixels: decoding pictures and rasterising
// TrueType text. The core calls these interfaces; a backend installs its implementation before the game
// loads anything (the SDL backend: installSdlCodecs). With none installed, pictures and TrueType labels are
// simply missing, as they would be for unreadable files.
#include "engine/Image.h"

#include <memory>
#include <string>

namespace eng {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes a picture file held in memory. False when the bytes are not a picture the game reads.
    virtual bool decode(const unsigned char* data, size_t size, Image& out) = 0;
};

// One TrueType font opened at one pixel size.
class RasterFont {
public:
    virtual ~RasterFont() = default;
    // Renders UTF-8 text in white, its coverage in the alpha channel. wrapWidth > 0 wraps lines at that many
    // pixels; lines are aligned within the widest one. False (and an empty picture) for text with nothing to
    // draw.
    virtual bool render(const std::string& text, int wrapWidth, TextAlignment alignment, Image& out) = 0;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // Opens a font file held in memory at a pixel size; `bytes` stays alive and unchanged as long as the font.
    // Null when the bytes are not a font.
    virtual std::unique_ptr<RasterFont> open(const std::string& bytes, int pixelSize) = 0;
};

// The game's pictures are PNG. Anything else is refused before a decoder sees it, and so is a header that
// claims a size no picture of the game comes near (decoding would allocate what the header claims), and a
// file whose chunks run past its end (a decoder that does not notice the short read inflates whatever its
// buffer holds). Decoders call this first.
bool isAcceptablePng(const unsigned char* data, size_t size);
// The size such a file's header gives, after the same checks; false when isAcceptablePng would refuse it. It
// decodes nothing: a texture knows its size before its pixels are wanted. Given only the file's first bytes
// (whole false; kPngHeadBytes of them are enough), only the header is checked.
bool measurePng(const unsigned char* data, size_t size, bool whole, int& width, int& height);
constexpr size_t kPngHeadBytes = 33;

// The installed implementations (not owned; they live as long as the process).
void setImageDecoder(ImageDecoder* decoder);
ImageDecoder* getImageDecoder();
void setFontRasterizer(FontRasterizer* rasterizer);
FontRasterizer* getFontRasterizer();

} // namespace eng
