// The result screen of a won or lost level: its title and bird, the score (on a win its stars over the title and
// the best score, marked when beaten; on a loss why it was lost), and replay, next level (a win) or more games
// (a loss), and back to the title. A win reports the player's total to the leaderboard; the replay button's
// coming alive may show a full-screen ad.
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "board/BubbleManager.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/UILayer.h"
#include "screens/UILayerParts.h"

#include <algorithm>
#include <string>

#ifndef PLUMTARN_LEADERBOARD_ID
#error "PLUMTARN_LEADERBOARD_ID is a build setting"
#endif

using uilayer::Font;
using uilayer::PlainLabel;
using uilayer::Text;

namespace {

const float kResultBirdDelay = 1.0f;
const float kResultBirdPop = 0.05f;
const float kResultButtonDelay = 1.5f;
// Result screen: the bird above the centre, the score lines under it, the buttons kResultButtonSpread apart
// at a quarter of the height; the "new best" mark tilted at the bird's upper right.
const float kResultBirdRise = 30;
const float kResultScoreBelowBird = 165;
const float kResultLineGap = 44;
const float kResultButtonSpread = 150;
const float kAllDoneAboveTitle = 120;
const float kNewBestX = 130, kNewBestY = 115; // from the bird's centre
const float kNewBestTilt = 12;                // degrees, clockwise
const int kInterstitialWait = 120;
// The stars over the win title, where its picture leaves room for them (tools/gen_art.py, win_heading): in the
// picture's own points, the middle one larger; the earned ones pop in one after the other before the bird.
struct StarPlace {
    float x, y, scale;
};
const StarPlace kResultStars[] = {{150, 77, 0.7f}, {240, 89, 0.98f}, {330, 77, 0.7f}};
const eng::Color3B kReasonColour(255, 214, 120);
const float kStarsDelay = 0.35f, kStarStep = 0.2f, kStarPop = 0.08f;

} // namespace

void UILayer::ShowResult(bool win, int /*stars*/, int score) {
    if (getChildByTag(kResultMenuTag)) return;
    SetMainMenuEnabled(false);
    // The board is over: touches on the dimmed sheet no longer reach it.
    if (GameScene* game = Game()) game->setDisableEnable();
    const eng::Size size = eng::Director::getInstance()->getWinSize();
    const float W = size.width, H = size.height;
    PlayerInfo* player = PlayerInfo::share();
    const int level = player ? player->curLevel : 0;
    const LevelRecord* record =
        player && level >= 0 && level < PlayerInfo::kLevelCount ? &player->records[level] : nullptr;
    const bool last = level >= PlayerInfo::kLevelCount - 1;
    eng::MenuItem* backdrop = nullptr;
    eng::Menu* menu = CreateOverlay(kResultMenuTag, &backdrop);
    if (eng::Sprite* title = CreateSpriteA(win ? "Win.png" : "Lose.png", false)) {
        title->setPosition(W * 0.5f, H * 3 / 4);
        backdrop->addChild(title);
        if (win) AddStars(title, PlayerInfo::StarsOfWin(level, score));
    }
    menu->addChild(backdrop);
    // The bird a little above the centre, so the score fits between it and the buttons.
    const float birdY = H * 0.5f + kResultBirdRise;
    if (eng::Sprite* bird = CreateSpriteA(win ? "Win_Bird.png" : "Lose_Bird.png", false)) {
        bird->setPosition(W * 0.5f, birdY);
        bird->setVisible(false);
        bird->setTag(kBirdPictureTag);
        bird->runAction(eng::Sequence::create(
            eng::DelayTime::create(kResultBirdDelay), eng::CallFuncN::create(&UILayer::ActionSetVisibled),
            eng::ScaleTo::create(kResultBirdPop, 1.1f), eng::ScaleTo::create(kResultBirdPop, 1.0f)));
        backdrop->addChild(bird, 0, kBirdPictureTag);
    }

    // The level's score under the bird; on a win the best score under it, marked when this game beat it.
    auto addLine = [&](const std::string& text, float y, float scale, int tag) {
        eng::LabelBMFont* label = PlainLabel(text.c_str());
        label->setPosition(W * 0.5f, y);
        label->setScale(scale);
        backdrop->addChild(label, 0, tag);
        return label;
    };
    addLine(std::string(Text("scoreTitle")) + " : " + std::to_string(score), birdY - kResultScoreBelowBird, 0.9f,
            kResultScoreTag);
    if (win) {
        const int best = std::max(score, record ? record->score : 0);
        addLine(std::string(Text("HighScore")) + " : " + std::to_string(best),
                birdY - kResultScoreBelowBird - kResultLineGap, 0.7f, kResultBestTag);
        if (score > m_bestBefore) {
            eng::LabelBMFont* mark = eng::LabelBMFont::create(Text("NewBest"), Font(false));
            mark->setColor(eng::Color3B(255, 214, 58));
            mark->setPosition(W * 0.5f + kNewBestX, birdY + kNewBestY);
            mark->setRotation(kNewBestTilt);
            mark->setVisible(false);
            // It comes with the bird.
            mark->runAction(eng::Sequence::create(
                eng::DelayTime::create(kResultBirdDelay), eng::CallFuncN::create(&UILayer::ActionSetVisibled),
                eng::ScaleTo::create(kResultBirdPop, 1.2f), eng::ScaleTo::create(kResultBirdPop, 1.0f)));
            backdrop->addChild(mark, 0, kNewBestTag);
        }
        // After the last level there is no next one: say so above the title instead of a next button that
        // never comes alive.
        if (last) addLine(Text("AllLevelsDone"), H * 3 / 4 + kAllDoneAboveTitle, 0.9f, kAllLevelsDoneTag);
    } else {
        const BubbleManager* board = Board();
        const bool clock = board && board->LostToTheClock();
        addLine(Text(clock ? "LoseTime" : "LoseBirds"), birdY - kResultScoreBelowBird - kResultLineGap, 0.8f,
                kLoseReasonTag)
            ->setColor(kReasonColour);
    }

    const float y = H * 0.25f;
    auto addButton = [&](const char* picture, float x, void (UILayer::*callback)(eng::Ref*), int tag) {
        eng::MenuItemLabel* item = CreateButton(picture, "", "", uilayer::kCaptionColour, this, callback);
        if (!item) return;
        item->setPosition(x, y);
        item->setEnabled(false);
        item->runAction(eng::Sequence::create(eng::DelayTime::create(kResultButtonDelay),
                                              eng::CallFuncN::create(&UILayer::ActionSetEnabled)));
        menu->addChild(item);
        if (tag >= 0) item->setTag(tag);
    };
    // Three buttons, or replay and back closer together when the middle one has no level to go on to.
    const float spread = win && last ? kResultButtonSpread * 2 / 3 : kResultButtonSpread;
    addButton("Button_Back_to_Menu.png", W * 0.5f + spread, &UILayer::menuCallbackExitGame, kBackButtonTag);
    if (win) {
        if (!last) addButton("Button_Play.png", W * 0.5f, &UILayer::menuCallbackNextLevel, kNextButtonTag);
        const int64_t total = player ? player->GetTotalScore() : 0;
        ObjCalls::ReportScore(static_cast<int>(static_cast<int32_t>(total)), PLUMTARN_LEADERBOARD_ID);
    } else {
        addButton("Button_MoreGame.png", W * 0.5f, &UILayer::menuCallbackMoreGames, kMoreGamesButtonTag);
    }
    addButton("Button_Restart.png", W * 0.5f - spread, &UILayer::menuCallbackReplay, kReplayButtonTag);
    uilayer::FadeInMenu(menu);
}

