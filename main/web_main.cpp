// The game in the browser: the page (main/web/index.html) turns its address's settings into these options,
//     --level N  --seed N  --lang CODE  --bot NAME  --rounds N  --script FILE  --frames N  --steady 1
// (--steady 1: every frame takes one frame interval, as in a headless run, so a seeded run repeats one)
// and the web host runs the game in the page's canvas. The progress lives in /progress, a folder the page keeps
// in the browser's IndexedDB. When a level's result screen shows, its report (the desktop's --report) goes to
// the page as window.plumtarnReport.
#include "app/GameApp.h"
#include "bot/Bot.h"
#include "data/PlayerInfo.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Layer.h"
#include "engine/backend/web/WebHost.h"
#include "platform/ObjCalls.h"
#include "platform/WebCalls.h"
#include "screens/InitWorld.h"
#include "screens/LevelLauncher.h"
#include "screens/LocalBoard.h"
#include "screens/ScreenView.h"
#include "screens/StartLayer.h"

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

long g_frames = 0;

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
    ++g_frames;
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

// The title layer of the running scene, if it has one.
StartLayer* Title() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* title = dynamic_cast<StartLayer*>(child)) return title;
    return nullptr;
}

} // namespace

// What the page shows, as JSON, for tests and tools (window.plumtarnState()): the frames run, the title and
// whether its level list is in view, the game screen's card and buttons, the birds (design points, y up), the
// last level's report, the progress and how design points map onto the page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_state() {
    static std::string json;
    eng::Director* d = eng::Director::getInstance();
    const ScreenSeen screen = SeeScreen();
    StartLayer* title = Title();
    eng::Node* levels = title ? title->getChildByTag(StartLayer::kLevelMenuTag) : nullptr;
    char head[512];
    std::snprintf(head, sizeof head,
                  "{\"frames\":%ld,\"title\":%s,\"levelList\":%s,\"paused\":%s,\"card\":\"%s\",\"level\":%d,"
                  "\"play\":[%.1f,%.1f,%s],\"birdRadius\":%.2f,",
                  g_frames, title ? "true" : "false", levels && levels->getPosition().x < 1 ? "true" : "false",
                  d->isPaused() ? "true" : "false", CardName(screen.card), screen.level, double(screen.play.at.x),
                  double(screen.play.at.y), screen.play.shown && screen.play.enabled ? "true" : "false",
                  double(screen.board.birdRadius));
    json = head;
    json += "\"birds\":[";
    for (size_t i = 0; i < screen.board.birds.size(); ++i) {
        const BirdSeen& b = screen.board.birds[i];
        char bird[96];
        std::snprintf(bird, sizeof bird, "%s[%d,%.1f,%.1f,%d,%d]", i ? "," : "", b.id, double(b.position.x),
                      double(b.position.y), b.colour, b.waiting ? 1 : 0);
        json += bird;
    }
    json += "],\"report\":" + LevelReportJson() + ",\"progress\":[";
    if (PlayerInfo* progress = PlayerInfo::share())
        for (int i = 0; i < PlayerInfo::kLevelCount; ++i) {
            char level[48];
            std::snprintf(level, sizeof level, "%s[%d,%d]", i ? "," : "", progress->records[i].completed ? 1 : 0,
                          int(progress->records[i].score));
            json += level;
        }
    const eng::View* view = eng::View::getInstance();
    char tail[160];
    std::snprintf(tail, sizeof tail, "],\"view\":[%.4f,%.4f,%.2f,%.2f,%.2f]}", double(view->getScaleX()),
                  double(view->getScaleY()), double(view->getViewport().origin.x), double(view->getViewport().origin.y),
                  double(view->getFrameSize().height));
    json += tail;
    return json.c_str();
}

int main(int argc, char** argv) {
    eng::HostOptions options;
    std::string error;
    bool help = false;
    if (!eng::parseHostOptions(argc, argv, {"--level", "--bot", "--rounds", "--steady"}, options, error, help))
        return refuse(error);
    // A script runs with the settings it was made with, as on the desktop.
    options.sessionFlags = {"--level"};
    if (!eng::readScriptOptions(options, error)) return refuse(error);
    int level = 0, rounds = -1, steady = 0;
    std::string botName;
    for (const auto& flag : options.gameFlags) {
        if (flag.first == "--level" && !parseNumber(flag.second, 1, 50, level))
            return refuse("bad level '" + flag.second + "' (1 to 50)");
        if (flag.first == "--rounds" && !parseNumber(flag.second, 0, 1000000, rounds))
            return refuse("bad round count '" + flag.second + "'");
        if (flag.first == "--steady" && !parseNumber(flag.second, 0, 1, steady))
            return refuse("bad steady setting '" + flag.second + "' (0 or 1)");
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
    // The browser answers the bridge: links in a new tab, and (no game services) the ranking button shows the
    // player's own best scores.
    static WebCalls web(&LocalBoard::Show);
    ObjCalls::SetHost(&web);
    if (level > 0) GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    else GameApp::SetFirstScene(&InitWorld::scene);

    static GameApp* app = new GameApp();
    static std::unique_ptr<eng::Host> host = eng::createWebHost(options, steady != 0, &publishReport);
    if (player) host->setBeforeFrame([] { player->BeforeFrame(); });
    return host->run(*app);
}
