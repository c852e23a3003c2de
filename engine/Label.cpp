/*
 * Turns strings into drawable nodes in two ways. For a bitmap font, the .fnt text is parsed once
 * per resolved path into a shared, reference-counted configuration; a label's layout step then
 * decodes its string, wraps it and stores textured quads, which drawing merely transforms and
 * submits. For a TrueType font, SDL_ttf renders the whole string into a surface that becomes the
 * sprite's frame. Setters compare first and rebuild at once when the value differs. Both font
 * caches are static, shared between labels, and hold their entries until purged.
 */
#include "engine/Label.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace eng {

// --- UTF-8 -----------------------------------------------------------------------------------------------------

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    // A byte yields at most one code point, so the byte count is an upper bound and the vector
    // never has to grow.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        // The lead byte tells how many continuation bytes follow: 0x41 gives 0, 0xC3 gives 1, 0xE4
        // gives 2 and 0xF0 gives 3. The range 0x80 to 0xBF and values from 0xF8 up give -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || end - p <= extra) {
            ++p; // a stray continuation byte or a sequence cut short
            continue;
        }
        // The masks strip the length marker, and the loop then adds six bits per byte. For E4 B8
        // AD, cp goes 0x4, 0x138, 0x4E2D.
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is dropped, so a character starting at the byte that broke the
            // sequence survives: C3 41 still yields 'A'.
            ++p;
            continue;
        }
        p += extra + 1;
        out.push_back(cp);
    }
    return out;
}

// --- .fnt parsing ----------------------------------------------------------------------------------------------

namespace {

// Keyed by full path. A non-null value carries one reference owned by the cache; a null value
// marks a font that could not be used.
std::map<std::string, BMFontConfiguration*>& fontCache() {
    static std::map<std::string, BMFontConfiguration*> cache;
    return cache;
}

// Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/",
// while "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// key=value pairs of one .fnt line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    // For a line such as: char id=65 x=2, the tag becomes "char" and the map holds id and x. A
    // repeated key keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (i < n) {
        skipSpace();
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // After skipSpace, an empty key without '=' can only mean the end of the line. A bare word
        // without '=' is dropped and scanning goes on.
        if (i >= n || line[i] != '=') {
            if (key.empty()) break;
            continue;
        }
        ++i; // '='
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. The index then ends up at n + 1, which
            // is why the scans here test i < n before reading.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        out[key] = value;
    }
    return out;
}

// The fallback covers a missing or empty value only. Text that does not start with a number comes
// out of strtol as 0.
int intOf(const std::map<std::string, std::string>& f, const char* key, int fallback = 0) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return fallback;
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

} // namespace

// Returns an autoreleased configuration, or null when the text has no "common" line. Lines with
// other tags are ignored, and the handled tags may come in any order because each fills its own
// table.
BMFontConfiguration* BMFontConfiguration::createWithText(const std::string& text, const std::string& pageFolder) {
    auto* config = new BMFontConfiguration();
    bool haveCommon = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string tag;
        auto f = fields(line, tag);
        if (tag == "common") {
            haveCommon = true;
            config->m_lineHeight = intOf(f, "lineHeight");
            config->m_base = intOf(f, "base");
        } else if (tag == "page") {
            int id = intOf(f, "id", -1);
            auto file = f.find("file");
            if (id < 0 || id > 255 || file == f.end()) continue;
            // Growing with nulls lets pages arrive in any order: id 2 on an empty list makes three
            // slots, the first two null until their own lines come.
            if (config->m_pages.size() <= size_t(id)) config->m_pages.resize(size_t(id) + 1, nullptr);
            Texture2D* t = TextureCache::getInstance()->addImage(pageFolder + file->second);
            // The first texture loaded for an id wins. It is retained here and released in the
            // destructor, so it lives as long as the configuration.
            if (t && !config->m_pages[size_t(id)]) {
                t->retain();
                config->m_pages[size_t(id)] = t;
            }
        } else if (tag == "char") {
            int id = intOf(f, "id", -1);
            if (id < 0) continue;
            Glyph g;
            g.x = intOf(f, "x");
            g.y = intOf(f, "y");
            g.width = intOf(f, "width");
            g.height = intOf(f, "height");
            g.xoffset = intOf(f, "xoffset");
            g.yoffset = intOf(f, "yoffset");
            g.xadvance = intOf(f, "xadvance");
            g.page = intOf(f, "page");
            // emplace leaves an existing glyph alone, so the first of two lines with the same id
            // counts. For kerning pairs below, the last one does.
            config->m_glyphs.emplace(static_cast<uint32_t>(id), g);
        } else if (tag == "kerning") {
            int first = intOf(f, "first", -1), second = intOf(f, "second", -1);
            if (first < 0 || second < 0) continue;
            // Both code points are packed into one 64-bit key, the first in the high half, so the
            // pair (65, 86) differs from (86, 65). kerning() must build its key the same way.
            config->m_kernings[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = intOf(f, "amount");
        }
    }
    // The "common" line is what marks the text as a usable font. Deleting the configuration also
    // releases page textures it has already retained.
    if (!haveCommon) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

BMFontConfiguration::~BMFontConfiguration() {
    for (Texture2D* t : m_pages)
        if (t) t->release();
}

// A pair the font does not list needs no correction and gives 0.
int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    if (m_kernings.empty()) return 0;
    auto it = m_kernings.find((uint64_t(first) << 32) | second);
    return it == m_kernings.end() ? 0 : it->second;
}

