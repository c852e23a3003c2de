#include "engine/Codecs.h"

namespace eng {

namespace {
ImageDecoder* g_decoder = nullptr;
FontRasterizer* g_rasterizer = nullptr;
} // namespace

void setImageDecoder(ImageDecoder* decoder) { g_decoder = decoder; }
ImageDecoder* getImageDecoder() { return g_decoder; }
void setFontRasterizer(FontRasterizer* rasterizer) { g_rasterizer = rasterizer; }
FontRasterizer* getFontRasterizer() { return g_rasterizer; }

} // namespace eng
