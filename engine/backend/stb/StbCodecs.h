#pragma once
// Picture decoding (PNG only) and TrueType rasterising with the stb single-file libraries (Debian's libstb-dev),
// for hosts without SDL: the web build, and any native host that wants no SDL. It draws what the SDL codecs
// draw, as closely as two font engines can: the same picture pixels, and text of the same metrics, wrapping
// and alignment.
namespace eng {

// Installs both as the engine's decoder and rasterizer. Calling it again changes nothing.
void installStbCodecs();

} // namespace eng
