#pragma once
// Text nodes. LabelBMFont draws text with an AngelCode bitmap font (the text .fnt format and its page pictures);
// LabelTTF renders text with a TrueType font through SDL2_ttf into a texture.
//
// Both are laid out in design points, y up, and have the anchor (0.5, 0.5) when created. Their content size is
// the laid-out text box. Setting the text they already show costs one string comparison: nothing is laid out or
// rendered again.
#include "engine/Sprite.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture2D;

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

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
    // Parses .fnt text; pageFolder is put in front of the page file names. Pages that cannot be loaded leave
    // their glyphs without a texture (they are skipped when drawn). Null when the text has no common line.
    static BMFontConfiguration* createWithText(const std::string& text, const std::string& pageFolder);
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

class LabelBMFont : public Node {
public:
    // width > 0 wraps lines to that width (between words, and between CJK characters); 0 breaks only at '\n'.
    // A font that cannot be read gives an empty label that keeps its text (never null).
    static LabelBMFont* create(const char* text, const char* fntFile, float width = 0,
                               TextAlignment alignment = TextAlignment::Left);
    static LabelBMFont* create();
    bool initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment);
    ~LabelBMFont() override;

    void setString(const char* text);
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFntFile(const char* fntFile);
    const std::string& getFntFile() const { return m_fntFile; }
    void setWidth(float width);
    float getWidth() const { return m_width; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return m_alignment; }
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    BMFontConfiguration* getConfiguration() const { return m_config; }

    // The laid-out text, for tests and measurements: one quad per drawn glyph, in node space.
    struct GlyphQuad {
        uint32_t codePoint;
        unsigned line;
        Rect rect;  // node space, y up
        Vec2 uvMin; // top-left in the page, 0..1
        Vec2 uvMax; // bottom-right
        Texture2D* page;
    };
    const std::vector<GlyphQuad>& glyphQuads() const { return m_quads; }
    unsigned getLineCount() const { return m_lineCount; }
    // Width of each laid-out line (advances and kerning, trailing spaces not counted).
    const std::vector<float>& lineWidths() const { return m_lineWidths; }
    // How many times the text was laid out (benchmarks and tests check that same text is free).
    unsigned long layoutCount() const { return m_layouts; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    void layout();

    std::string m_text;
    std::string m_fntFile;
    BMFontConfiguration* m_config = nullptr;
    float m_width = 0;
    TextAlignment m_alignment = TextAlignment::Left;
    BlendFunc m_blend = BlendFunc::alphaPremultiplied();
    std::vector<GlyphQuad> m_quads;
    std::vector<float> m_lineWidths;
    unsigned m_lineCount = 0;
    unsigned long m_layouts = 0;
};

class LabelTTF : public Sprite {
public:
    // fontName: a TrueType/OpenType file (.ttf, .ttc, .otf) found through the file utility. Any other name (a
    // family name, a bitmap-font file) uses the default font, which shows Latin, Simplified and Traditional
    // Chinese. dimensions: (0, 0) sizes the label to its text; a width wraps lines to it; a height of 0 makes
    // the label as tall as its text needs.
    static LabelTTF* create(const char* text, const char* fontName, float fontSize);
    static LabelTTF* create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                            TextAlignment hAlignment, VerticalTextAlignment vAlignment = VerticalTextAlignment::Top);
    static LabelTTF* create();
    bool initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                        TextAlignment hAlignment, VerticalTextAlignment vAlignment);

    void setString(const char* text);
    void setString(const std::string& text) { setString(text.c_str()); }
    const std::string& getString() const { return m_text; }
    void setFontName(const char* fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextAlignment a);
    TextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(VerticalTextAlignment a);
    VerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }

    // The font file the label renders with (empty when no font could be opened at all).
    const std::string& getResolvedFontPath() const { return m_resolvedFont; }
    bool usesDefaultFont() const { return m_usesDefault; }
    unsigned long renderCount() const { return m_renders; }

    // The default font: the first file of this list that exists.
    static const std::vector<std::string>& defaultFontCandidates();
    static std::string defaultFontPath();
    // Closes every cached font.
    static void purgeFontCache();

private:
    void render();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12;
    Size m_dimensions;
    TextAlignment m_hAlignment = TextAlignment::Center;
    VerticalTextAlignment m_vAlignment = VerticalTextAlignment::Top;
    std::string m_resolvedFont;
    bool m_usesDefault = false;
    unsigned long m_renders = 0;
};

// UTF-8 to code points; malformed bytes are dropped.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace eng
