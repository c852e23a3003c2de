#pragma once
// AngelCode bitmap fonts in the text .fnt format: glyph rectangles, kerning and page pictures.
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture2D;

// One parsed .fnt file with its page textures. Shared by every label of that font through a cache.
class BMFontConfiguration : public Ref {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // rectangle in the page, pixels, y down
        int xoffset = 0, yoffset = 0;            // from the pen position and the line's top
        int xadvance = 0;
        int page = 0;
    };

    // The configuration of a .fnt file found through the file utility; pages are looked for next to it.
    // Null when the file cannot be read or is not a text .fnt (remembered until purgeCache, like the fonts).
    static BMFontConfiguration* cached(const std::string& fntFile);
    // Forgets every cached font (labels keep the ones they use).
    static void purgeCache();
    // Parses .fnt text; pageFolder is put in front of the page file names. A page that is not there is looked
    // for as a resource named pageName followed by its file name (the folder of the font's own name). Pages
    // that cannot be loaded leave
    // their glyphs without a texture (they are skipped when drawn). Null when the text has no common line.
    static BMFontConfiguration* createWithText(const std::string& text, const std::string& pageFolder,
                                               const std::string& pageName = std::string());
    ~BMFontConfiguration() override;

    const Glyph* glyph(uint32_t codePoint) const {
        auto it = m_glyphs.find(codePoint);
        return it == m_glyphs.end() ? nullptr : &it->second;
    }
    int kerning(uint32_t first, uint32_t second) const;
    int getLineHeight() const { return m_lineHeight; }
    int getBase() const { return m_base; }
    Texture2D* page(int id) const { return id >= 0 && size_t(id) < m_pages.size() ? m_pages[size_t(id)] : nullptr; }
    size_t glyphCount() const { return m_glyphs.size(); }

private:
    int m_lineHeight = 0;
    int m_base = 0;
    std::vector<Texture2D*> m_pages; // retained; null for a page that could not be loaded
    std::unordered_map<uint32_t, Glyph> m_glyphs;
    std::unordered_map<uint64_t, int> m_kernings;
};

} // namespace eng
