#include "engine/backend/stb/StbCodecs.h"

#include "engine/Codecs.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The implementations, here and nowhere else; PNG is the only format the game reads.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb_image.h>
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace eng {

namespace {

class StbImageDecoder : public ImageDecoder {
public:
    bool decode(const unsigned char* data, size_t size, Image& out) override {
        out = Image();
        if (!isAcceptablePng(data, size)) return false;
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
        if (!pixels) {
            debugLog("pictures: cannot decode a PNG: %s", stbi_failure_reason());
            return false;
        }
        out.width = w;
        out.height = h;
        out.pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        stbi_image_free(pixels);
        return true;
    }
};

// One font at one pixel size, laid out as SDL_ttf lays it out: the size is the em in pixels, lines are the
// font's line spacing apart, glyphs start on whole pixels, and wrapped text fills the wrapping width,
// breaking after the last space that fits, or inside a word that alone is too wide.
class StbRasterFont : public RasterFont {
public:
    StbRasterFont(const stbtt_fontinfo& info, int pixelSize) : m_info(info) {
        m_scale = stbtt_ScaleForMappingEmToPixels(&m_info, float(pixelSize));
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&m_info, &ascent, &descent, &gap);
        m_ascent = int(std::ceil(ascent * m_scale));
        m_height = int(std::ceil((ascent - descent) * m_scale));
        m_lineSkip = int(std::ceil((ascent - descent + gap) * m_scale));
    }

    bool render(const std::string& text, int wrapWidth, TextAlignment alignment, Image& out) override {
        out = Image();
        if (text.empty()) return false;
        std::vector<std::vector<uint32_t>> lines = layOut(decodeUtf8(text), wrapWidth);
        // Wrapped text fills the wrapping width; other text is as wide as its widest line.
        int width = wrapWidth;
        if (width <= 0)
            for (const auto& line : lines) width = std::max(width, lineWidth(line));
        if (width <= 0) return false;
        // Lines are the line spacing apart; one line alone is the font's height tall, or taller where a glyph
        // reaches further down.
        int height = int(lines.size()) * m_lineSkip;
        if (lines.size() == 1) {
            height = m_height;
            for (uint32_t c : lines[0]) height = std::max(height, m_ascent + glyphBottom(c));
        }
        out = Image(width, height, Color4B(255, 255, 255, 0));
        for (size_t i = 0; i < lines.size(); ++i) {
            const int w = lineWidth(lines[i]);
            int x = 0;
            if (alignment == TextAlignment::Center) x = (width - w) / 2;
            else if (alignment == TextAlignment::Right) x = width - w;
            drawLine(lines[i], x, int(i) * m_lineSkip + m_ascent, out);
        }
        return true;
    }

private:
    // How far below the baseline a glyph's ink reaches, in whole pixels.
    int glyphBottom(uint32_t c) const {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&m_info, int(c), m_scale, m_scale, &x0, &y0, &x1, &y1);
        return y1 > y0 ? y1 : 0;
    }

    // Where each glyph of a line starts, in whole pixels from the line's start, and (last) where the pen ends:
    // advances and kerning add up unrounded.
    std::vector<int> penPositions(const std::vector<uint32_t>& line) const {
        std::vector<int> at;
        at.reserve(line.size() + 1);
        float pen = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            at.push_back(int(std::lround(pen)));
            int adv = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&m_info, int(line[i]), &adv, &bearing);
            pen += adv * m_scale;
            if (i + 1 < line.size())
                pen += stbtt_GetCodepointKernAdvance(&m_info, int(line[i]), int(line[i + 1])) * m_scale;
        }
        at.push_back(int(std::lround(pen)));
        return at;
    }

    // How far a line reaches: the pen's end, or further where the last glyphs' ink does.
    int lineWidth(const std::vector<uint32_t>& line) const {
        const std::vector<int> at = penPositions(line);
        int reach = at.back();
        for (size_t i = 0; i < line.size(); ++i) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&m_info, int(line[i]), m_scale, m_scale, &x0, &y0, &x1, &y1);
            if (x1 > x0) reach = std::max(reach, at[i] + x1);
        }
        return reach;
    }

    std::vector<std::vector<uint32_t>> layOut(const std::vector<uint32_t>& text, int wrapWidth) const {
        std::vector<std::vector<uint32_t>> lines(1);
        for (uint32_t c : text) {
            if (c == '\n') {
                lines.emplace_back();
                continue;
            }
            if (c == '\r') continue;
            std::vector<uint32_t>& line = lines.back();
            line.push_back(c);
            if (wrapWidth <= 0 || line.size() < 2 || lineWidth(line) <= wrapWidth) continue;
            // Too wide: break after the last space, else before this character.
            auto space = std::find(line.rbegin() + 1, line.rend(), uint32_t(' '));
            // The space the line breaks at stays at its end (it counts in the line's width, as in SDL_ttf).
            std::vector<uint32_t> rest;
            if (space != line.rend()) {
                auto at = space.base(); // just after the space
                rest.assign(at, line.end());
                line.erase(at, line.end());
            } else {
                rest.push_back(c);
                line.pop_back();
            }
            while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());
            lines.push_back(rest);
        }
        return lines;
    }

    void drawLine(const std::vector<uint32_t>& line, int x, int baseline, Image& out) const {
        const std::vector<int> at = penPositions(line);
        std::vector<unsigned char> coverage;
        for (size_t i = 0; i < line.size(); ++i) {
            const uint32_t c = line[i];
            const int pen = x + at[i];
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&m_info, int(c), m_scale, m_scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                coverage.assign(size_t(w) * size_t(h), 0);
                stbtt_MakeCodepointBitmap(&m_info, coverage.data(), w, h, w, m_scale, m_scale, int(c));
                for (int gy = 0; gy < h; ++gy) {
                    const int y = baseline + y0 + gy;
                    if (y < 0 || y >= out.height) continue;
                    for (int gx = 0; gx < w; ++gx) {
                        const int px = pen + x0 + gx;
                        if (px < 0 || px >= out.width) continue;
                        uint8_t& a = out.row(y)[size_t(px) * 4 + 3];
                        a = std::max(a, coverage[size_t(gy) * size_t(w) + size_t(gx)]);
                    }
                }
            }
        }
    }

    stbtt_fontinfo m_info;
    float m_scale = 1;
    int m_ascent = 0, m_height = 0, m_lineSkip = 0;
};

class StbFontRasterizer : public FontRasterizer {
public:
    std::unique_ptr<RasterFont> open(const std::string& bytes, int pixelSize) override {
        const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
        // A collection's first face, as SDL_ttf opens it.
        const int offset = bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
        stbtt_fontinfo info;
        if (offset < 0 || pixelSize <= 0 || !stbtt_InitFont(&info, data, offset)) {
            debugLog("fonts: cannot open a font");
            return nullptr;
        }
        return std::make_unique<StbRasterFont>(info, pixelSize);
    }
};

} // namespace

void installStbCodecs() {
    static StbImageDecoder decoder;
    static StbFontRasterizer rasterizer;
    setImageDecoder(&decoder);
    setFontRasterizer(&rasterizer);
}

} // namespace eng
