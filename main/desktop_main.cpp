// plumtarn: the desktop executable. Opens a window, or runs headless (--headless, or when no display can be
// opened), and runs the game.
#include "app/GameApp.h"
#include "bot/Bot.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/WindowHost.h"
#include "main/Help.h"
#include "platform/DesktopCalls.h"
#include "platform/ObjCalls.h"
#include "screens/InitWorld.h"
#include "screens/LevelLauncher.h"
#include "screens/LocalBoard.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A headless bot run without --frames stops after ten minutes of game time, should the bot never finish.
const long kBotFrameLimit = 60L * 60 * 10;

bool parseNumber(const std::string& text, long low, long high, int& out) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < low || n > high) return false;
    out = static_cast<int>(n);
    return true;
}

std::string botNames() {
    std::string names;
    for (const std::string& name : bot::PolicyNames()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

} // namespace

int main(int argc, char** argv) {
    eng::HostOptions options;
    std::string error;
    bool helpAsked = false;
    const help::Page page = help::GamePage();
    auto usage = [&] { return help::Usage(page); };
    std::vector<std::string> gameFlags; // the game's own flags ("--level"), as its help lists them
    for (const eng::HelpItem& option : help::GameOptions())
        gameFlags.push_back(option.term.substr(0, option.term.find(' ')));
    if (!eng::parseHostOptions(argc, argv, gameFlags, options, error, helpAsked)) {
        std::fprintf(stderr, "plumtarn: %s\n%s\n", error.c_str(), usage().c_str());
        return 2;
    }
    if (helpAsked) {
        std::fputs(help::Text(page).c_str(), stdout);
        return 0;
    }
    // A recorded session replays with the settings it was played with, unless the command line says otherwise.
    options.sessionFlags = {"--level"};
    if (!eng::readScriptOptions(options, error)) {
        std::fprintf(stderr, "plumtarn: %s\n", error.c_str());
        return 1;
    }
    int level = 0, rounds = -1;
    std::string report, botName;
    for (const auto& flag : options.gameFlags) {
        if (flag.first == "--level" && !parseNumber(flag.second, 1, 50, level)) {
            std::fprintf(stderr, "plumtarn: bad level '%s' (1 to 50)\n%s\n", flag.second.c_str(), usage().c_str());
            return 2;
        }
        if (flag.first == "--rounds" && !parseNumber(flag.second, 0, 1000000, rounds)) {
            std::fprintf(stderr, "plumtarn: bad round count '%s'\n%s\n", flag.second.c_str(), usage().c_str());
            return 2;
        }
        if (flag.first == "--report") report = flag.second;
        if (flag.first == "--bot") botName = flag.second;
    }
    std::unique_ptr<bot::Bot> player;
    if (!botName.empty()) {
        const unsigned seed = options.seedSet ? options.seed : static_cast<unsigned>(std::time(nullptr));
        player = bot::Bot::Create(botName, seed);
        if (!player) {
            std::fprintf(stderr, "plumtarn: unknown bot '%s' (%s)\n%s\n", botName.c_str(), botNames().c_str(),
                         usage().c_str());
            return 2;
        }
        // Headless, the bot plays one level to its result; in a window it plays on.
        player->SetRounds(rounds >= 0 ? rounds : options.headless ? 1 : 0);
        if (options.headless && options.frames < 0 && options.script.empty()) options.frames = kBotFrameLimit;
    } else if (rounds >= 0) {
        std::fprintf(stderr, "plumtarn: --rounds needs --bot\n%s\n", usage().c_str());
        return 2;
    }
    eng::applyCommonOptions(options, argv[0]);
    // The desktop answers the bridge: links in the browser, the account's name, and (no game services) the
    // ranking button shows the player's own best scores.
    static DesktopCalls desktop(&LocalBoard::Show);
    ObjCalls::SetHost(&desktop);
    // The game opens on the splash; --level starts that level at once instead.
    if (level > 0) GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    else GameApp::SetFirstScene(&InitWorld::scene);

    int status = 0;
    {
        GameApp app;
        // One copy of the game at a time on a data folder: a second one would save over the first one's progress.
        eng::FileUtils* files = eng::FileUtils::getInstance();
        if (!files->lockWritablePath()) {
            std::fprintf(stderr, "plumtarn: another copy of the game is running on %s; this one exits\n",
                         files->getWritablePath().c_str());
            return 1;
        }
        std::unique_ptr<eng::Host> host;
        if (!options.headless) {
            host = eng::createWindowHost(options, error);
            if (!host) {
                // No display: show what the game does anyway.
                if (options.screenshot.empty()) options.screenshot = "plumtarn-demo.png";
                if (options.frames < 0 && options.script.empty()) options.frames = 600;
                std::printf("plumtarn: no display available (%s); running a %ld-frame headless demo, screenshot: %s\n",
                            error.c_str(), options.frames, options.screenshot.c_str());
                std::fflush(stdout);
            }
        }
        if (!host) host.reset(new eng::HeadlessHost(options));
        if (player) host->setBeforeFrame([&player] { player->BeforeFrame(); });
        status = host->run(app);
        eng::Director::destroyInstance();
    }
    // The process-wide caches go too, so a leak checker sees only real leaks.
    eng::BMFontConfiguration::purgeCache();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    if (!report.empty()) {
        std::ofstream out(report);
        out << LevelReportJson() << "\n";
        if (!out) {
            std::fprintf(stderr, "plumtarn: cannot write the report %s\n", report.c_str());
            return status ? status : 1;
        }
    }
    return status;
}
