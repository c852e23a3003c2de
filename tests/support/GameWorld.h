#pragma once
// The one reset of everything the process keeps between tests: the game's singletons and caches, the engine's
// instances, identity, language and seed (ReleaseEngineWorld), the sound settings, the bridge's values and host,
// the scene factories. Every test kit's tear-down ends with it, so each test starts as a new process would and
// the sanitizer runs see only real leaks. Safe to call when nothing was made.
#include "animation/SprX_Manager.h"
#include "app/GameApp.h"
#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/TitleSceneHook.h"
#include "tests/support/EngineWorld.h"

inline void ReleaseGameWorld() {
    // The director goes first: its scenes hold the game's nodes.
    if (eng::Director::exists()) eng::Director::destroyInstance();
    SprX_Manager::Destroy();
    PlayerInfo::Destroy();
    sqliteDB::Destroy();
    Stage::Destroy();
    LocalizedString::Destroy();
    ReleaseEngineWorld();
    ResetSound();
    ObjCalls::Reset();
    GameApp::SetFirstScene(nullptr);
    SetTitleSceneFactory(nullptr);
    GameScene::s_flashCountdown = 0;
}
