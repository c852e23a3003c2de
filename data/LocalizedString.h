#pragma once
// The current language: chosen from the device once at start-up; answers texts, fonts and the resource folder.
#include <cstdint>
#include <string>

class xnExtstrMini;

class LocalizedString {
public:
    static LocalizedString* Share();
    static bool Create();
    static void Destroy();

    // Text for the key, or the key itself when absent or when no table is loaded.
    const char* GetString(const char* key) const;
    // The bitmap font of the language: plain (true) or outlined (false).
    const char* GetFont(bool plain) const;
    // "EN" or "TC"; null while no language is chosen.
    const char* GetResourcesPath() const;

    // Language index 0 to 3 for a device language code.
    static int32_t LanguageForDevice(int deviceLanguage);
    // "String" + folder + ".txt".
    static const char* TableFileFor(int32_t language);

    int32_t language = -1;
    xnExtstrMini* table = nullptr;

private:
    LocalizedString() = default;
    ~LocalizedString();
    LocalizedString(const LocalizedString&) = delete;
    LocalizedString& operator=(const LocalizedString&) = delete;
};

// A string-table text with numbers filled in, as printf would fill "%d" (and i, u, x, X, o, with the flags
// "-+ 0#", a width and a precision) — but by rule, not as a printf format: a conversion beyond the values or of
// any other kind ("%s", "%n", "%*d") is copied as it is, and widths and precisions are held to kMostWidth, so no
// text of a modder's table can read what is not there or take long to fill.
constexpr int kMostWidth = 32;
std::string FormatNumbers(const char* format, const int* values, int count);
