/*
 * Picks one of four language rows from the device's language and serves that row's text table,
 * fonts and folder through one shared object, built on first use. Lookups go through the row index
 * chosen at creation, so text and fonts stay in the same language until the object is destroyed. A
 * separate formatter puts integers into printf-style text without handing the text itself to
 * printf.
 */
#include "data/LocalizedString.h"

#include "data/xnExtstrMini.h"
#include "engine/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>

namespace {

LocalizedString* g_localized = nullptr;

struct LanguageInfo {
    const char* folder;
    const char* table;
    const char* font;
    const char* outlinedFont;
};

// Both Chinese indexes share the traditional table and fonts; Hungarian reads English.
const LanguageInfo kLanguages[] = {
    {"EN", "StringEN.txt", "berlin_en.fnt", "berlin_en_o.fnt"},
    {"TC", "StringTC.txt", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt"},
    {"TC", "StringTC.txt", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt"},
    {"EN", "StringEN.txt", "berlin_en.fnt", "berlin_en_o.fnt"},
};

// Null for an index outside the table. GetFont then falls back to the first row, while the file
// and folder lookups pass the null on.
const LanguageInfo* InfoFor(int32_t language) {
    if (language < 0 || language >= static_cast<int32_t>(sizeof kLanguages / sizeof kLanguages[0])) return nullptr;
    return &kLanguages[language];
}

} // namespace

LocalizedString* LocalizedString::Share() {
    if (!g_localized) Create();
    return g_localized;
}

// The result is a row index of kLanguages: device language 10 gives row 3, and a value not listed
// gives row 0.
int32_t LocalizedString::LanguageForDevice(int deviceLanguage) {
    switch (deviceLanguage) {
    case 1: return 1;
    case 2: return 2;
    case 10: return 3;
    default: return 0;
    }
}

const char* LocalizedString::TableFileFor(int32_t language) {
    const LanguageInfo* info = InfoFor(language);
    return info ? info->table : nullptr;
}

// The object stays in place even when neither import finds a table; GetString then hands back the
// key itself.
bool LocalizedString::Create() {
    if (g_localized) return true;
    g_localized = new LocalizedString();
    g_localized->language = LanguageForDevice(eng::Application::getCurrentLanguage());
    const char* file = TableFileFor(g_localized->language);
    g_localized->table = xnExtstrMini::Import(file);
    // The table sits in the language's own folder, which the application adds to the search paths only after
    // this call: look for it there too.
    if (!g_localized->table && file) {
        std::string inFolder = std::string(g_localized->GetResourcesPath()) + "/" + file;
        g_localized->table = xnExtstrMini::Import(inFolder.c_str());
    }
    return g_localized->table != nullptr;
}

// A later Share() builds a new object and asks for the device language again.
void LocalizedString::Destroy() {
    delete g_localized;
    g_localized = nullptr;
}

LocalizedString::~LocalizedString() {
    if (table) table->Free();
}

const char* LocalizedString::GetString(const char* key) const { return table ? table->GetString(key) : key; }

const char* LocalizedString::GetFont(bool plain) const {
    const LanguageInfo* info = InfoFor(language);
    if (!info) info = &kLanguages[0];
    return plain ? info->font : info->outlinedFont;
}

const char* LocalizedString::GetResourcesPath() const {
    const LanguageInfo* info = InfoFor(language);
    return info ? info->folder : nullptr;
}

std::string FormatNumbers(const char* format, const int* values, int count) {
    std::string text;
    int used = 0;
    auto number = [](const char*& q) {
        long n = 0;
        // Clamping at every digit keeps a long run of digits from overflowing and bounds what
        // piece must hold.
        for (; *q >= '0' && *q <= '9'; ++q) n = std::min<long>(n * 10 + (*q - '0'), kMostWidth);
        return int(n);
    };
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            p += 2;
            continue;
        }
        // %[flags][width][.precision]conversion, rebuilt from what was read so printf sees only bounded numbers.
        const char* q = p + 1;
        std::string conversion = "%";
        // strchr also matches the terminating zero, so *q is tested first, or the scan would run
        // past the end.
        for (; *q && std::strchr("-+ 0#", *q); ++q)
            if (conversion.find(*q) == std::string::npos) conversion += *q;
        if (*q >= '0' && *q <= '9') conversion += std::to_string(number(q));
        if (*q == '.') {
            ++q;
            conversion += "." + std::to_string(number(q));
        }
        // "%5.3d" with 42 gives two spaces and "042". An unsupported conversion, or one with no
        // value left, uses up no value: only its '%' is copied here and the rest follows as plain
        // text.
        if (*q && std::strchr("diuxXo", *q) && used < count) {
            conversion += *q;
            char piece[kMostWidth * 2 + 16];
            std::snprintf(piece, sizeof piece, conversion.c_str(), values[used++]);
            text += piece;
            p = q + 1;
        } else {
            text += *p++;
        }
    }
    return text;
}
