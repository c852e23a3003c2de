#pragma once
// How far two pictures of one size are apart: two renderers drawing one scene do not round every edge and every
// filtered texel alike, so tests bound the mean difference and the share of pixels that differ visibly.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

struct PixelDiff {
    double mean[4] = {0, 0, 0, 0}; // mean absolute difference of R, G, B, A (0 to 255)
    double differing = 0;          // share of pixels with a channel more than `visible` apart (0 to 1)
    double worstMean() const {
        double worst = 0;
        for (double m : mean) worst = m > worst ? m : worst;
        return worst;
    }
};

// a and b are RGBA rows from the top, width × height pixels each.
inline PixelDiff ComparePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                               int visible = 32) {
    PixelDiff d;
    const size_t pixels = size_t(width) * size_t(height);
    if (pixels == 0 || a.size() < pixels * 4 || b.size() < pixels * 4) {
        d.differing = 1;
        for (double& m : d.mean) m = 255;
        return d;
    }
    double sum[4] = {0, 0, 0, 0};
    size_t off = 0;
    for (size_t p = 0; p < pixels; ++p) {
        bool seen = false;
        for (int c = 0; c < 4; ++c) {
            int delta = std::abs(int(a[p * 4 + c]) - int(b[p * 4 + c]));
            sum[c] += delta;
            seen = seen || delta > visible;
        }
        if (seen) ++off;
    }
    for (int c = 0; c < 4; ++c) d.mean[c] = sum[c] / double(pixels);
    d.differing = double(off) / double(pixels);
    return d;
}

// The pixels of an RGBA32 surface (the SDL renderer's offscreen target), rows from the top without padding.
inline std::vector<uint8_t> SurfacePixels(SDL_Surface* surface) {
    std::vector<uint8_t> out(size_t(surface->w) * size_t(surface->h) * 4);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&out[size_t(y) * size_t(surface->w) * 4],
                    static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                    size_t(surface->w) * 4);
    return out;
}
