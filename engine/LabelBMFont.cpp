/*
 * Lays out and draws a string with a bitmap font. The label retains a configuration shared through
 * a cache, and layout() turns text, font, width and alignment into lines, line widths and textured
 * quads. The setters call it at once when their value really changes, so size and quads match the
 * settings when they return. Drawing reads the finished quads and adds only the transform and the
 * current colour.
 */
#include "engine/LabelBMFont.h"

#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/Utf8.h"

#include <algorithm>
#include <cmath>

namespace eng {

LabelBMFont* LabelBMFont::create(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    return createWith<LabelBMFont>(&LabelBMFont::initWithString, text, fntFile, width, alignment);
}

LabelBMFont* LabelBMFont::create() { return create("", nullptr); }

LabelBMFont::~LabelBMFont() {
    // Gives back the reference taken in initWithString or setFntFile; the configuration itself may
    // live on in the cache or in other labels.
    if (m_config) m_config->release();
}

bool LabelBMFont::initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    m_text = text ? text : "";
    m_fntFile = fntFile ? fntFile : "";
    m_width = std::max(0.0f, width);
    m_alignment = alignment;
    // Initialising a second time replaces the font, so the reference from the first time is given
    // up here.
    if (m_config) m_config->release();
    m_config = BMFontConfiguration::cached(m_fntFile);
    if (m_config) m_config->retain();
    layout();
    // A font that cannot be read leaves an empty label that keeps its text: a missing font is not a failure.
    return true;
}

void LabelBMFont::setString(const char* text) {
    const char* t = text ? text : "";
    if (m_text == t) return;
    m_text = t;
    layout();
}

void LabelBMFont::setString(const std::string& text) {
    if (m_text == text) return;
    m_text = text;
    layout();
}

void LabelBMFont::setFntFile(const char* fntFile) {
    std::string name = fntFile ? fntFile : "";
    if (name == m_fntFile) return;
    m_fntFile = name;
    BMFontConfiguration* config = BMFontConfiguration::cached(m_fntFile);
    // The new font is retained before the old one is released, because both names may lead to the
    // same object.
    if (config) config->retain();
    if (m_config) m_config->release();
    m_config = config;
    layout();
}

void LabelBMFont::setWidth(float width) {
    // Clamped before comparing: any negative width equals 0, which turns wrapping off.
    width = std::max(0.0f, width);
    if (width == m_width) return;
    m_width = width;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    layout();
}

namespace {

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Scripts written without spaces: a line may break before or after any of their characters.
bool isWide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
        (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Punctuation that must not start a line.
bool isClosing(uint32_t cp) {
    switch (cp) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0x300D:
    case 0x300F:
    case 0xFF09:
    case 0x3011:
    case ',':
    case '.':
    case '!':
    case '?':
    case ':':
    case ';':
    case ')': return true;
    default: return false;
    }
}

// Between "a" and ", b" there is no break at the comma or before the space, only after the space.
// Two wide characters may part anywhere unless the second is closing punctuation.
bool canBreakBetween(uint32_t before, uint32_t after) {
    if (isSpace(after)) return false;
    if (isSpace(before)) return true;
    if (isClosing(after)) return false;
    return isWide(before) || isWide(after);
}

} // namespace

