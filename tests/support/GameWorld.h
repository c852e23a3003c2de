#pragma once
// The one reset of everything the process keeps between tests is the game's own ReleaseGameWorld()
// (screens/LevelLauncher.h): the game's singletons and caches, the engine's instances, identity, language and
// seed, the sound settings, the bridge's values and host, the scene factories, the last report. The lab plays
// many runs in one process with the same. Every test kit's tear-down ends with it, so each test starts as a new
// process would and the sanitizer runs see only real leaks. The kits reach the game's singletons through the
// headers below.
#include "animation/SprX_Manager.h"
#include "app/GameApp.h"
#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/LevelLauncher.h"
#include "screens/TitleSceneHook.h"
#include "tests/support/EngineWorld.h"
