// The game in the browser: the page (main/web/index.html) turns its address's settings into these options,
//     --level N  --seed N  --lang CODE  --bot NAME  --rounds N  --script FILE  --frames N
// and the web host runs the game in the page's canvas. The progress lives in /progress, a folder the page keeps
// in the browser's IndexedDB. When a level's result screen shows, its report (the desktop's --report) goes to
// the page as window.plumtarnReport.
#include "app/GameApp.h"
#include "bot/Bot.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/backend/web/WebHost.h"
#include "platform/ObjCalls.h"
#include "screens/InitWorld.h"
#include "screens/LevelLauncher.h"
#include "screens/LocalBoard.h"
#include "screens/ScreenView.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

// clang-format off
EM_JS(void, web_publish_report, (const char* json), {
    window.plumtarnReport = json ? JSON.parse(UTF8ToString(json)) : null;
});
EM_JS(void, web_bad_settings, (const char* text), { Module.webHost.message("Bad settings", UTF8ToString(text)); });
// clang-format on

namespace {

const char kStoreFolder[] = "/progress";

bool parseNumber(const std::string& text, long low, long high, int& out) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < low || n > high) return false;
    out = static_cast<int>(n);
    return true;
}

int refuse(const std::string& text) {
    web_bad_settings(text.c_str());
    return 2;
}

// The page hears of a level's outcome once its result screen is up, and of nothing while a level is played.
void publishReport() {
    static bool published = false;
    const ScreenSeen screen = SeeScreen();
    if (screen.card == ScreenSeen::Card::Result && !published) {
        web_publish_report(LevelReportJson().c_str());
        published = true;
    } else if (screen.card != ScreenSeen::Card::Result && screen.card != ScreenSeen::Card::None && published) {
        web_publish_report(nullptr);
        published = false;
    }
}

} // namespace

int main(int argc, char** argv) {
    eng::HostOptions options;
    std::string error;
    bool help = false;
    if (!eng::parseHostOptions(argc, argv, {"--level", "--bot", "--rounds"}, options, error, help))
        return refuse(error);
    int level = 0, rounds = -1;
    std::string botName;
    for (const auto& flag : options.gameFlags) {
        if (flag.first == "--level" && !parseNumber(flag.second, 1, 50, level))
            return refuse("bad level '" + flag.second + "' (1 to 50)");
        if (flag.first == "--rounds" && !parseNumber(flag.second, 0, 1000000, rounds))
            return refuse("bad round count '" + flag.second + "'");
        if (flag.first == "--bot") botName = flag.second;
    }
    // Lives as long as the page: main returns while the browser's frames go on.
    static std::unique_ptr<bot::Bot> player;
    if (!botName.empty()) {
        const unsigned seed = options.seedSet ? options.seed : static_cast<unsigned>(std::time(nullptr));
        player = bot::Bot::Create(botName, seed);
        if (!player) return refuse("unknown bot '" + botName + "'");
        // As in a headless run, the bot plays one level to its result unless told otherwise.
        player->SetRounds(rounds >= 0 ? rounds : 1);
    }
    options.dataDir = kStoreFolder;
    eng::applyCommonOptions(options, nullptr);
    eng::FileUtils::getInstance()->setArchiveDirectory("/");
    ObjCalls::SetLocalLeaderboard(&LocalBoard::Show);
    if (level > 0) GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    else GameApp::SetFirstScene(&InitWorld::scene);

    static GameApp* app = new GameApp();
    static std::unique_ptr<eng::Host> host = eng::createWebHost(options, &publishReport);
    if (player) host->setBeforeFrame([] { player->BeforeFrame(); });
    return host->run(*app);
}
