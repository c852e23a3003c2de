/*
 * Turns text .fnt descriptions into font configurations with glyphs, kerning pairs and page
 * textures, and caches them by resolved path. A request enters through cached, which reads the
 * file and hands its text to createWithText, where fields splits each line into a tag and its
 * values. The cache holds one reference to each configuration, and a configuration holds one to
 * each of its page textures.
 */
#include "engine/BMFont.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace eng {

namespace {

// A null value marks a font that could not be used, which is different from a path not yet tried.
std::map<std::string, BMFontConfiguration*>& fontCache() {
    static std::map<std::string, BMFontConfiguration*> cache;
    return cache;
}

// The slash is kept so a file name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// "a.fnt" gives an empty text.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// key=value pairs of one .fnt line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    // For "char id=65 x=2" the tag is "char" and the pairs are id=65 and x=2. A later pair with
    // the same key replaces the earlier one.
    while (i < n) {
        skipSpace();
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=' is dropped. An empty key at this point means only blanks were left,
        // so the line is finished.
        if (i >= n || line[i] != '=') {
            if (key.empty()) break;
            continue;
        }
        ++i; // '='
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. i then becomes n + 1, which is why the
            // loops test i < n and not i != n.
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

// The fallback covers a missing or empty value only; text that is not a number reads as 0, and
// "12px" as 12.
int intOf(const std::map<std::string, std::string>& f, const char* key, int fallback = 0) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return fallback;
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

} // namespace

BMFontConfiguration* BMFontConfiguration::createWithText(const std::string& text, const std::string& pageFolder,
                                                         const std::string& pageName) {
    auto* config = new BMFontConfiguration();
    bool haveCommon = false;
    std::istringstream lines(text);
    std::string line;
    // getline leaves the '\r' of Windows line ends in place; fields skips it as blank or ends an
    // unquoted value at it.
    while (std::getline(lines, line)) {
        std::string tag;
        auto f = fields(line, tag);
        if (tag == "common") {
            haveCommon = true;
            config->m_lineHeight = intOf(f, "lineHeight");
            config->m_base = intOf(f, "base");
        } else if (tag == "page") {
            // The fallback of -1 tells a missing id from page 0, so the line can be skipped.
            int id = intOf(f, "id", -1);
            auto file = f.find("file");
            if (id < 0 || id > 255 || file == f.end()) continue;
            // Pages may come in any order and with gaps: if page 2 comes first, the vector grows
            // to three slots, the first two null.
            if (config->m_pages.size() <= size_t(id)) config->m_pages.resize(size_t(id) + 1, nullptr);
            std::string page = pageFolder + file->second;
            // A loose font (a modder's) whose picture is not beside it: the picture is looked for by name, loose
            // or in the archive.
            if (!pageFolder.empty() && !FileUtils::isArchiveEntry(page) && !FileUtils::isRegularFile(page))
                page = FileUtils::getInstance()->fullPathForFilename(pageName + file->second);
            Texture2D* t = TextureCache::getInstance()->addImage(page);
            // The first texture loaded for an id stays. Overwriting the slot would lose a texture
            // that has been retained. If loading fails the slot stays null.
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
            // emplace keeps the first glyph of a repeated id, whereas a repeated kerning pair
            // below takes the last amount.
            config->m_glyphs.emplace(static_cast<uint32_t>(id), g);
        } else if (tag == "kerning") {
            int first = intOf(f, "first", -1), second = intOf(f, "second", -1);
            if (first < 0 || second < 0) continue;
            // Both ids are packed into one key, the first in the high 32 bits: 65 and 86 give
            // 279172874326. kerning must build its key in the same way.
            config->m_kernings[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = intOf(f, "amount");
        }
    }
    // A text without a "common" line is not taken for a font. Releasing the configuration also
    // lets go of any pages already loaded.
    if (!haveCommon) {
        config->release();
        return nullptr;
    }
    // The caller gets an autoreleased object and must retain it to keep it, as cached does.
    config->autorelease();
    return config;
}

BMFontConfiguration::~BMFontConfiguration() {
    for (Texture2D* t : m_pages)
        if (t) t->release();
}

// The order of the pair matters: an amount stored for 65 then 86 says nothing about 86 then 65.
int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    if (m_kernings.empty()) return 0;
    auto it = m_kernings.find((uint64_t(first) << 32) | second);
    return it == m_kernings.end() ? 0 : it->second;
}

// The result belongs to the cache, so a caller that needs it beyond purgeCache must retain it.
BMFontConfiguration* BMFontConfiguration::cached(const std::string& fntFile) {
    if (fntFile.empty()) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is the key, so different names that lead to the same file share one
    // configuration.
    std::string full = files->fullPathForFilename(fntFile);
    auto& cache = fontCache();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    bool ok = false;
    std::string text = files->getContents(full, &ok);
    // Two folders are passed on: the resolved one, to find pictures beside the font, and the one
    // in the requested name, for a search by name. A request for "fonts/a.fnt" with page "a.png"
    // can thus fall back to looking for "fonts/a.png".
    BMFontConfiguration* config = ok ? createWithText(text, folderOf(full), folderOf(fntFile)) : nullptr;
    if (!ok) debugLog("LabelBMFont: cannot read %s", fntFile.c_str());
    else if (!config) debugLog("LabelBMFont: %s is not a text .fnt file", fntFile.c_str());
    // A font that cannot be used is remembered too: it is looked for (and reported) once.
    if (config) config->retain();
    cache[full] = config;
    return config;
}

// This forgets failed fonts as well, so the next request tries to read them again.
void BMFontConfiguration::purgeCache() {
    for (auto& e : fontCache())
        if (e.second) e.second->release();
    fontCache().clear();
}

} // namespace eng
