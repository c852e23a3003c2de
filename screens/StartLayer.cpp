// The title layer's first role, the title screen: the drifting sky, the main menu (play, more games, ranking,
// sound, exit) and the back key. Its other roles have their files: the level list's delegate in
// StartLayerLevels.cpp, the dialogs and their answers in StartLayerDialogs.cpp.
#include "screens/StartLayer.h"

#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/LocalBoard.h"
#include "screens/StartLayerParts.h"
#include "screens/TitleSceneHook.h"

using title::kClick;
using title::Win;

eng::Size title::Win() { return eng::Director::getInstance()->getWinSize(); }

// A picture that cannot be loaded is skipped and the rest are still placed.
void title::AddDecorations(eng::Node* holder, const Decoration* items, size_t count, float rise) {
    const eng::Size win = Win();
    for (size_t k = 0; k < count; ++k) {
        eng::Sprite* sprite = CreateSpriteA(items[k].frame, true);
        if (!sprite) continue;
        sprite->setAnchorPoint(eng::Vec2(0, 1));
        // Only x stretches with the window; y is turned from counting down to counting up and then
        // shifted by rise. The bird at (527, 145) lands at (527, 815) in a 640 x 1136 window, and
        // at y 915 when the window is 1336 high and rise is 100.
        sprite->setPosition(win.width / 640 * items[k].x, 960 - items[k].y + rise);
        holder->addChild(sprite);
    }
}

namespace {

const title::Decoration kTitleBirds[] = {
    {"Tittle_Bird_03.png", 527, 145}, {"Tittle_Bird_05.png", 150, 408}, {"Tittle_Bird_06.png", 541, 422},
    {"Tittle_Bird_04.png", 59, 445},  {"Tittle_Bird_02.png", 406, 422}, {"Tittle_Bird_01.png", 184, 521},
};

} // namespace

eng::Scene* StartLayer::scene() {
    // Leaving a level started from here comes back to a fresh title scene.
    SetTitleSceneFactory(&StartLayer::scene);
    eng::Scene* scene = eng::Scene::create();
    if (StartLayer* layer = eng::createNode<StartLayer>()) scene->addChild(layer, 0);
    return scene;
}

// The music is started during construction, before init, so it does not depend on the set-up
// succeeding.
StartLayer::StartLayer() { PlayMusic("main_music.mp3", true); }

// The back key is enabled whatever SetUp returns, but the caller still gets SetUp's result.
bool StartLayer::init() {
    bool ok = SetUp();
    setKeypadEnabled(true);
    return ok;
}

// Adds the sky, the clouds, the land and then the menu, so that later ones lie over earlier ones.
// A missing picture ends the set-up at that point with false, before the menu exists.
bool StartLayer::SetUp() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = Win();
    const eng::Vec2 top(win.width / 2, win.height + 350);

    eng::Sprite* sky = CreateSpriteA("Sky.png", true);
    if (!sky) return false;
    const eng::Size skySize = sky->boundingBox().size;
    // Each axis is stretched on its own to the window plus 50, which leaves 25 points of overhang
    // on every side once the sprite is centred.
    sky->setScaleX((win.width + 50) / skySize.width);
    sky->setScaleY((win.height + 50) / skySize.height);
    sky->setPosition(win.width / 2, win.height / 2);
    addChild(sky);

    eng::Sprite* cloud1 = CreateSpriteA("Cloud_01.png", true);
    if (!cloud1) return false;
    cloud1->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    cloud1->setPosition(0, -300);
    addChild(cloud1);
    cloud1->setScale(1.0f);
    // The 15 second wait applies to the first round only. Both clouds drift for 40 seconds a
    // round, so this one stays about 15 seconds behind the other.
    DriftCloud(cloud1, 15, &StartLayer::ActionCloud1);

    eng::Sprite* cloud2 = CreateSpriteA("Cloud_02.png", true);
    if (!cloud2) return false;
    cloud2->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    cloud2->setPosition(win.width, 300);
    addChild(cloud2);
    cloud2->setScale(1.0f);
    DriftCloud(cloud2, 0, &StartLayer::ActionCloud2);

    eng::Sprite* land = CreateSpriteA("Land.png", true);
    if (!land) return false;
    land->setAnchorPoint(eng::Vec2(0.5f, 0));
    // One factor for both axes keeps the picture's proportions: land 320 wide in a 640 window is
    // doubled in height too.
    land->setScale(win.width / land->boundingBox().size.width);
    land->setPosition(win.width / 2, 0);
    addChild(land);

    // This first call only builds the menu, disabled and one window width to the right. The
    // delayed ActionCheckBouns calls it again, and that second call slides it in and enables it.
    LoadMainMenu();
    land->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                          eng::CallFuncN::create([this](eng::Node* n) { ActionCheckBouns(n); })));
    ObjCalls::AdsBannerVisibled(false);
    return true;
}

