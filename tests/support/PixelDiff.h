#pragma once
// How far two pictures of one size are apart: two renderers drawing one scene do not round every edge and every
// filtered texel alike, so tests bound the mean difference and the share of pixels that differ visibly.
#include <cstdint>
#include <cstdlib>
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
