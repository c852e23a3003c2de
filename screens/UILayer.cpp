// The HUD layer itself: its life on the stage, the game layer it freezes and releases around each card, what
// every card is built on (the dimmed overlay, its fade out), the dialogs' answers, and leaving the level.
// Each card lives in a file of its own: the HUD in UILayerHud.cpp, the rules card and the countdown in
// UILayerRules.cpp, the pause card in UILayerPause.cpp, the result screen in UILayerResult.cpp; their texts
// and the formatter in UILayerText.cpp.
#include "screens/UILayer.h"

#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/StartLayer.h"
#include "screens/TitleSceneHook.h"
#include "screens/UILayerParts.h"

namespace {

const char* const kBackgroundEvent = "APP_ENTER_BACKGROUND";

eng::Menu* MenuOf(eng::Node* node) { return dynamic_cast<eng::Menu*>(node); }

// Keeps a node alive until the end of the frame: callbacks that take their own screen down still return into
// the menu or action that called them.
void HoldForFrame(eng::Node* node) {
    if (!node) return;
    node->retain();
    node->autorelease();
}

} // namespace

void uilayer::FadeInMenu(eng::Node* menu) {
    menu->setOpacity(0);
    menu->runAction(eng::FadeIn::create(kFadeTime));
}

// --- life on the stage -----------------------------------------------------------------------------------------

UILayer* UILayer::create() { return eng::createNode<UILayer>(); }

bool UILayer::init() {
    if (!eng::Layer::init()) return false;
    m_starTotal = m_bossHpMax = m_bossHpShown = m_birdCount = 0;
    // The best score before this game, for the result screen's "new best" (a win saves the new one first).
    const PlayerInfo* player = PlayerInfo::share();
    const int level = player ? player->curLevel : -1;
    m_bestBefore = level >= 0 && level < PlayerInfo::kLevelCount ? player->records[level].score : 0;
    scheduleUpdate();
    ObjCalls::AdsBannerVisibled(true);
    return true;
}

void UILayer::onEnter() {
    eng::NotificationCenter::getInstance()->addObserver(this, kBackgroundEvent,
                                                        [this](eng::Ref* sender) { onEnterBackground(sender); });
    eng::Layer::onEnter();
}

void UILayer::onExit() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kBackgroundEvent);
    eng::Layer::onExit();
}

void UILayer::cleanup() {
    unscheduleUpdate();
    ObjCalls::MediumAdsVisibled(false);
    eng::Layer::cleanup();
}

GameScene* UILayer::Game() const {
    eng::Node* parent = getParent();
    return parent ? dynamic_cast<GameScene*>(parent->getChildByTag(GameScene::kTag)) : nullptr;
}

BubbleManager* UILayer::Board() const {
    GameScene* game = Game();
    return game ? game->m_manager : nullptr;
}

// Every level opens on its rules card over a still board.
void UILayer::update(float /*dt*/) {
    GameScene* game = Game();
    if (!game || reinterpret_cast<intptr_t>(game->getUserData()) == kRulesShownMark) return;
    ShowRule();
    game->setUserData(reinterpret_cast<void*>(kRulesShownMark));
    FreezeGame();
}

// --- the game under the cards ----------------------------------------------------------------------------------

void UILayer::FreezeGame() {
    if (GameScene* game = Game()) {
        game->setDisableEnable();
        game->Hold(true);
        game->unscheduleUpdate();
    }
}

void UILayer::ReleaseGame() {
    if (GameScene* game = Game()) {
        game->setEnable();
        game->Hold(false);
        game->scheduleUpdate();
    }
}

void UILayer::SetMainMenuEnabled(bool enabled) {
    if (eng::Menu* hud = MenuOf(getChildByTag(kMainMenuTag))) hud->setEnabled(enabled);
}

void UILayer::DismissOverlay(int tag) {
    eng::Node* overlay = getChildByTag(tag);
    if (!overlay) return;
    overlay->setTag(-1);
    // Its buttons no longer answer while it fades away.
    if (eng::Menu* menu = MenuOf(overlay)) menu->setEnabled(false);
    overlay->runAction(
        eng::Sequence::create(eng::FadeOut::create(uilayer::kFadeTime),
                              eng::CallFuncN::create([](eng::Node* n) { n->removeFromParentAndCleanup(true); })));
}

eng::Menu* UILayer::CreateOverlay(int tag, eng::MenuItem** backdrop) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 0, tag);
    eng::MenuItem* item = eng::MenuItem::create();
    item->setPosition(0, 0);
    if (eng::Sprite* mask = CreateSpriteA("Mask.png", false)) {
        const eng::Size size = mask->getContentSize();
        mask->setPosition(win.width * 0.5f, win.height * 0.5f);
        if (size.width > 0 && size.height > 0) {
            mask->setScaleX((win.width + 50) / size.width);
            mask->setScaleY((win.height + 50) / size.height);
        }
        mask->setOpacity(200);
        item->addChild(mask);
    }
    *backdrop = item;
    return menu;
}

// --- the dialogs' answers ---------------------------------------------------------------------------------------

void UILayer::onAlertOk(AlertLayer* alert) {
    if (!alert) return;
    switch (alert->getTag()) {
    case kCountdownTag: CountdownEnded(); break;
    case kMoreGamesTag: MoreGamesAnswered(); break;
    default: break;
    }
}

void UILayer::onAlertCancel(AlertLayer* /*alert*/) {
    if (GameScene* game = Game()) game->setEnable();
}

// --- leaving the level ------------------------------------------------------------------------------------------

void UILayer::StartLevelPair() {
    eng::Node* scene = getParent();
    if (!scene) return;
    HoldForFrame(this);
    if (eng::Node* game = scene->getChildByTag(GameScene::kTag)) {
        HoldForFrame(game);
        scene->removeChild(game, true);
    }
    scene->removeChild(this, true);
    if (GameScene* game = GameScene::create()) scene->addChild(game, 0, GameScene::kTag);
    if (UILayer* hud = UILayer::create()) scene->addChild(hud, 0, GameScene::kHudTag);
}

void UILayer::menuCallbackReplay(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    StartLevelPair();
}

void UILayer::menuCallbackExitGame(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    eng::Scene* title = CreateTitleScene();
    if (!title) title = StartLayer::scene();
    if (title) eng::Director::getInstance()->replaceScene(title);
}