// Moving, growing and fading run side by side as three separate actions. The move and the growth
// both last 40 seconds, the fade 30, and `then` is called at the end of the move.
void StartLayer::DriftCloud(eng::Node* cloud, float delay, void (StartLayer::*then)(eng::Node*)) {
    const eng::Size win = Win();
    // Puts the same wait before each of the three actions so they start together; without a delay
    // the action is used as it is.
    auto after = [delay](eng::FiniteTimeAction* a) -> eng::Action* {
        return delay > 0 ? static_cast<eng::Action*>(eng::Sequence::create(eng::DelayTime::create(delay), a)) : a;
    };
    cloud->runAction(
        after(eng::Sequence::create(eng::MoveTo::create(40, eng::Vec2(win.width / 2, win.height + 350)),
                                    eng::CallFuncN::create([this, then](eng::Node* n) { (this->*then)(n); }))));
    cloud->runAction(after(eng::ScaleTo::create(40, 3.0f)));
    cloud->runAction(after(eng::FadeIn::create(30)));
}

// Puts the cloud back at its starting point and drifts it again, which makes the loop endless.
// Rounds after the first start at half size instead of full size.
void StartLayer::ActionCloud1(eng::Node* cloud) {
    if (!cloud) return;
    cloud->setPosition(0, -300);
    cloud->setScale(0.5f);
    DriftCloud(cloud, 0, &StartLayer::ActionCloud1);
}

void StartLayer::ActionCloud2(eng::Node* cloud) {
    if (!cloud) return;
    cloud->setPosition(Win().width, 300);
    cloud->setScale(0.5f);
    DriftCloud(cloud, 0, &StartLayer::ActionCloud2);
}

void StartLayer::ActionCheckBouns(eng::Node* sender) {
    if (!sender) return;
    LoadMainMenu();
    ObjCalls::RequestReview();
}