void UILayer::AddStars(eng::Node* title, int earned) {
    eng::Node* stars = eng::Node::create();
    title->addChild(stars, 0, kResultStarsTag);
    int k = 0;
    for (const StarPlace& place : kResultStars) {
        const bool on = k < earned;
        eng::Sprite* star = CreateSpriteA(on ? "Result_Star.png" : "Result_Star_Off.png", false);
        if (!star) continue;
        star->setPosition(place.x, place.y);
        star->setScale(place.scale);
        stars->addChild(star, 0, on ? 1 : 0);
        if (on) {
            star->setVisible(false);
            star->runAction(eng::Sequence::create(eng::DelayTime::create(kStarsDelay + kStarStep * float(k)),
                                                  eng::CallFuncN::create([](eng::Node* n) { n->setVisible(true); }),
                                                  eng::ScaleTo::create(kStarPop, place.scale * 1.3f),
                                                  eng::ScaleTo::create(kStarPop, place.scale)));
        }
        ++k;
    }
}

void UILayer::ActionSetVisibled(eng::Node* node) {
    if (!node) return;
    node->setVisible(true);
    if (node->getTag() >= 1 && node->getTag() <= 3) PlayEffect("click.mp3");
}

void UILayer::ActionSetEnabled(eng::Node* item) {
    auto* menuItem = dynamic_cast<eng::MenuItem*>(item);
    if (!menuItem) return;
    menuItem->setEnabled(true);
    if (menuItem->getTag() == kReplayButtonTag) ObjCalls::ADS_ShowInterstitial(kInterstitialWait);
}

void UILayer::menuCallbackNextLevel(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    PlayerInfo* player = PlayerInfo::share();
    // There is no level after the last one; its next button never becomes enabled.
    if (!player || player->curLevel + 1 >= PlayerInfo::kLevelCount) return;
    player->curLevel += 1;
    StartLevelPair();
}

void UILayer::menuCallbackMoreGames(eng::Ref* /*sender*/) {
    if (getChildByTag(kMoreGamesTag)) return;
    ObjCalls::MediumAdsVisibled(true);
    AlertLayer* alert = AlertLayer::create("", " \n \n \n", kMoreGamesTag, this, ALERT_OK, eng::TextAlignment::Left);
    if (!alert) return;
    addChild(alert, 0, kMoreGamesTag);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::LabelTTF* text = eng::LabelTTF::create(Text("msg_moregames"), Font(true), 40, eng::Size(win.width - 40, 0),
                                                    eng::TextAlignment::Left)) {
        text->setAnchorPoint(eng::Vec2(0.5f, 0));
        text->setPosition(win.width * 0.5f, 220);
        alert->addChild(text);
    }
    PlayEffect("click.mp3");
}

void UILayer::MoreGamesAnswered() {
    PlayEffect("click.mp3");
    ObjCalls::MediumAdsVisibled(false);
    ObjCalls::ShowMoreApps();
}
