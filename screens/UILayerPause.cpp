// The pause card: the pause button, or the game going to the background while a level is played, freezes the
// game under it; play lets it go again, restart and back leave the level.
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/UILayer.h"
#include "screens/UILayerParts.h"

// The automatic pause: nothing while a card is up that already holds the game.
void UILayer::onEnterBackground(eng::Ref* /*sender*/) {
    if (getChildByTag(kResultMenuTag) || getChildByTag(kPauseMenuTag) || getChildByTag(kCountdownTag)) return;
    eng::Node* hud = getChildByTag(kMainMenuTag);
    if (eng::Node* pause = hud ? hud->getChildByTag(kPauseButtonTag) : nullptr) menuCallbackPause(pause);
}

void UILayer::menuCallbackPause(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    if (getChildByTag(kPauseMenuTag)) return;
    FreezeGame();
    LoadPauseMenu();
    SetMainMenuEnabled(false);
}

void UILayer::LoadPauseMenu() {
    SetMainMenuEnabled(false);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    eng::MenuItem* backdrop = nullptr;
    eng::Menu* menu = CreateOverlay(kPauseMenuTag, &backdrop);
    if (eng::Sprite* title = CreateSpriteA("Pause.png", false)) {
        title->setPosition(W * 0.5f, H * 3 / 4 + 100);
        backdrop->addChild(title);
    }
    menu->addChild(backdrop);

    const float y = static_cast<float>(static_cast<int>(H * 0.25f - 60));
    struct Button {
        const char* picture;
        float x;
        void (UILayer::*callback)(eng::Ref*);
    };
    const Button buttons[] = {
        {"Button_Restart.png", W * 0.25f - 50, &UILayer::menuCallbackReplay},
        {"Button_Play.png", W * 0.5f, &UILayer::menuCallbackResume},
        {"Button_Back_to_Menu.png", W * 3 / 4 + 50, &UILayer::menuCallbackExitGame},
    };
    for (const Button& b : buttons) {
        if (eng::MenuItemLabel* item = CreateButton(b.picture, "", "", uilayer::kCaptionColour, this, b.callback)) {
            item->setPosition(b.x, y);
            menu->addChild(item);
        }
    }
    uilayer::FadeInMenu(menu);
    ObjCalls::MediumAdsVisibled(true);
    ObjCalls::AdsBannerVisibled(false);
}

void UILayer::menuCallbackResume(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    ReleaseGame();
    SetMainMenuEnabled(true);
    DismissOverlay(kPauseMenuTag);
    ObjCalls::MediumAdsVisibled(false);
    ObjCalls::AdsBannerVisibled(true);
}
