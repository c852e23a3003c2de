/*
 * Adapts SDL's picture and font libraries to the engine's decoder and rasterizer interfaces.
 * Encoded pictures and rendered text both arrive as SDL surfaces, pass through one conversion to
 * RGBA, and are freed once their pixels are copied. Failures come back as an empty picture, false
 * or a null font.
 */
#include "engine/backend/sdl/SdlCodecs.h"

#include "engine/Codecs.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstring>

namespace eng {

namespace {

class SdlImageDecoder : public ImageDecoder {
public:
    bool decode(const unsigned char* data, size_t size, Image& out) override {
        if (!isAcceptablePng(data, size)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return false;
        SDL_Surface* surface = IMG_LoadPNG_RW(rw);
        // IMG_LoadPNG_RW leaves the stream open, so it is closed here; a null surface from a
        // failed load passes harmlessly through the next two calls.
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
        // After TTF_Quit the FreeType library behind the font is gone, and closing the font then
        // would touch freed state.
        if (TTF_WasInit()) TTF_CloseFont(m_font);
    }

    bool render(const std::string& text, int wrapWidth, TextAlignment alignment, Image& out) override {
        out = Image();
        if (text.empty()) return false;
        TTF_SetFontWrappedAlign(m_font,
                                alignment == TextAlignment::Center      ? TTF_WRAPPED_ALIGN_CENTER
                                    : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_LEFT);
        // A wrap width of 0 breaks lines only at newlines; negative widths are treated the same,
        // since the cast would make them huge.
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
        // The stream reads the caller's memory without copying it, and SDL_ttf loads glyphs from
        // it on demand: bytes must stay alive and unchanged as long as the font.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 hands the stream to SDL_ttf, which closes it with the font or when opening fails.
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
    // Copied row by row because pitch may include padding: a row 3 pixels wide holds 12 bytes of
    // pixels, but the next may start later.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.row(y), static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    // Only a converted copy is freed; the surface passed in stays the caller's.
    if (rgba != surface) SDL_FreeSurface(rgba);
    return image;
}

void installSdlCodecs() {
    // Static, because the engine is given plain pointers to them.
    static SdlImageDecoder decoder;
    static SdlFontRasterizer rasterizer;
    setImageDecoder(&decoder);
    setFontRasterizer(&rasterizer);
}

} // namespace eng
