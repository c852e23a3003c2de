/*
 * Fills, reads and copies RGBA pictures, keeping to their bounds so that callers may pass
 * positions outside them.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cstring>

namespace eng {

// A negative size becomes 0, giving an empty picture.
Image::Image(int w, int h, const Color4B& fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = row(y) + size_t(x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Image::copyFrom(const Image& source, int x, int y) {
    // The columns that land inside: a source 5 wide at x = -2 gives left 0 and right 3, so three
    // pixels are copied, starting at source column 2.
    const int left = std::max(x, 0), right = std::min(x + source.width, width);
    if (left >= right) return;
    for (int sy = 0; sy < source.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= height) continue;
        std::memcpy(row(ty) + size_t(left) * 4, source.row(sy) + size_t(left - x) * 4, size_t(right - left) * 4);
    }
}

} // namespace eng