// Works in two ways: with no menu yet it builds one out of view, otherwise it enables the existing
// one, slides it to the origin and replays the logo's drop. It therefore serves both the opening
// and the return from the level list.
void StartLayer::LoadMainMenu() {
    const eng::Size win = Win();
    if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(kMainMenuTag))) {
        menu->setEnabled(true);
        menu->runAction(eng::MoveTo::create(kSlideTime, eng::Vec2(0, 0)));
        eng::Node* holder = menu->getChildByTag(kDecorationTag);
        if (eng::Node* logo = holder ? holder->getChildByTag(kDecorationTag) : nullptr) {
            // An earlier drop may still be running and would pull against the new one. In a window
            // 1136 high the logo restarts at 1336, waits a second and settles at 852.
            logo->stopAllActions();
            logo->setPosition(win.width / 2, win.height + 200);
            logo->runAction(eng::Sequence::create(
                eng::DelayTime::create(1),
                eng::EaseElasticOut::create(eng::MoveTo::create(1, eng::Vec2(win.width / 2, win.height * 3 / 4))),
                eng::DelayTime::create(1)));
        }
        return;
    }

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(win.width, 0);
    addChild(menu, 0, kMainMenuTag);
    menu->setEnabled(false);

    eng::MenuItem* holder = eng::MenuItem::create();
    holder->setPosition(0, 0);
    menu->addChild(holder, 0, kDecorationTag);
    title::AddDecorations(holder, kTitleBirds, sizeof kTitleBirds / sizeof kTitleBirds[0], (win.height - 1136) / 2);
    if (eng::Sprite* logo = CreateSpriteA("Logo.png", true)) {
        logo->setPosition(win.width / 2, win.height + 200);
        holder->addChild(logo, 0, kDecorationTag);
    }

    // The buttons rise by a quarter of the window's extra height: 150 at a height of 1136, 200 at
    // 1336.
    const int b = int((win.height - 1136) / 2 / 2 + 150);
    struct Button {
        const char* frame;
        bool play;
        float x, y;
        int tag;
    };
    const Button buttons[] = {
        {"Button_Play.png", true, win.width / 2, float(b), kPlayTag},
        {"Button_MoreGame.png", false, win.width / 2 - 130, float(b + 20), kMoreGamesTag},
        {"Button_Ranking.png", false, win.width / 2 - 220, float(b + 70), kRankingTag},
        {"Button_Sound_On.png", false, win.width / 2 + 130, float(b + 20), kSoundTag},
        {"Button_Exit.png", false, win.width / 2 + 220, float(b + 70), kExitTag},
    };
    for (const Button& entry : buttons) {
        eng::Sprite* picture = CreateSpriteA(entry.frame, true);
        // A missing picture costs only its own button.
        if (!picture) continue;
        eng::MenuItemLabel* button = eng::MenuItemLabel::create(
            picture,
            entry.play ? eng::MenuItem::Callback([this](eng::Ref* s) { menuCallbackStartGame(s); })
                       : eng::MenuItem::Callback([this](eng::Ref* s) { menuCallbackBtnFunc(s); }));
        button->setPosition(entry.x, entry.y);
        menu->addChild(button, 0, entry.tag);
        if (entry.tag != kSoundTag) continue;
        if (eng::Sprite* off = CreateSpriteA("Button_Sound_Off.png", true)) {
            const eng::Size size = button->boundingBox().size;
            off->setPosition(size.width / 2, size.height / 2);
            button->addChild(off, 0, kSoundTag);
            // The volume outlives this layer, so a fresh title scene must take the overlay's state
            // from it.
            off->setVisible(GetMusVol() <= 0.1f);
        }
    }
}

// The menu is disabled and slid off to the left until LoadMainMenu brings it back. A last level
// below 2, or no player data, starts level index 0 directly; from 2 on the level list opens.
void StartLayer::menuCallbackStartGame(eng::Ref*) {
    PlayEffect(kClick);
    if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(kMainMenuTag))) {
        menu->setEnabled(false);
        menu->runAction(eng::MoveTo::create(kSlideTime, eng::Vec2(-Win().width, 0)));
    }
    const PlayerInfo* player = PlayerInfo::share();
    if (!player || player->GetLastLevel() < 2) PlayLevel(0);
    else LoadLevelMenu();
}

void StartLayer::menuCallbackBtnFunc(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    // A sender that is not a node gives -1, which matches no button, so node is not null inside
    // the cases.
    switch (node ? node->getTag() : -1) {
    case kExitTag: OpenExitDialog(); break;
    case kRankingTag: ObjCalls::ShowLeaderboard(); break;
    case kSoundTag: {
        // Music and effects together, full or silent, for this run only: every start begins at full volume.
        const float v = GetMusVol() < 0.9f ? 1.0f : 0.0f;
        SetMusVol(v);
        SetSfxVol(v);
        // The overlay carries the same tag as the button but is looked up among the button's own
        // children.
        if (eng::Node* off = node->getChildByTag(kSoundTag)) off->setVisible(GetMusVol() <= 0.1f);
        break;
    }
    case kMoreGamesTag: OpenMoreGamesDialog(); break;
    default: break;
    }
    // Played after the switch, so the click already follows the new effects volume: silent when
    // muting, heard when turning sound on.
    PlayEffect(kClick);
}

// The checks run from what lies on top downwards: a level, the local board, the level list, the
// exit dialog. Only when none is found does the key ask about leaving.
void StartLayer::keyBackClicked() {
    eng::Node* scene = getParent();
    if (scene && scene->getChildByTag(kGameTag)) return; // a level is being played
    // The desktop's local board is a dialog that is up: a key under it would open a dialog it hides.
    if (scene && scene->getChildByTag(LocalBoard::kTag)) return;
    if (getChildByTag(kLevelMenuTag)) {
        menuCallbackCloseLvl(nullptr);
        return;
    }
    if (getChildByTag(kExitDialogTag)) return; // already asking
    OpenExitDialog();
}

void StartLayer::keyMenuClicked() {}
