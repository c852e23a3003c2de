/*
 * Tears down the engine's process-wide instances and caches in order of dependence, then puts the
 * global settings back to their starting values.
 */
#include "engine/EngineWorld.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/System.h"
#include "engine/Texture.h"

namespace eng {

void releaseEngineWorld() {
    // The director goes first: its scenes hold sprites, labels and textures.
    if (Director::exists()) Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    BMFontConfiguration::purgeCache();
    LabelTTF::purgeFontCache();
    // Drained after the caches, so objects they left in the pool are freed while the view, file
    // utility and audio engine have not yet been destroyed.
    AutoreleasePool::drain();
    View::destroyInstance();
    FileUtils::destroyInstance();
    NotificationCenter::destroyInstance();
    AudioEngine::destroyInstance();
    Application::setIdentity(AppIdentity{});
    Application::setLanguageCode("");
    setMessageBoxHandler(nullptr);
    setFixedRandomSeed(false, 0);
    setMotionControl(MotionControl::Keys);
}

} // namespace eng
