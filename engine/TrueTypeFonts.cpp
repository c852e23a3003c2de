/*
 * Keeps one process-wide table of open fonts, keyed by path and pixel size, and finds a default
 * font by probing a fixed list of system paths. The table owns both the rasterizer's font and the
 * bytes it reads; callers get bare pointers.
 */
#include "engine/TrueTypeFonts.h"

#include "engine/Codecs.h"
#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cctype>
#include <map>
#include <memory>

namespace eng {

namespace {

// Member order matters: font is destroyed before the bytes it reads. Entries live on the heap so
// that the bytes keep their address.
struct OpenFont {
    std::string bytes; // the rasterizer reads the font from here for as long as it is open
    std::unique_ptr<RasterFont> font;
};

std::map<std::pair<std::string, int>, std::unique_ptr<OpenFont>>& openFonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<OpenFont>> fonts;
    return fonts;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

RasterFont* TrueTypeFonts::open(const std::string& path, int pixelSize) {
    auto key = std::make_pair(path, pixelSize);
    auto& fonts = openFonts();
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second->font.get();
    FontRasterizer* rasterizer = getFontRasterizer();
    if (!rasterizer) return nullptr;
    auto entry = std::make_unique<OpenFont>();
    bool ok = false;
    entry->bytes = FileUtils::getInstance()->getContents(path, &ok);
    // Failures are not remembered, so a later call tries the file again.
    if (!ok || entry->bytes.empty()) return nullptr;
    entry->font = rasterizer->open(entry->bytes, pixelSize);
    if (!entry->font) return nullptr;
    RasterFont* font = entry->font.get();
    fonts[key] = std::move(entry);
    return font;
}

// Pointers handed out by open dangle after this.
void TrueTypeFonts::closeAll() { openFonts().clear(); }

bool TrueTypeFonts::isFontFileName(const std::string& name) {
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // Makes "Title.TTF" match. The cast matters because tolower is undefined for negative char
    // values.
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

const std::vector<std::string>& TrueTypeFonts::defaultCandidates() {
    static const std::vector<std::string> list = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        // A phone's: Chinese and Latin, then Latin alone.
        "/system/fonts/NotoSansCJK-Regular.ttc",
        "/system/fonts/DroidSansFallback.ttf",
        "/system/fonts/Roboto-Regular.ttf",
    };
    return list;
}

// Asks the file system on each call; an empty string means no candidate exists.
std::string TrueTypeFonts::defaultPath() {
    for (const auto& p : defaultCandidates())
        if (fileExists(p)) return p;
    return std::string();
}

} // namespace eng