// Starts from empty results on each call, so nothing of an earlier text or font remains, even when
// there is no font now.
void LabelBMFont::layout() {
    ++m_layouts;
    m_quads.clear();
    m_lineWidths.clear();
    m_lineCount = 0;
    if (!m_config) {
        setContentSize(Size());
        return;
    }
    const BMFontConfiguration& font = *m_config;

    // Width of a run of characters as one line: advances and kerning, without trailing spaces.
    auto measure = [&](const std::vector<uint32_t>& chars, size_t count) {
        // Trailing spaces are not counted, so a line that ends in a space is aligned as if it
        // ended at its last visible character.
        size_t visible = count;
        while (visible > 0 && isSpace(chars[visible - 1])) --visible;
        float w = 0;
        for (size_t i = 0; i < visible; ++i) {
            if (i > 0) w += float(font.kerning(chars[i - 1], chars[i]));
            if (const auto* g = font.glyph(chars[i])) w += float(g->xadvance);
        }
        return w;
    };
    auto trimmed = [](std::vector<uint32_t> v, bool leading) {
        if (leading) {
            size_t n = 0;
            while (n < v.size() && isSpace(v[n])) ++n;
            v.erase(v.begin(), v.begin() + long(n));
        } else {
            while (!v.empty() && isSpace(v.back())) v.pop_back();
        }
        return v;
    };

    // 1. Lines: paragraphs split at '\n', wrapped greedily at the allowed break points.
    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> cur;
    auto flushParagraph = [&] {
        // Runs for blank paragraphs too, which is how consecutive newlines keep their empty lines.
        lines.push_back(cur);
        cur.clear();
    };
    for (uint32_t cp : decodeUtf8(m_text)) {
        if (cp == '\n') {
            flushParagraph();
            continue;
        }
        if (cp == '\r') continue;
        bool space = isSpace(cp);
        if (!space && !font.glyph(cp)) continue; // a glyph the font does not have is skipped
        // A space never starts a wrap, as measure would ignore it at the end anyway.
        if (m_width > 0 && !space) {
            while (!cur.empty()) {
                // cp is added only to measure the line with its kerning and is taken off again, so
                // the break search sees cur alone.
                cur.push_back(cp);
                float w = measure(cur, cur.size());
                cur.pop_back();
                if (w <= m_width) break;
                // The last allowed break in cur (or right before cp); a word longer than the width is cut.
                size_t bp = 0;
                for (size_t p = cur.size(); p >= 1; --p) {
                    uint32_t after = p == cur.size() ? cp : cur[p];
                    if (canBreakBetween(cur[p - 1], after)) {
                        bp = p;
                        break;
                    }
                }
                // With no allowed break, all of cur becomes the line and cp starts the next: at
                // width 30 and advances of 10, "abcde" becomes "abc" and "de".
                if (bp == 0) bp = cur.size();
                std::vector<uint32_t> head(cur.begin(), cur.begin() + long(bp));
                std::vector<uint32_t> tail(cur.begin() + long(bp), cur.end());
                head = trimmed(head, false);
                if (!head.empty()) lines.push_back(head);
                // Spaces at the break are removed from both sides, so a wrapped line does not
                // begin indented.
                cur = trimmed(tail, true);
            }
        }
        cur.push_back(cp);
    }
    flushParagraph();
    // The last flush has added one blank line even for empty text, which should count as no line.
    if (m_text.empty()) lines.clear();

    // 2. Widths and the text box.
    float boxWidth = 0;
    for (const auto& l : lines) {
        float w = measure(l, l.size());
        m_lineWidths.push_back(w);
        boxWidth = std::max(boxWidth, w);
    }
    m_lineCount = static_cast<unsigned>(lines.size());
    float lineHeight = float(font.getLineHeight());
    float boxHeight = lineHeight * float(lines.size());
    setContentSize(Size(boxWidth, boxHeight));

    // 3. Glyph quads: each line's top is one line height below the previous one's.
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& l = lines[li];
        float shift = 0;
        // Lines are centred against the widest line: in a box of 101, a line of 60 is shifted by
        // 20.5, rounded to 21.
        if (m_alignment == TextAlignment::Center) shift = (boxWidth - m_lineWidths[li]) / 2;
        else if (m_alignment == TextAlignment::Right) shift = boxWidth - m_lineWidths[li];
        shift = std::round(shift); // whole pixels keep glyphs crisp
        float top = boxHeight - lineHeight * float(li);
        float pen = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            if (i > 0) pen += float(font.kerning(l[i - 1], l[i]));
            const auto* g = font.glyph(l[i]);
            if (!g) continue;
            Texture2D* page = font.page(g->page);
            // Glyphs without pixels or without a page texture are left out of the quads, yet their
            // advance below still counts.
            if (g->width > 0 && g->height > 0 && page) {
                float tw = float(page->getPixelsWide()), th = float(page->getPixelsHigh());
                GlyphQuad q;
                q.codePoint = l[i];
                q.line = static_cast<unsigned>(li);
                // The rectangle's y is its lower edge, so both yoffset and height are subtracted
                // from the line's top: 40 - 5 - 10 gives 25.
                q.rect = Rect(shift + pen + float(g->xoffset), top - float(g->yoffset) - float(g->height),
                              float(g->width), float(g->height));
                q.uvMin = Vec2(float(g->x) / tw, float(g->y) / th);
                q.uvMax = Vec2(float(g->x + g->width) / tw, float(g->y + g->height) / th);
                // The texture is retained by the configuration, which this label retains, and
                // changing the font rebuilds the quads.
                q.page = page;
                m_quads.push_back(q);
            }
            pen += float(g->xadvance);
        }
    }
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (m_quads.empty()) return;
    const Color3B& c = displayedColor();
    Color4B color(c.r, c.g, c.b, displayedOpacity());
    // A fully transparent label submits nothing.
    if (color.a == 0) return;
    Vertex v[4];
    for (const GlyphQuad& q : m_quads) {
        float x0 = q.rect.getMinX(), x1 = q.rect.getMaxX(), y0 = q.rect.getMinY(), y1 = q.rect.getMaxY();
        // Lower corners use uvMax.y, since image rows run downwards and the label's y upwards;
        // swapping them would turn the glyphs upside down.
        v[0] = Vertex{toWorld.apply({x0, y0}), Vec2(q.uvMin.x, q.uvMax.y), color};
        v[1] = Vertex{toWorld.apply({x1, y0}), Vec2(q.uvMax.x, q.uvMax.y), color};
        v[2] = Vertex{toWorld.apply({x0, y1}), Vec2(q.uvMin.x, q.uvMin.y), color};
        v[3] = Vertex{toWorld.apply({x1, y1}), Vec2(q.uvMax.x, q.uvMin.y), color};
        renderer.drawQuad(q.page, v, m_blend);
    }
}

} // namespace eng
