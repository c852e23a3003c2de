/*
 * Runs the splash as a chain of timed actions instead of per-frame code. Setting up the layer lays
 * out a white sheet and the logo; the logo's action sequence, or the sheet's when the logo is
 * missing, calls menuCallbackNext after the hold. That step creates the shared objects and starts
 * the fade-out, whose end calls menuNextScene to swap scenes. Tags let the later steps find both
 * nodes again without stored pointers.
 */
#include "screens/InitWorld.h"

#include "animation/SprX_Manager.h"
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "screens/StartLayer.h"

eng::Scene* InitWorld::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (InitWorld* layer = eng::createNode<InitWorld>()) scene->addChild(layer);
    return scene;
}

bool InitWorld::init() {
    if (!eng::Layer::init()) return false;
    ResetMenu();
    return true;
}

// The action callbacks hold a bare pointer to this layer, so the children running them are removed
// together with their actions.
void InitWorld::cleanup() {
    eng::Layer::cleanup();
    removeAllChildrenWithCleanup(true);
    unscheduleUpdate();
}

void InitWorld::ResetMenu() {
    removeAllChildrenWithCleanup(true);
    eng::Size win = eng::Director::getInstance()->getWinSize();

    eng::LayerColor* white = eng::LayerColor::create(eng::Color4B(255, 255, 255, 0), win.width, win.height);
    white->setAnchorPoint(eng::Vec2(0, 0));
    white->setPosition(0, 0);
    addChild(white, 0, kBackgroundTag);
    white->runAction(eng::Sequence::create(eng::FadeIn::create(kFadeTime)));

    eng::Sprite* logo = CreateSpriteA("Velmora.png", true);
    if (!logo) {
        // Without the logo nothing would drive the hand-over: the white sheet keeps the same timeline, so the
        // player still reaches the title screen.
        white->runAction(eng::Sequence::create(eng::DelayTime::create(kFadeTime + kHoldTime),
                                               eng::CallFuncN::create([this](eng::Node* n) { menuCallbackNext(n); })));
        return;
    }
    logo->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    logo->setPosition(win.width * 0.5f, win.height * 0.5f);
    // On a 640-wide screen a 600-wide logo fails the test (740 > 640) and gets scale 640 / 800 =
    // 0.8; one of 500 just passes and keeps its size.
    float width = logo->boundingBox().size.width;
    // A logo nearly as wide as the screen is shrunk to leave a margin.
    if (width + 140 > win.width) logo->setScale(win.width / (width + 200));
    logo->setOpacity(0);
    addChild(logo, 1, kLogoTag);
    logo->setOpacity(0);
    logo->runAction(eng::Sequence::create(eng::FadeIn::create(kFadeTime), eng::DelayTime::create(kHoldTime),
                                          eng::CallFuncN::create([this](eng::Node* n) { menuCallbackNext(n); })));
}

void InitWorld::menuCallbackNext(eng::Node*) {
    // Both timelines arrive here 2.5 seconds in. PlayerInfo::Create has to come before the share()
    // calls, which use its result unchecked.
    SprX_Manager::Create();
    PreloadSfx();
    PlayerInfo::Create();
    // A fresh record is stored at once, so every later screen finds one.
    if (!PlayerInfo::share()->Load()) PlayerInfo::share()->Save();
    Stage::Create();

    eng::Node* white = getChildByTag(kBackgroundTag);
    if (eng::Node* logo = getChildByTag(kLogoTag)) {
        // One sequence alone carries the scene change: the logo's if there is a logo, with the
        // sheet fading beside it, otherwise the sheet's. A callback on both would replace the
        // scene twice.
        logo->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeTime),
                                              eng::CallFuncN::create([this](eng::Node* n) { menuNextScene(n); }),
                                              eng::CallFuncN::create([](eng::Node* n) { n->removeFromParent(); })));
        if (white) white->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeTime)));
    } else if (white) {
        white->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeTime),
                                               eng::CallFuncN::create([this](eng::Node* n) { menuNextScene(n); })));
    }
}

void InitWorld::menuNextScene(eng::Node*) { eng::Director::getInstance()->replaceScene(StartLayer::scene()); }
