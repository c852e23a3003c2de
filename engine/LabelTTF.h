#pragma once
// A text node rendered with a TrueType font into a texture. Laid out in design points, anchor (0.5, 0.5) when
// created; setting the text it already shows costs one string comparison.
#include "engine/Sprite.h"

#include <string>
#include <vector>

namespace eng {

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
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextAlignment a);
    TextAlignment getHorizontalAlignment() const { return m_hAlignment; }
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

} // namespace eng