// Looks up by resolved path, so two names for the same file share one configuration. The pointer
// is borrowed from the cache: a caller that keeps it must retain it, as the labels do.
BMFontConfiguration* BMFontConfiguration::cached(const std::string& fntFile) {
    if (fntFile.empty()) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    auto& cache = fontCache();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    bool ok = false;
    std::string text = files->getContents(full, &ok);
    // Page images are looked for in the folder of the .fnt file itself, since its page lines name
    // them relative to it.
    BMFontConfiguration* config = ok ? createWithText(text, folderOf(full)) : nullptr;
    if (!ok) debugLog("LabelBMFont: cannot read %s", fntFile.c_str());
    else if (!config) debugLog("LabelBMFont: %s is not a text .fnt file", fntFile.c_str());
    // A font that cannot be used is remembered too: it is looked for (and reported) once.
    if (config) config->retain();
    cache[full] = config;
    return config;
}

// Gives up the cache's own references only, so a configuration retained by a label lives on.
// Failed fonts are forgotten as well and will be tried again on the next request.
void BMFontConfiguration::purgeCache() {
    for (auto& e : fontCache())
        if (e.second) e.second->release();
    fontCache().clear();
}

// --- bitmap-font label -----------------------------------------------------------------------------------------

LabelBMFont* LabelBMFont::create(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    auto* l = new LabelBMFont();
    // The result is not checked: a label whose font cannot be loaded is still returned, with its
    // text kept and nothing to draw.
    l->initWithString(text, fntFile, width, alignment);
    l->autorelease();
    return l;
}

LabelBMFont* LabelBMFont::create() { return create("", nullptr); }

LabelBMFont::~LabelBMFont() {
    if (m_config) m_config->release();
}

// Returns whether the font was found. The text is stored either way, so a later setFntFile with a
// usable font shows it.
bool LabelBMFont::initWithString(const char* text, const char* fntFile, float width, TextAlignment alignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    m_text = text ? text : "";
    m_fntFile = fntFile ? fntFile : "";
    m_width = std::max(0.0f, width);
    m_alignment = alignment;
    if (m_config) m_config->release();
    m_config = BMFontConfiguration::cached(m_fntFile);
    if (m_config) m_config->retain();
    layout();
    return m_config != nullptr;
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
    // Two different names can resolve to the same configuration. Retaining the new one before
    // releasing the old one keeps the count from reaching zero in between.
    if (config) config->retain();
    if (m_config) m_config->release();
    m_config = config;
    layout();
}

void LabelBMFont::setWidth(float width) {
    // Zero means no wrapping, and negative widths are clamped to it before the comparison, so
    // going from 0 to -5 triggers no layout.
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

// The order of the tests matters. Refusing a break before a space puts the break after the whole
// run of spaces, at the start of the next word. Since a preceding space is tested before closing
// punctuation, "a !" may break before the '!', but "a!" may not.
bool canBreakBetween(uint32_t before, uint32_t after) {
    if (isSpace(after)) return false;
    if (isSpace(before)) return true;
    if (isClosing(after)) return false;
    return isWide(before) || isWide(after);
}

} // namespace

