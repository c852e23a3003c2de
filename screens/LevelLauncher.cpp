/*
 * Builds a playable level scene without going through the menus, turns the last level's counters
 * into text, and tears down the process-wide state. CreateLevelScene prepares the shared objects
 * first and then stacks backdrop, game layer and HUD. LevelReportJson reads the static report of
 * GameScene, so it needs no live scene. ReleaseGameWorld undoes the set-up and also clears the
 * statics that would otherwise leak into the next game.
 */
#include "screens/LevelLauncher.h"

#include "animation/SprX_Manager.h"
#include "app/GameApp.h"
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "engine/Director.h"
#include "engine/EngineWorld.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/TitleSceneHook.h"
#include "screens/UILayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The still sky and land the title screen lays under the game layers, for a level started on its own.
eng::Node* CreateBackdrop() {
    eng::Node* backdrop = eng::Node::create();
    eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::Sprite* sky = CreateSpriteA("Sky.png", false)) {
        // Sizes are read before scaling. The sky is stretched on each axis separately to 50 more
        // than the window, while the land is scaled evenly to the window's width and stands on its
        // bottom edge.
        eng::Size size = sky->boundingBox().size;
        sky->setScaleX((win.width + 50) / size.width);
        sky->setScaleY((win.height + 50) / size.height);
        sky->setPosition(win.width / 2, win.height / 2);
        backdrop->addChild(sky);
    }
    if (eng::Sprite* land = CreateSpriteA("Land.png", false)) {
        land->setAnchorPoint(eng::Vec2(0.5f, 0));
        land->setScale(win.width / land->boundingBox().size.width);
        land->setPosition(win.width / 2, 0);
        backdrop->addChild(land);
    }
    return backdrop;
}

} // namespace

eng::Scene* CreateLevelScene(int level) {
    // Progress already in memory is kept; it is loaded from the store just when no player object
    // exists yet.
    if (!PlayerInfo::share()) {
        PlayerInfo::Create();
        PlayerInfo::share()->Load();
    }
    // The player's level index is 0-based, so level 5 is stored as 4. It is set before the game
    // layer and the HUD are created.
    PlayerInfo::share()->curLevel = level - 1;
    SprX_Manager::Create();
    PreloadSfx();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(CreateBackdrop(), -1);
    if (GameScene* layer = GameScene::create()) scene->addChild(layer, 0, GameScene::kTag);
    if (UILayer* hud = UILayer::create()) scene->addChild(hud, 0, GameScene::kHudTag);
    return scene;
}

std::string LevelReportJson() {
    const LevelReport& r = GameScene::LastReport();
    const BoardCounters& b = r.board;
    static const char* const kResults[] = {"playing", "won", "lost"};
    const int code = static_cast<int>(b.m_result);
    // The code is checked against the table before it is used as an index. A report that is not
    // valid reads "none", and a code outside 0 to 2 reads "unknown".
    const char* result = !r.valid ? "none" : (code >= 0 && code <= 2 ? kResults[code] : "unknown");
    // JSON has no infinity or NaN: times are held to a billion seconds (as the clock is), NaN read as none.
    auto seconds = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e9, 1e9); };
    // The clamp on the times also bounds the length: each takes at most 15 characters, where an
    // unclamped float could print some 39 digits before the point. The longest text is then around
    // 400 characters, within the buffer.
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"level\":%d,\"result\":\"%s\",\"result_code\":%d,\"score\":%d,\"birds\":%d,\"collected\":%d,"
                  "\"collect\":%d,\"stars_left\":%d,\"goal_type\":%d,\"time_limit\":%.3f,\"time_played\":%.3f,"
                  "\"boss_hp\":%d,\"chains\":%d,\"longest_chain\":%d,\"frames\":%ld}",
                  r.level, result, code, b.m_score, r.birds, b.m_collected, b.m_collect, r.starsLeft,
                  static_cast<int>(b.m_checkType), seconds(b.m_deadSec), seconds(r.timePlayed), b.m_bossHp, r.chains,
                  r.longestChain, r.frames);
    return text;
}

void ReleaseGameWorld() {
    // The director goes first: its scenes hold the game's nodes.
    if (eng::Director::exists()) eng::Director::destroyInstance();
    SprX_Manager::Destroy();
    PlayerInfo::Destroy();
    sqliteDB::Destroy();
    Stage::Destroy();
    LocalizedString::Destroy();
    eng::releaseEngineWorld();
    ResetSound();
    ObjCalls::Reset();
    GameApp::SetFirstScene(nullptr);
    SetTitleSceneFactory(nullptr);
    // These statics belong to no object destroyed above, so they are reset by hand; a leftover
    // blink countdown would carry over into the next run.
    GameScene::s_flashCountdown = 0;
    GameScene::ForgetLastReport();
}
