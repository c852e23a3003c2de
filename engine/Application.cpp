/*
 * Holds the process-wide facts about the running application: the current object, its identity and
 * its language code. All but the current object work without an Application instance. The language
 * is found in two stages, getLanguageCode picking a locale text and languageFromLocale mapping it
 * to a Language.
 */
#include "engine/Application.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng {

namespace {
Application* g_application = nullptr;
std::string g_languageCode; // set by the host; the environment otherwise
AppIdentity g_identity;
} // namespace

void Application::setIdentity(const AppIdentity& identity) { g_identity = identity; }
const AppIdentity& Application::identity() { return g_identity; }

// Works byte by byte: the folder "my-game" gives "MY_GAME_DEBUG". The casts are needed because
// isalnum and toupper are undefined for negative char values.
std::string Application::debugVariable() {
    std::string name;
    for (char c : g_identity.folder)
        name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::toupper(static_cast<unsigned char>(c))) : '_';
    return name + "_DEBUG";
}

Application::Application() { g_application = this; }

Application::~Application() {
    // Destroying an older application must not unregister a newer one.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

// Null or empty text hands the choice back to the environment.
void Application::setLanguageCode(const char* code) { g_languageCode = code ? code : ""; }

Language Application::languageFromLocale(const char* locale) {
    std::string l = locale ? locale : "";
    // Folds spellings together, so "zh-Hant-TW" is tested as "zh_hant_tw".
    for (auto& c : l) c = static_cast<char>(c == '-' ? '_' : std::tolower(static_cast<unsigned char>(c)));
    auto starts = [&](const char* p) { return l.compare(0, std::strlen(p), p) == 0; };
    if (starts("zh")) {
        // Traditional script or the regions that write it.
        if (l.find("hant") != std::string::npos || l.find("_tw") != std::string::npos ||
            l.find("_hk") != std::string::npos || l.find("_mo") != std::string::npos)
            return Language::ChineseTraditional;
        return Language::ChineseSimplified;
    }
    static const struct {
        const char* prefix;
        Language language;
    } table[] = {
        {"fr", Language::French},   {"it", Language::Italian},   {"de", Language::German},
        {"es", Language::Spanish},  {"ru", Language::Russian},   {"ko", Language::Korean},
        {"ja", Language::Japanese}, {"hu", Language::Hungarian}, {"pt", Language::Portuguese},
        {"ar", Language::Arabic},
    };
    for (const auto& entry : table) {
        if (starts(entry.prefix)) return entry.language;
    }
    // Null, empty and unlisted locales such as "C" or "nl_NL" end here.
    return Language::English;
}

std::string Application::getLanguageCode() {
    if (!g_languageCode.empty()) return g_languageCode;
    // Tried in the POSIX order of precedence; a variable that is set but empty is passed over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

int Application::getCurrentLanguage() { return static_cast<int>(languageFromLocale(getLanguageCode().c_str())); }

} // namespace eng