// Rebuilds everything from the current text, font, width and alignment. Without a font the label
// ends up with no lines, no quads and the default size.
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
        // Leaving out trailing spaces keeps them from forcing a wrap or shifting aligned text.
        // With advances of 10 for letters and 4 for the space and no kerning, "ab " measures 20
        // and "a b" measures 24.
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
        // An empty paragraph is pushed too, so "a\n\nb" gives three lines and the blank one takes
        // up its height.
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
        // Spaces pass even without a glyph, because they are needed as break points; they then add
        // no advance of their own.
        if (!space && !font.glyph(cp)) continue; // a glyph the font does not have is skipped
        if (m_width > 0 && !space) {
            // Tries cp at the end of cur and moves text to finished lines until it fits. Each
            // round takes at least one character from cur, so the loop ends; a single character
            // wider than the limit still gets a line to itself. With width 50 and advances of 10,
            // "abc defg" overflows at 'e': "abc" is pushed, cur becomes "d", and 'e' then fits.
            while (!cur.empty()) {
                cur.push_back(cp);
                float w = measure(cur, cur.size());
                cur.pop_back();
                if (w <= m_width) break;
                // The last allowed break in cur (or right before cp); a word longer than the width is cut.
                size_t bp = 0;
                // p is the number of characters staying on the line. Scanning from the end finds
                // the longest head, and p equal to cur.size() means breaking just before cp.
                for (size_t p = cur.size(); p >= 1; --p) {
                    uint32_t after = p == cur.size() ? cp : cur[p];
                    if (canBreakBetween(cur[p - 1], after)) {
                        bp = p;
                        break;
                    }
                }
                if (bp == 0) bp = cur.size();
                std::vector<uint32_t> head(cur.begin(), cur.begin() + long(bp));
                std::vector<uint32_t> tail(cur.begin() + long(bp), cur.end());
                head = trimmed(head, false);
                // A head made only of spaces is trimmed to nothing and adds no line.
                if (!head.empty()) lines.push_back(head);
                cur = trimmed(tail, true);
            }
        }
        cur.push_back(cp);
    }
    flushParagraph();
    // The closing flush pushes a line even for an empty string; dropping it gives such a label
    // zero lines and zero height. Text whose characters are all missing from the font keeps one
    // blank line.
    if (m_text.empty()) lines.clear();

    // 2. Widths and the text box.
    float boxWidth = 0;
    for (const auto& l : lines) {
        float w = measure(l, l.size());
        m_lineWidths.push_back(w);
        // The box is as wide as the widest line, not as m_width: lines of 120 and 80 with a limit
        // of 200 give 120, and alignment works within that.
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
        if (m_alignment == TextAlignment::Center) shift = (boxWidth - m_lineWidths[li]) / 2;
        else if (m_alignment == TextAlignment::Right) shift = boxWidth - m_lineWidths[li];
        shift = std::round(shift); // whole pixels keep glyphs crisp
        // y grows upwards from the bottom of the box. With three lines of height 20 the tops lie
        // at 60, 40 and 20.
        float top = boxHeight - lineHeight * float(li);
        float pen = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            // The pen must move by the same kerning and advances that measure adds up, or aligned
            // lines would not match their widths.
            if (i > 0) pen += float(font.kerning(l[i - 1], l[i]));
            const auto* g = font.glyph(l[i]);
            if (!g) continue;
            Texture2D* page = font.page(g->page);
            // A glyph without area, such as a space, or one whose page has no texture gets no
            // quad, but the pen still advances past it.
            if (g->width > 0 && g->height > 0 && page) {
                float tw = float(page->getPixelsWide()), th = float(page->getPixelsHigh());
                GlyphQuad q;
                q.codePoint = l[i];
                q.line = static_cast<unsigned>(li);
                // yoffset runs down from the line's top, while the rectangle starts at its bottom
                // edge: top 60, yoffset 3 and height 12 put it at y = 45.
                q.rect = Rect(shift + pen + float(g->xoffset), top - float(g->yoffset) - float(g->height),
                              float(g->width), float(g->height));
                // Texture coordinates are fractions of the page, measured from the image's top
                // left: x = 64 on a page 256 pixels wide gives 0.25.
                q.uvMin = Vec2(float(g->x) / tw, float(g->y) / th);
                q.uvMax = Vec2(float(g->x + g->width) / tw, float(g->y + g->height) / th);
                q.page = page;
                m_quads.push_back(q);
            }
            pen += float(g->xadvance);
        }
    }
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (m_quads.empty()) return;
    // Colour and opacity are read at each draw, so changing them needs no new layout.
    const Color3B& c = displayedColor();
    Color4B color(c.r, c.g, c.b, displayedOpacity());
    if (color.a == 0) return;
    Vertex v[4];
    for (const GlyphQuad& q : m_quads) {
        float x0 = q.rect.getMinX(), x1 = q.rect.getMaxX(), y0 = q.rect.getMinY(), y1 = q.rect.getMaxY();
        // The corners go bottom left, bottom right, top left, top right. The bottom ones take
        // uvMax.y because v grows downwards in the image while y grows upwards here.
        v[0] = Vertex{toWorld.apply({x0, y0}), Vec2(q.uvMin.x, q.uvMax.y), color};
        v[1] = Vertex{toWorld.apply({x1, y0}), Vec2(q.uvMax.x, q.uvMax.y), color};
        v[2] = Vertex{toWorld.apply({x0, y1}), Vec2(q.uvMin.x, q.uvMin.y), color};
        v[3] = Vertex{toWorld.apply({x1, y1}), Vec2(q.uvMax.x, q.uvMin.y), color};
        renderer.drawQuad(q.page, v, m_blend);
    }
}

