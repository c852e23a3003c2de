#pragma once
// Gives back everything the game's singletons and caches hold, so each test starts clean and the sanitizer
// runs see only real leaks.
#include "animation/SprX_Manager.h"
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
    eng::AutoreleasePool::drain();
    eng::FileUtils::destroyInstance();
    eng::NotificationCenter::destroyInstance();
    eng::AudioEngine::destroyInstance();
    eng::Application::setLanguageCode("");
    eng::setMessageBoxHandler(nullptr);
}
