#include "engine/backend/sdl/SdlCodecs.h"

#include "engine/Codecs.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>

namespace eng {

namespace {

// The game's pictures are PNG. Anything else is refused before a decoder sees it, and so is a header that
// claims a size no picture of the game comes near (the largest sheet is 1024 x 2048): decoding would allocate
// what the header claims.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const uint32_t kMaxSide = 8192;
const uint64_t kMaxPixels = 16ull * 1024 * 1024;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Whether every chunk after the signature lies whole inside the bytes, up to the closing IEND. SDL_image's
// reader does not notice a short read: a chunk that claims more bytes than the file holds had libpng inflate
// whatever its buffer held (a broken 785-byte picture took 19 s).
bool chunksAreWhole(const unsigned char* data, size_t size) {
    size_t at = 8;
    while (size - at >= 12) {
        const uint32_t length = bigEndian32(data + at);
        if (length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

class SdlImageDecoder : public ImageDecoder {
public:
    bool decode(const unsigned char* data, size_t size, Image& out) override {
        // Signature, then the IHDR chunk: length, "IHDR", width, height.
        if (!data || size < 24 || std::memcmp(data, kPngSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
            return false;
        const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t(w) * h > kMaxPixels) {
            debugLog("pictures: a PNG of %ux%u pixels is refused", w, h);
            return false;
        }
        if (size > size_t(INT32_MAX) || !chunksAreWhole(data, size)) {
            debugLog("pictures: a PNG whose chunks run past its end is refused");
            return false;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return false;
        SDL_Surface* surface = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        out = imageFromSurface(surface);
        SDL_FreeSurface(surface);
        return !out.empty();
    }
};

class SdlRasterFont : public RasterFont {
public:
    explicit SdlRasterFont(TTF_Font* font) : m_font(font) {}
    ~SdlRasterFont() override {
        if (TTF_WasInit()) TTF_CloseFont(m_font);
    }

    bool render(const std::string& text, int wrapWidth, TextAlignment alignment, Image& out) override {
        out = Image();
        if (text.empty()) return false;
        TTF_SetFontWrappedAlign(m_font,
                                alignment == TextAlignment::Center      ? TTF_WRAPPED_ALIGN_CENTER
                                    : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(m_font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                              static_cast<Uint32>(wrapWidth > 0 ? wrapWidth : 0));
        out = imageFromSurface(surface);
        SDL_FreeSurface(surface);
        return !out.empty();
    }

private:
    TTF_Font* m_font;
};

class SdlFontRasterizer : public FontRasterizer {
public:
    std::unique_ptr<RasterFont> open(const std::string& bytes, int pixelSize) override {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            debugLog("fonts: cannot initialise SDL_ttf: %s", TTF_GetError());
            return nullptr;
        }
        if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!font) {
            debugLog("fonts: cannot open a font: %s", TTF_GetError());
            return nullptr;
        }
        return std::make_unique<SdlRasterFont>(font);
    }
};

} // namespace

Image imageFromSurface(SDL_Surface* surface) {
    if (!surface) return Image();
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
        ? surface
        : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return Image();
    Image image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.row(y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    if (rgba != surface) SDL_FreeSurface(rgba);
    return image;
}

void installSdlCodecs() {
    static SdlImageDecoder decoder;
    static SdlFontRasterizer rasterizer;
    setImageDecoder(&decoder);
    setFontRasterizer(&rasterizer);
}

} // namespace eng
