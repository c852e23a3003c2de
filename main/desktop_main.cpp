// plumtarn: the desktop executable. Opens a window, or runs headless (--headless, or when no display can be
// opened), and runs the game; with --runs it plays a list of headless bot runs one after another.
#include "app/GameApp.h"
#include "bot/Bot.h"
#include "data/sqliteDB.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/WindowHost.h"
#include "main/Help.h"
#include "platform/DesktopCalls.h"
#include "platform/ObjCalls.h"
#include "screens/InitWorld.h"
#include "screens/LevelLauncher.h"
#include "screens/LocalBoard.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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

bool knownBot(const std::string& name) {
    const std::vector<std::string>& names = bot::PolicyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What one game of the process plays: a level or the splash, a bot or the player, and where its report goes.
struct Game {
    int level = 0; // 0: the splash
    std::string botName;
    int rounds = -1; // -1: the bot's default for the host
    std::string report;
    bool progressKept = true; // false: the progress lives in memory and goes with the game
};

// The window (or, without a display, a short headless demo) or the headless host, running the game.
int runHost(eng::HostOptions options, GameApp& app, bot::Bot* player) {
    std::unique_ptr<eng::Host> host;
    if (!options.headless) {
        std::string error;
        host = eng::createWindowHost(options, error);
        if (!host) {
            // No display: show what the game does anyway.
            if (options.screenshot.empty()) options.screenshot = "plumtarn-demo.png";
            if (options.frames < 0 && options.script.empty()) options.frames = 600;
            std::fprintf(stderr,
                         "plumtarn: no display available (%s); running a %ld-frame headless demo, screenshot: %s\n",
                         error.c_str(), options.frames, options.screenshot.c_str());
        }
    }
    if (!host) host.reset(new eng::HeadlessHost(options));
    if (player) host->setBeforeFrame([player] { player->BeforeFrame(); });
    return host->run(app);
}

// One game from launch to its end, then everything it left in the process released, so that the next game
// starts as a new process would. Returns the game's exit status.
int playGame(eng::HostOptions options, const Game& game, const char* argv0) {
    std::unique_ptr<bot::Bot> player;
    if (!game.botName.empty()) {
        if (!options.seedSet) {
            // One seed for the bot and the game, which a recording names, so that its replay plays the same.
            options.seedSet = true;
            options.seed = static_cast<unsigned>(std::time(nullptr));
        }
        player = bot::Bot::Create(game.botName, options.seed);
        // Headless, the bot plays one level to its result; in a window it plays on.
        const int rounds = game.rounds >= 0 ? game.rounds : options.headless ? 1 : 0;
        player->SetRounds(rounds);
        // A recording names the bot and its rounds (they are session flags): its replay plays them again.
        if (game.rounds < 0) options.gameFlags.emplace_back("--rounds", std::to_string(rounds));
        if (options.headless && options.frames < 0 && options.script.empty()) options.frames = kBotFrameLimit;
    }
    eng::applyCommonOptions(options, argv0);
    // The desktop answers the bridge: links in the browser, the account's name, and (no game services) the
    // ranking button shows the player's own best scores.
    static DesktopCalls desktop(&LocalBoard::Show);
    ObjCalls::SetHost(&desktop);
    if (!game.progressKept) sqliteDB::Create(sqliteDB::kInMemory);
    // The game opens on the splash; --level starts that level at once instead.
    const int level = game.level;
    if (level > 0) GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    else GameApp::SetFirstScene(&InitWorld::scene);

    int status = 1;
    bool locked = false;
    {
        GameApp app;
        // One copy of the game at a time on a data folder: a second one would save over the first one's progress.
        eng::FileUtils* files = eng::FileUtils::getInstance();
        std::string why;
        locked = files->lockWritablePath(why);
        if (locked) status = runHost(options, app, player.get());
        else if (why.empty())
            std::fprintf(stderr, "plumtarn: another copy of the game is running on %s; this one exits\n",
                         files->getWritablePath().c_str());
        else
            std::fprintf(stderr, "plumtarn: cannot take the data folder %s for this copy (%s); this one exits\n",
                         files->getWritablePath().c_str(), why.c_str());
        eng::Director::destroyInstance();
    }
    if (locked && !game.report.empty()) {
        std::ofstream out(game.report);
        out << LevelReportJson() << "\n";
        if (!out) {
            std::fprintf(stderr, "plumtarn: cannot write the report %s\n", game.report.c_str());
            if (!status) status = 1;
        }
    }
    // The process-wide caches go too, so a leak checker sees only real leaks.
    ReleaseGameWorld();
    return status;
}

// A list of lab runs, one a line: "LEVEL BOT SEED REPORT" (the report file is the rest of the line); blank
// lines and lines starting with '#' are skipped.
struct LabRun {
    Game game;
    unsigned seed = 0;
};

bool readRuns(const std::string& path, std::vector<LabRun>& runs, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the run list " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string level, botName, seed, report;
        if (!(words >> level) || level[0] == '#') continue;
        words >> botName >> seed >> std::ws;
        std::getline(words, report);
        while (!report.empty() && (report.back() == ' ' || report.back() == '\r')) report.pop_back();
        const std::string where = path + " line " + std::to_string(number) + ": ";
        LabRun run;
        if (!parseNumber(level, 1, 50, run.game.level)) {
            error = where + "bad level '" + level + "' (1 to 50)";
            return false;
        }
        if (!knownBot(botName)) {
            error = where + "unknown bot '" + botName + "' (" + botNames() + ")";
            return false;
        }
        char* end = nullptr;
        const unsigned long long s = std::strtoull(seed.c_str(), &end, 10);
        if (seed.empty() || seed[0] == '-' || *end != '\0' || s > 0xFFFFFFFFull) {
            error = where + "bad seed '" + seed + "'";
            return false;
        }
        if (report.empty()) {
            error = where + "no report file (LEVEL BOT SEED REPORT)";
            return false;
        }
        run.seed = static_cast<unsigned>(s);
        run.game.botName = botName;
        run.game.rounds = 1;
        run.game.report = report;
        run.game.progressKept = false;
        runs.push_back(run);
    }
    return true;
}

