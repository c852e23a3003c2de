#pragma once
// A text node drawn with a bitmap font: laid out in design points, y up, anchor (0.5, 0.5) when created, its
// content size the laid-out text box. Setting the text it already shows costs one string comparison.
#include "engine/BMFont.h"
#include "engine/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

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

} // namespace eng
