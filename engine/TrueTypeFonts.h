#pragma once
// TrueType fonts, read through the file utility and opened by the installed rasterizer, kept open by file and
// pixel size for every label that uses them.
#include <string>
#include <vector>

namespace eng {

class RasterFont;

class TrueTypeFonts {
public:
    // The font file at `path` (a full path of the file utility) at a pixel size, opened on first use. Null when
    // the file cannot be read or is not a font, or no rasterizer is installed.
    static RasterFont* open(const std::string& path, int pixelSize);
    // Closes every open font.
    static void closeAll();

    // Whether a file name names a TrueType or OpenType font (.ttf, .ttc, .otf).
    static bool isFontFileName(const std::string& name);
    // The default font: the first file of this list that exists (it shows Latin, Simplified and Traditional
    // Chinese; the second is Latin only, for a machine without the CJK font).
    static const std::vector<std::string>& defaultCandidates();
    static std::string defaultPath();
};

} // namespace eng