// --- TrueType label --------------------------------------------------------------------------------------------

namespace {

// Ties an open font to the bytes it reads from. Copying is disabled because two owners would close
// the same font twice.
struct OpenFont {
    std::string bytes; // TTF_OpenFontRW reads the font from here for as long as it is open
    TTF_Font* font = nullptr;
    OpenFont() = default;
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;
    ~OpenFont() {
        // The destructor body runs before the members are destroyed, so the font is closed while
        // its bytes still exist. If SDL_ttf has already been shut down, the close is skipped.
        if (font && TTF_WasInit()) TTF_CloseFont(font);
    }
};

// An opened font has a fixed pixel size, so the size is part of the key: one file used at 12 and
// 24 takes two entries, each with its own bytes.
std::map<std::pair<std::string, int>, std::unique_ptr<OpenFont>>& ttfCache() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<OpenFont>> cache;
    return cache;
}

bool ensureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        debugLog("LabelTTF: cannot initialise SDL_ttf: %s", TTF_GetError());
        return false;
    }
    return true;
}

bool hasFontExtension(const std::string& name) {
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // The cast matters because tolower is undefined for negative char values. Lowercasing makes
    // "Title.TTF" count as a font file.
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

bool fileExists(const std::string& path) {
    struct stat st;
    // Asks the file system directly, without the resource lookup, and accepts regular files only,
    // so a directory of that name does not count.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens (or finds open) a font file read through the file utility at a pixel size.
TTF_Font* openFont(const std::string& path, int size) {
    // Failures are not cached here, unlike in the .fnt cache, so an unusable file is read again on
    // the next request.
    auto key = std::make_pair(path, size);
    auto& cache = ttfCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second->font;
    if (!ensureTtf()) return nullptr;
    auto entry = std::make_unique<OpenFont>();
    bool ok = false;
    entry->bytes = FileUtils::getInstance()->getContents(path, &ok);
    if (!ok || entry->bytes.empty()) return nullptr;
    // The stream points into entry->bytes without copying, so the string must not change while the
    // font is open.
    SDL_RWops* rw = SDL_RWFromConstMem(entry->bytes.data(), static_cast<int>(entry->bytes.size()));
    entry->font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!entry->font) {
        debugLog("LabelTTF: cannot open the font %s: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = entry->font;
    // Moving the unique_ptr leaves the OpenFont where it is, so the stream's pointer into its
    // bytes stays valid.
    cache[key] = std::move(entry);
    return font;
}

} // namespace

const std::vector<std::string>& LabelTTF::defaultFontCandidates() {
    static const std::vector<std::string> list = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",  // Latin, Simplified and Traditional Chinese
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", // Latin only, should the CJK font be missing
    };
    return list;
}

std::string LabelTTF::defaultFontPath() {
    // The list is in order of preference, and the first existing file wins. An empty result means
    // that there is no default font to open.
    for (const auto& p : defaultFontCandidates())
        if (fileExists(p)) return p;
    return std::string();
}

// Closes the cached fonts. Labels hold no TTF_Font between renders, so they keep their finished
// texture and reopen a font when next rendered.
void LabelTTF::purgeFontCache() { ttfCache().clear(); }

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    auto* l = new LabelTTF();
    l->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    l->autorelease();
    return l;
}

// An empty name has no font extension, so render() goes straight to the default font.
LabelTTF* LabelTTF::create() { return create("", "", 12); }

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                              TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    Sprite::init();
    m_text = text ? text : "";
    m_fontName = fontName ? fontName : "";
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    render();
    return true;
}

void LabelTTF::setString(const char* text) {
    const char* t = text ? text : "";
    if (m_text == t) return;
    m_text = t;
    render();
}

