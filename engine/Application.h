#pragma once
// The application object the host drives through the application's life.
#include <string>

namespace eng {

// Device languages as the host reports them.
enum class Language {
    English = 0,
    ChineseSimplified = 1,
    ChineseTraditional = 2,
    French = 3,
    Italian = 4,
    German = 5,
    Spanish = 6,
    Russian = 7,
    Korean = 8,
    Japanese = 9,
    Hungarian = 10,
    Portuguese = 11,
    Arabic = 12,
};

// Who the application is, for what the engine names after it: the window title (name), the folder of its writable
// path under the user's data directory, the short name the hosts' messages begin with and their screenshots are
// named after (folder), and the environment variable that turns on debugLog (the folder's name in capitals
// followed by "_DEBUG").
struct AppIdentity {
    std::string name = "Game";
    std::string folder = "game";
};

class Application {
public:
    Application();
    virtual ~Application();

    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Set by the game before its host starts.
    static void setIdentity(const AppIdentity& identity);
    static const AppIdentity& identity();
    static std::string debugVariable();

    // The device language as a Language value (works before any application object exists).
    static int getCurrentLanguage();

    // Set by the host from the environment or its --lang flag.
    static void setLanguageCode(const char* code);
    // The code in use: the one set, else the environment's locale (LC_ALL, LC_MESSAGES, LANG); may be empty.
    static std::string getLanguageCode();
    // Maps a locale text ("zh_TW.UTF-8", "zh-CN", "fr", ...) onto a Language.
    static Language languageFromLocale(const char* locale);
};

} // namespace eng
