/*
 * Starts the game and reacts to it being suspended and resumed. Launch sets up the view, resource
 * paths, language, design resolution and level table in that order, then runs the first scene.
 * That scene comes from a factory which must be registered before launch, and launch is abandoned
 * if the resources or the level table cannot be had.
 */
#include "app/GameApp.h"

#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "data/Stage.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <string>

#ifndef PLUMTARN_ARCHIVE_PASSWORD
#error "PLUMTARN_ARCHIVE_PASSWORD is a build setting"
#endif

namespace {
// A static inside a function is built on first use, so a factory can be registered even during
// static initialisation.
GameApp::SceneFactory& firstScene() {
    static GameApp::SceneFactory factory;
    return factory;
}
} // namespace

GameApp::GameApp() { eng::Application::setIdentity({"Plumtarn", "plumtarn"}); }

GameApp::~GameApp() { Stage::Destroy(); }

void GameApp::SetFirstScene(SceneFactory factory) { firstScene() = std::move(factory); }

// The design area is at least 640 wide and 1136 high. A 1080x1920 frame gives a height of about
// 1138, so the result is 640x1138. A 640x960 frame gives only 960, so the height is fixed at 1136
// and the width becomes about 757. A 1536x2048 frame would need 852 and is capped at 768.
eng::Size GameApp::DesignSizeFor(float w, float h) {
    float tall = h * 640.0f / w;
    if (tall >= 1136.0f) return eng::Size(640.0f, tall);
    return eng::Size(std::min(w * 1136.0f / h, 768.0f), 1136.0f);
}

bool GameApp::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::View* view = eng::View::getInstance();
    director->setView(view);
    director->setProjection(eng::Projection::ThreeD);

    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->addSearchPath("Data");
    std::string why;
    if (!files->addArchive("Resources.zip", PLUMTARN_ARCHIVE_PASSWORD, &why)) {
        // Without its archive the game has nothing to show, unless a folder of loose resources stands in for it.
        const std::string text = "Cannot read Resources.zip: " + why;
        if (files->getResourceRoot().empty()) {
            eng::messageBox(text.c_str(), "Load Failed");
            return false;
        }
        eng::log("%s: %s; playing from %s alone", eng::Application::identity().folder.c_str(), text.c_str(),
                 files->getResourceRoot().c_str());
    }

    LocalizedString::Create();
    // The language folder can only be added once LocalizedString exists; a null path leaves just
    // the common folder.
    if (const char* folder = LocalizedString::Share()->GetResourcesPath())
        files->addSearchPath(std::string("Data/") + folder);

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist");

    // At launch the window size equals the frame size.
    const eng::Size& frame = view->getFrameSize();
    eng::Size design = DesignSizeFor(frame.width, frame.height);
    view->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::ShowAll);

    director->setAnimationInterval(1.0 / 60);
    director->setFixedStepUpdating(true);

    // A level table that cannot be read has been said (its message box); there is no game to play.
    if (!Stage::Create()) return false;

    // The factory runs only after the stage table has loaded. With no factory, or one that returns
    // null, an empty scene is run instead.
    eng::Scene* scene = firstScene() ? firstScene()() : nullptr;
    director->runWithScene(scene ? scene : eng::Scene::create());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    eng::Director::getInstance()->pause();
    eng::AudioEngine::getInstance()->pauseAllEffects();
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    // Posted last, so observers run when the director and the sound are already paused.
    eng::NotificationCenter::getInstance()->postNotification("APP_ENTER_BACKGROUND");
}

void GameApp::applicationWillEnterForeground() {
    eng::Director::getInstance()->resume();
    eng::AudioEngine::getInstance()->resumeBackgroundMusic();
    eng::AudioEngine::getInstance()->resumeAllEffects();
    ResumeMusic();
    eng::NotificationCenter::getInstance()->postNotification("APP_ENTER_FOREGROUND");
}