void LabelTTF::setFontName(const char* fontName) {
    std::string name = fontName ? fontName : "";
    if (name == m_fontName) return;
    m_fontName = name;
    render();
}

void LabelTTF::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    render();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextAlignment a) {
    if (a == m_hAlignment) return;
    m_hAlignment = a;
    render();
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment a) {
    if (a == m_vAlignment) return;
    m_vAlignment = a;
    render();
}

// Rebuilds the texture from the current settings: pick a font, render the text, place it in a box,
// make the box the sprite's frame. Text that yields no pixels only sets a size.
void LabelTTF::render() {
    ++m_renders;
    // The font: a TrueType file of the resources, else the default font.
    FileUtils* files = FileUtils::getInstance();
    std::string path;
    m_usesDefault = false;
    // A name without a font extension, such as "Arial", is not looked up and leads to the default
    // font.
    if (hasFontExtension(m_fontName) && files->isFileExist(m_fontName)) path = files->fullPathForFilename(m_fontName);
    // Rounds to whole pixels and keeps at least 1: 12.5 becomes 13 and 0.3 becomes 1.
    int size = std::max(1, static_cast<int>(std::lround(m_fontSize)));
    TTF_Font* font = path.empty() ? nullptr : openFont(path, size);
    // Also reached when the named file exists but cannot be opened as a font.
    if (!font) {
        path = defaultFontPath();
        m_usesDefault = true;
        font = path.empty() ? nullptr : openFont(path, size);
    }
    m_resolvedFont = font ? path : std::string();

    SDL_Surface* text = nullptr;
    if (font && !m_text.empty()) {
        int align = m_hAlignment == TextAlignment::Center ? TTF_WRAPPED_ALIGN_CENTER
            : m_hAlignment == TextAlignment::Right        ? TTF_WRAPPED_ALIGN_RIGHT
                                                          : TTF_WRAPPED_ALIGN_LEFT;
        // The alignment is stored in the cached font, which other labels may share, so it has to
        // be set again before each render.
        TTF_SetFontWrappedAlign(font, align);
        // Zero wraps at newlines only. The limit is cut down while the box is rounded up: a width
        // of 100.7 wraps at 100 in a box of 101.
        Uint32 wrap = m_dimensions.width > 0 ? static_cast<Uint32>(m_dimensions.width) : 0;
        text = TTF_RenderUTF8_Blended_Wrapped(font, m_text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    }
    int textW = text ? text->w : 0, textH = text ? text->h : 0;
    // Each axis is decided on its own: one that is not positive takes the size of the rendered
    // text.
    int boxW = m_dimensions.width > 0 ? static_cast<int>(std::ceil(m_dimensions.width)) : textW;
    int boxH = m_dimensions.height > 0 ? static_cast<int>(std::ceil(m_dimensions.height)) : textH;

    if (!text || boxW <= 0 || boxH <= 0) {
        if (text) SDL_FreeSurface(text);
        // Dropping the frame removes the old text's picture. The size still follows the
        // dimensions, so empty text in a 200 by 50 box keeps 200 by 50.
        if (m_frame) {
            m_frame->release();
            m_frame = nullptr;
        }
        setContentSize(Size(float(std::max(boxW, 0)), float(std::max(boxH, 0))));
        return;
    }

    // Place the rendered text in the label's box by the alignments.
    SDL_Surface* box = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!box) {
        SDL_FreeSurface(text);
        return;
    }
    // Transparent white rather than transparent black, so that filtering at the glyph edges does
    // not mix in a dark fringe.
    SDL_FillRect(box, nullptr, SDL_MapRGBA(box->format, 255, 255, 255, 0));
    int x = 0, y = 0;
    // Text larger than the box gives a negative offset, and the blit clips it: 80 pixels centred
    // in 50 start at -15 and lose 15 on each side.
    if (m_hAlignment == TextAlignment::Center) x = (boxW - textW) / 2;
    else if (m_hAlignment == TextAlignment::Right) x = boxW - textW;
    if (m_vAlignment == VerticalTextAlignment::Center) y = (boxH - textH) / 2;
    else if (m_vAlignment == VerticalTextAlignment::Bottom) y = boxH - textH;
    // With blending off, the blit copies the alpha values as they are instead of mixing the text
    // with the background.
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
    SDL_Rect dst{x, y, textW, textH};
    SDL_BlitSurface(text, nullptr, box, &dst);
    SDL_FreeSurface(text);

    Texture2D* texture = Texture2D::createWithSurface(box);
    if (!texture) return;
    setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, float(boxW), float(boxH))));
}

} // namespace eng
