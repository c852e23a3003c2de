#pragma once
// Picture decoding with SDL2_image (PNG only) and TrueType rasterising with SDL2_ttf, for the engine core.
#include "engine/Image.h"

struct SDL_Surface;

namespace eng {

// Installs both as the engine's decoder and rasterizer. Hosts call it when they are made; so do tests and
// tools that load pictures without a host. Calling it again changes nothing.
void installSdlCodecs();

// The pixels of any SDL surface as an RGBA picture (empty when the surface cannot be converted).
Image imageFromSurface(SDL_Surface* surface);

} // namespace eng
