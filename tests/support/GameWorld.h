#pragma once
// The one reset of everything the process keeps between tests: the game's singletons and caches, the engine's
// instances, the sound settings, the bridge's values, the scene factories, the language, the seed. Every test
// kit's tear-down ends with it, so each test starts as a new process would and the sanitizer runs see only
// real leaks. Safe to call when nothing was made.
#include "animation/SprX_Manager.h"
#include "app/GameApp.h"
#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/TitleSceneHook.h"

inline void ReleaseGameWorld() {
    if (eng::Director::exists()) eng::Director::destroyInstance();
    SprX_Manager::Destroy();
    PlayerInfo::Destroy();
    sqliteDB::Destroy();
    Stage::Destroy();
    LocalizedString::Destroy();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::BMFontConfiguration::purgeCache();
    eng::LabelTTF::purgeFontCache();
    eng::AutoreleasePool::drain();
    eng::View::destroyInstance();
    eng::FileUtils::destroyInstance();
    eng::NotificationCenter::destroyInstance();
    eng::AudioEngine::destroyInstance();
    eng::Application::setLanguageCode("");
    eng::setMessageBoxHandler(nullptr);
    eng::setFixedRandomSeed(false, 0);
    ResetSound();
    ObjCalls::Reset();
    GameApp::SetFirstScene(nullptr);
    SetTitleSceneFactory(nullptr);
    GameScene::s_flashCountdown = 0;
}
