#include "engine/Codecs.h"

#include "engine/Log.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace eng {

namespace {
ImageDecoder* g_decoder = nullptr;
FontRasterizer* g_rasterizer = nullptr;

// The largest sheet of the game is 1024 x 2048.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const uint32_t kMaxSide = 8192;
const uint64_t kMaxPixels = 16ull * 1024 * 1024;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Whether every chunk after the signature lies whole inside the bytes, up to the closing IEND. (A broken
// 785-byte picture whose chunk claimed more than the file held took SDL_image 19 s.)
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
} // namespace

bool isAcceptablePng(const unsigned char* data, size_t size) {
    int width = 0, height = 0;
    return measurePng(data, size, true, width, height);
}

bool measurePng(const unsigned char* data, size_t size, bool whole, int& width, int& height) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (!data || size < 24 || std::memcmp(data, kPngSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t(w) * h > kMaxPixels) {
        debugLog("pictures: a PNG of %ux%u pixels is refused", w, h);
        return false;
    }
    if (whole && (size > size_t(INT32_MAX) || !chunksAreWhole(data, size))) {
        debugLog("pictures: a PNG whose chunks run past its end is refused");
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

void setImageDecoder(ImageDecoder* decoder) { g_decoder = decoder; }
ImageDecoder* getImageDecoder() { return g_decoder; }
void setFontRasterizer(FontRasterizer* rasterizer) { g_rasterizer = rasterizer; }
FontRasterizer* getFontRasterizer() { return g_rasterizer; }

} // namespace eng
