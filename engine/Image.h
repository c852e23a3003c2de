#pragma once
// A decoded picture in memory: RGBA bytes with straight alpha, rows from the top. Textures keep one; backends
// upload it when they first draw it.
#include "engine/Types.h"

#include <cstdint>
#include <vector>

namespace eng {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes

    Image() = default;
    // A picture of the given size filled with one colour.
    Image(int w, int h, const Color4B& fill = Color4B(0, 0, 0, 0));

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y from the top-left); transparent black outside the picture.
    Color4B at(int x, int y) const;
    uint8_t* row(int y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
    // Copies `source` with its top-left corner at (x, y), replacing what is there; the part that falls outside
    // this picture is cut off.
    void copyFrom(const Image& source, int x, int y);
};

} // namespace eng