// Plays every run of the list in this process, each on fresh progress held in memory, with a data folder of its
// own (made inside --data-dir, or the temporary folder, and removed after the run). A run that fails says so and leaves no
// report. Returns 1 when any run failed.
int playRuns(const eng::HostOptions& options, const std::vector<LabRun>& runs, const char* argv0) {
    std::string base = options.dataDir;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    int failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const LabRun& run = runs[i];
        std::string folder = base + "/plumtarn-run-XXXXXX";
        int status = 1;
        if (!mkdtemp(&folder[0])) {
            std::fprintf(stderr, "plumtarn: cannot make a data folder in %s\n", base.c_str());
        } else {
            eng::HostOptions one = options;
            one.dataDir = folder;
            one.seedSet = true;
            one.seed = run.seed;
            status = playGame(one, run.game, argv0);
            std::filesystem::remove_all(folder, ignored);
        }
        if (status != 0) {
            // A failed run leaves no report, so that nobody takes one for a result.
            std::remove(run.game.report.c_str());
            ++failed;
            std::fprintf(stderr, "plumtarn: run %zu (level %d, bot %s, seed %u) failed\n", i + 1, run.game.level,
                         run.game.botName.c_str(), run.seed);
        }
    }
    return failed ? 1 : 0;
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
    options.sessionFlags = {"--level", "--bot", "--rounds"};
    if (!eng::readScriptOptions(options, error)) {
        std::fprintf(stderr, "plumtarn: %s\n", error.c_str());
        return 1;
    }
    Game game;
    std::string runList;
    for (const auto& flag : options.gameFlags) {
        if (flag.first == "--level" && !parseNumber(flag.second, 1, 50, game.level)) {
            std::fprintf(stderr, "plumtarn: bad level '%s' (1 to 50)\n%s\n", flag.second.c_str(), usage().c_str());
            return 2;
        }
        if (flag.first == "--rounds" && !parseNumber(flag.second, 0, 1000000, game.rounds)) {
            std::fprintf(stderr, "plumtarn: bad round count '%s'\n%s\n", flag.second.c_str(), usage().c_str());
            return 2;
        }
        if (flag.first == "--report") game.report = flag.second;
        if (flag.first == "--bot") game.botName = flag.second;
        if (flag.first == "--runs") runList = flag.second;
    }
    if (!runList.empty()) {
        // Each line says the level, bot, seed and report of a run; the rest of the command line holds for all.
        const bool single =
            std::any_of(options.gameFlags.begin(), options.gameFlags.end(),
                        [](const std::pair<std::string, std::string>& f) { return f.first != "--runs"; });
        if (single || options.seedSet || !options.script.empty() || !options.screenshot.empty() ||
            !options.record.empty()) {
            std::fprintf(stderr,
                         "plumtarn: --runs gives each run's level, bot, seed and report; it takes no --level, "
                         "--bot, --seed, --report, --rounds, --script, --screenshot or --record\n%s\n",
                         usage().c_str());
            return 2;
        }
        std::vector<LabRun> runs;
        if (!readRuns(runList, runs, error)) {
            std::fprintf(stderr, "plumtarn: %s\n", error.c_str());
            return 2;
        }
        options.headless = true;
        return playRuns(options, runs, argv[0]);
    }
    if (!game.botName.empty() && !knownBot(game.botName)) {
        std::fprintf(stderr, "plumtarn: unknown bot '%s' (%s)\n%s\n", game.botName.c_str(), botNames().c_str(),
                     usage().c_str());
        return 2;
    } else if (game.botName.empty() && game.rounds >= 0) {
        std::fprintf(stderr, "plumtarn: --rounds needs --bot\n%s\n", usage().c_str());
        return 2;
    }
    return playGame(options, game, argv[0]);
}
