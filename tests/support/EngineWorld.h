#pragma once
// The engine's part of the one reset between tests: its instances and caches, the application's identity and
// language, the message box handler, the fixed seed. A test of the engine alone ends with it; the game's tests
// end with ReleaseGameWorld (GameWorld.h), which runs it too. Safe to call when nothing was made.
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

inline void ReleaseEngineWorld() {
    if (eng::Director::exists()) eng::Director::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::BMFontConfiguration::purgeCache();
    eng::LabelTTF::purgeFontCache();
    eng::AutoreleasePool::drain();
    eng::View::destroyInstance();
    eng::FileUtils::destroyInstance();
    eng::NotificationCenter::destroyInstance();
    eng::AudioEngine::destroyInstance();
    eng::Application::setIdentity(eng::AppIdentity{});
    eng::Application::setLanguageCode("");
    eng::setMessageBoxHandler(nullptr);
    eng::setFixedRandomSeed(false, 0);
}
