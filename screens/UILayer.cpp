#include "screens/UILayer.h"

#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "board/BubbleManager.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/GameScene.h"
#include "screens/StartLayer.h"
#include "screens/TitleSceneHook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef PLUMTARN_LEADERBOARD_ID
#error "PLUMTARN_LEADERBOARD_ID is a build setting"
#endif

namespace {

const float kFadeTime = 0.3f;
const float kResultBirdDelay = 1.0f;
const float kResultBirdPop = 0.05f;
const float kResultButtonDelay = 1.5f;
const float kGaugeTime = 0.3f;
const float kBandSolidPart = 0.6f; // "Mask3.png" is solid in its upper 60 %, then fades out
// The goal and time read-outs in the read-out holder: mark and value either side of x, at height kReadoutY.
const float kGoalReadoutX = 153;
const float kTimeReadoutX = 293;
const float kReadoutY = -14;
const float kReadoutGap = 6;
const float kReadoutMarkScale = 0.75f;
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
const int kStageTextCapacity = 128;
const int kReadoutCapacity = 50;
const int kRuleTextCapacity = 128;
const eng::Color3B kCaptionColour(204, 102, 71);
const char* const kBackgroundEvent = "APP_ENTER_BACKGROUND";

const char* Text(const char* key) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetString(key) : key;
}

const char* Font(bool plain) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetFont(plain) : "";
}

// The HUD's stage label key is spelled with a small n, the rules card's with a capital one; the tables carry
// one of them, so a key missing from the table falls back to the other rather than showing the key.
const char* StageNumberFormat(const char* key, const char* other) {
    const char* text = Text(key);
    if (text && std::strcmp(text, key) != 0) return text;
    return Text(other);
}

eng::Menu* MenuOf(eng::Node* node) { return dynamic_cast<eng::Menu*>(node); }

// Keeps a node alive until the end of the frame: callbacks that take their own screen down still return into
// the menu or action that called them.
void HoldForFrame(eng::Node* node) {
    if (!node) return;
    node->retain();
    node->autorelease();
}

// Cuts a UTF-8 text to at most capacity - 1 bytes without splitting a character.
void CopyCut(char* out, size_t capacity, const std::string& text) {
    if (!out || capacity == 0) return;
    size_t n = std::min(text.size(), capacity - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

int Remaining(float deadSec, float timer) {
    // Each truncated before the subtraction; past the limit the clock stays at zero. Worked out in double and
    // held to a billion seconds: a level table can give any time limit, no clock shows more.
    const double most = 1e9;
    auto whole = [most](float seconds) {
        return std::isnan(seconds) ? 0.0 : std::trunc(std::clamp<double>(seconds, -most, most));
    };
    return static_cast<int>(std::clamp(whole(deadSec) - whole(timer), 0.0, most));
}

eng::LabelBMFont* PlainLabel(const char* text) { return eng::LabelBMFont::create(text, Font(true)); }

} // namespace

// --- formatting ------------------------------------------------------------------------------------------------

void UILayer::FormatTable(char* out, size_t capacity, const char* format, const int* values, int count) {
    std::string text;
    int used = 0;
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            p += 2;
            continue;
        }
        // %[flags][width][.precision](d|i), only as many as there are values.
        const char* q = p + 1;
        while (*q && std::strchr("-+ 0#", *q)) ++q;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == '.') {
            ++q;
            while (*q >= '0' && *q <= '9') ++q;
        }
        if ((*q == 'd' || *q == 'i') && used < count && q - p < 16) {
            char conversion[20];
            std::memcpy(conversion, p, static_cast<size_t>(q - p + 1));
            conversion[q - p + 1] = '\0';
            char piece[64];
            std::snprintf(piece, sizeof piece, conversion, values[used++]);
            text += piece;
            p = q + 1;
        } else {
            text += *p++;
        }
    }
    CopyCut(out, capacity, text);
}

void UILayer::FormatTime(char* out, size_t capacity, float deadSec, float timer) {
    const int r = Remaining(deadSec, timer);
    const int values[] = {r / 60, r % 60};
    FormatTable(out, capacity, "%02d:%02d", values, 2);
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

void UILayer::onEnterBackground(eng::Ref* /*sender*/) {
    if (getChildByTag(kResultMenuTag) || getChildByTag(kPauseMenuTag) || getChildByTag(kCountdownTag)) return;
    eng::Node* hud = getChildByTag(kMainMenuTag);
    if (eng::Node* pause = hud ? hud->getChildByTag(kPauseButtonTag) : nullptr) menuCallbackPause(pause);
}

GameScene* UILayer::Game() const {
    eng::Node* parent = getParent();
    return parent ? dynamic_cast<GameScene*>(parent->getChildByTag(GameScene::kTag)) : nullptr;
}

BubbleManager* UILayer::Board() const {
    GameScene* game = Game();
    return game ? game->m_manager : nullptr;
}

void UILayer::update(float /*dt*/) {
    GameScene* game = Game();
    if (!game || reinterpret_cast<intptr_t>(game->getUserData()) == kRulesShownMark) return;
    ShowRule();
    game->setUserData(reinterpret_cast<void*>(kRulesShownMark));
    FreezeGame();
}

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
    overlay->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeTime), eng::CallFuncN::create([](eng::Node* n) {
                                                 n->removeFromParentAndCleanup(true);
                                             })));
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

static void FadeInMenu(eng::Node* menu) {
    menu->setOpacity(0);
    menu->runAction(eng::FadeIn::create(kFadeTime));
}

// --- the HUD proper ---------------------------------------------------------------------------------------------

void UILayer::LoadMainMenu() {
    // One HUD per level, however often the countdown answers.
    if (getChildByTag(kMainMenuTag)) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    const int top = static_cast<int>(H - (H - 1136) * 0.25f);

    eng::Menu* hud = eng::Menu::create();
    hud->setPosition(0, 0);
    addChild(hud, 0, kMainMenuTag);

    eng::MenuItem* gauge = eng::MenuItem::create();
    gauge->setPosition(0, 0);
    hud->addChild(gauge, 0, kGaugeHolderTag);
    // The dark band under the HUD, from the top edge. The HUD comes down on a taller screen; the band's solid
    // upper part stretches by as much, so the HUD stays on it.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName("Mask3.png")) {
        const eng::Size size = frame->getRect().size;
        const eng::Rect solid(0, 0, size.width, size.height * kBandSolidPart);
        if (eng::Scale9Sprite* band = eng::Scale9Sprite::createWithSpriteFrame(frame, solid)) {
            band->setPreferredSize(eng::Size(W, size.height + (H - top)));
            band->setAnchorPoint(eng::Vec2(0, 1));
            band->setPosition(0, H);
            gauge->addChild(band);
        }
    }
    float frameWidth = 0;
    if (eng::Sprite* frame = CreateSpriteA("Bird_Bar_Pannel.png", false)) {
        frameWidth = frame->getContentSize().width;
        frame->setPosition(W * 0.5f, top - 4);
        gauge->addChild(frame);
    }
    if (eng::Sprite* fill = CreateSpriteA("Bird_Bar.png", false)) {
        fill->setAnchorPoint(eng::Vec2(0, 0.5f));
        fill->setPosition(W * 0.5f - frameWidth * 0.5f, top - 4);
        fill->setScaleX(0);
        gauge->addChild(fill, 0, kGaugeFillTag);
    }

    if (eng::MenuItemLabel* pause =
            CreateButton("Button_Pause.png", "", "", kCaptionColour, this, &UILayer::menuCallbackPause)) {
        pause->setPosition(W - 60, top - 60);
        hud->addChild(pause, 0, kPauseButtonTag);
    }

    eng::MenuItem* stageItem = eng::MenuItem::create();
    stageItem->setPosition(10, top - 40);
    hud->addChild(stageItem);
    char text[kStageTextCapacity];
    const PlayerInfo* player = PlayerInfo::share();
    const int level[] = {(player ? player->curLevel : 0) + 1};
    FormatTable(text, sizeof text, StageNumberFormat("Stagenumber", "StageNumber"), level, 1);
    eng::LabelBMFont* stage = PlainLabel(text);
    stage->setAnchorPoint(eng::Vec2(0, 0.5f));
    stage->setPosition(0, 0);
    stage->setScaleX(0.7f);
    stage->setScaleY(1.2f);
    stageItem->addChild(stage);

    m_birdCount = 0;
}

void UILayer::UpdateScore(int /*unused*/) {
    eng::Node* hud = getChildByTag(kMainMenuTag);
    BubbleManager* board = Board();
    if (!hud || !board) return;

    const int birds = static_cast<int>(board->m_bubbles.size());
    if (birds != m_birdCount) {
        m_birdCount = birds;
        eng::Node* holder = hud->getChildByTag(kGaugeHolderTag);
        if (eng::Node* fill = holder ? holder->getChildByTag(kGaugeFillTag) : nullptr) {
            const float full = GaugeFill(birds, board->m_overflow);
            fill->stopAllActions();
            fill->runAction(eng::ScaleTo::create(kGaugeTime, full, 1.0f));
            fill->setColor(GaugeColour(full));
        }
    }

    char score[kReadoutCapacity];
    CopyCut(score, sizeof score, std::string(Text("scoreTitle")) + ":\n" + std::to_string(board->m_score));
    char goal[kReadoutCapacity];
    char time[kReadoutCapacity];
    FormatTime(time, sizeof time, board->m_deadSec, board->m_timer);
    const GoalType type = board->m_checkType;
    const int stars = static_cast<int>(board->m_starBubbles.size());

    if (eng::Node* readout = hud->getChildByTag(kReadoutHolderTag)) {
        if (auto* label = dynamic_cast<eng::LabelBMFont*>(readout->getChildByTag(kScoreLabelTag)))
            label->setString(score);
        if (IsBoss(type)) UpdateBossHp(static_cast<float>(board->m_bossHp));
        if (auto* goalLabel = dynamic_cast<eng::LabelBMFont*>(readout->getChildByTag(kGoalLabelTag))) {
            FormatGoal(goal, sizeof goal, *board);
            goalLabel->setString(goal);
        }
        if (auto* timeLabel = dynamic_cast<eng::LabelBMFont*>(readout->getChildByTag(kTimeLabelTag)))
            timeLabel->setString(time);
        return;
    }

    // First refresh after the HUD menu was built: the read-outs, once per level.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::MenuItem* readout = eng::MenuItem::create();
    readout->setPosition(win.width * 0.5f - 180, win.height - 40 - (win.height - 1136) * 0.25f);
    hud->addChild(readout, 1, kReadoutHolderTag);

    eng::LabelBMFont* scoreLabel = PlainLabel(score);
    scoreLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
    scoreLabel->setPosition(0, 0);
    scoreLabel->setColor(eng::Color3B::white());
    scoreLabel->setScale(0.7f);
    readout->addChild(scoreLabel, 1, kScoreLabelTag);

    // Each read-out is its mark with the value to its right, side by side under the gauge (which hangs from
    // the top edge), so no mark sits on the gauge or reaches past the top of the screen.
    auto addReadout = [&](const char* mark, float x, const char* text, int tag) {
        if (eng::Sprite* sprite = CreateSpriteA(mark, false)) {
            sprite->setAnchorPoint(eng::Vec2(1, 0.5f));
            sprite->setPosition(x - kReadoutGap / 2, kReadoutY);
            sprite->setScale(kReadoutMarkScale);
            readout->addChild(sprite);
        }
        eng::LabelBMFont* label = PlainLabel(text);
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        label->setPosition(x + kReadoutGap / 2, kReadoutY);
        label->setScale(0.7f);
        readout->addChild(label, 0, tag);
    };
    if (IsBoss(type)) {
        UpdateBossHp(static_cast<float>(board->m_bossHp));
    } else if (CountsBirds(type) || HasStars(type)) {
        if (HasStars(type)) m_starTotal = stars;
        FormatGoal(goal, sizeof goal, *board);
        addReadout(CountsBirds(type) ? "Mark_Bird.png" : "Mark_Star.png", kGoalReadoutX, goal, kGoalLabelTag);
    }
    if (IsTimed(type)) addReadout("Mark_Time.png", kTimeReadoutX, time, kTimeLabelTag);
}

void UILayer::FormatGoal(char* out, size_t capacity, const BubbleManager& board) const {
    int done = 0, target = 0;
    if (CountsBirds(board.m_checkType)) {
        done = board.m_collected;
        target = board.m_collect;
    } else if (HasStars(board.m_checkType) && !IsBoss(board.m_checkType)) {
        done = m_starTotal - static_cast<int>(board.m_starBubbles.size());
        target = m_starTotal;
    }
    // The last burst may free more birds than were left to free: the read-out stops at its target.
    const int values[] = {std::max(0, std::min(done, target)), target};
    FormatTable(out, capacity, "%d/%d", values, 2);
}

float UILayer::GaugeFill(int birds, int limit) {
    if (limit <= 0) limit = kFullGauge;
    return std::min(static_cast<float>(double(birds) / limit), 1.0f);
}

eng::Color3B UILayer::GaugeColour(float fill) {
    if (fill >= kGaugeDanger) return eng::Color3B(236, 70, 70);
    if (fill >= kGaugeWarning) return eng::Color3B(250, 180, 50);
    return eng::Color3B(120, 210, 90);
}

void UILayer::UpdateBossHp(float hp) {
    eng::Node* hud = getChildByTag(kMainMenuTag);
    if (!hud) return;
    if (eng::Node* holder = hud->getChildByTag(kBossHolderTag)) {
        const float h = std::max(hp, 0.0f);
        if (h != static_cast<float>(m_bossHpShown)) {
            m_bossHpShown = static_cast<int32_t>(h);
            if (eng::Node* fill = holder->getChildByTag(kBossFillTag)) {
                fill->stopAllActions();
                // A boss built with no hit points shows an empty bar rather than dividing by zero.
                const float scale = m_bossHpMax > 0 ? h / static_cast<float>(m_bossHpMax) : 0.0f;
                fill->runAction(eng::ScaleTo::create(kGaugeTime, scale, 1.0f));
            }
        }
    } else {
        m_bossHpMax = m_bossHpShown = static_cast<int32_t>(hp);
        eng::MenuItem* bar = eng::MenuItem::create();
        bar->setPosition(eng::Director::getInstance()->getWinSize().width * 0.5f, 60);
        hud->addChild(bar, 0, kBossHolderTag);
        float frameWidth = 0;
        if (eng::Sprite* frame = CreateSpriteA("HP_Bar_Pannel.png", false)) {
            frameWidth = frame->getContentSize().width;
            frame->setPosition(0, 0);
            bar->addChild(frame);
        }
        if (eng::Sprite* fill = CreateSpriteA("HP_Bar.png", false)) {
            fill->setAnchorPoint(eng::Vec2(0, 0.5f));
            fill->setPosition(-fill->getContentSize().width * 0.5f, 0);
            bar->addChild(fill, 0, kBossFillTag);
        }
        eng::LabelBMFont* name = eng::LabelBMFont::create("Boss", Font(false));
        name->setAnchorPoint(eng::Vec2(0, 0.5f));
        name->setScale(0.5f);
        name->setPosition(-frameWidth * 0.5f + 20, 0);
        bar->addChild(name);
    }
    ObjCalls::AdsBannerVisibled(false);
}

// --- rules and countdown ----------------------------------------------------------------------------------------

void UILayer::ShowRule() {
    if (getChildByTag(kRulesMenuTag)) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    eng::MenuItem* backdrop = nullptr;
    eng::Menu* menu = CreateOverlay(kRulesMenuTag, &backdrop);

    char text[kRuleTextCapacity];
    const PlayerInfo* player = PlayerInfo::share();
    const int level[] = {(player ? player->curLevel : 0) + 1};
    FormatTable(text, sizeof text, StageNumberFormat("StageNumber", "Stagenumber"), level, 1);
    eng::LabelBMFont* title = PlainLabel(text);
    title->setScale(2);
    title->setPosition(W * 0.5f, H * 3 / 4);
    backdrop->addChild(title);
    eng::LabelBMFont* message = PlainLabel(Text("StageMsg"));
    message->setScale(2);
    message->setPosition(W * 0.5f, H * 3 / 4 - 90);
    backdrop->addChild(message);
    menu->addChild(backdrop);

    if (BubbleManager* board = Board()) {
        const int m = static_cast<int>(H * 3 / 4 - 250);
        const GoalType type = board->m_checkType;
        const int stars = static_cast<int>(board->m_starBubbles.size());
        const int r = Remaining(board->m_deadSec, board->m_timer);
        const int clock[] = {r / 60, r % 60};
        auto addLine = [&](const char* key, const int* values, int count, float y, float scale) {
            char line[kRuleTextCapacity];
            FormatTable(line, sizeof line, Text(key), values, count);
            eng::LabelBMFont* label = PlainLabel(line);
            label->setPosition(W * 0.5f, y);
            if (scale != 1) label->setScale(scale);
            menu->addChild(label);
        };
        if (CountsBirds(type)) addLine("target1", &board->m_collect, 1, m, 1);
        else if (IsBoss(type)) addLine("target4", nullptr, 0, m, 1.5f);
        else if (HasStars(type)) addLine("target5", &stars, 1, m, 1);
        if (IsTimed(type)) addLine("target3", clock, 2, m - 100, 1);
        else if (!IsBoss(type) && type != GoalType::None) addLine("target2", nullptr, 0, m - 100, 1);
    }

    if (eng::MenuItemLabel* play =
            CreateButton("Button_Play.png", "", "", kCaptionColour, this, &UILayer::menuCallbackStartGame)) {
        play->setPosition(W * 0.5f, H * 0.25f);
        menu->addChild(play, 0, kRulesPlayButtonTag);
    }
    FadeInMenu(menu);
}

void UILayer::menuCallbackStartGame(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    DismissOverlay(kRulesMenuTag);
    // A second tap while the card fades must not start a second countdown.
    if (getChildByTag(kCountdownTag)) return;
    if (AlertLayer* countdown = AlertLayer::CreateCountdown(0, kCountdownTag, this))
        addChild(countdown, kCountdownZ, kCountdownTag);
}

void UILayer::onAlertOk(AlertLayer* alert) {
    if (!alert) return;
    switch (alert->getTag()) {
    case kCountdownTag:
        LoadMainMenu();
        ReleaseGame();
        break;
    case kMoreGamesTag:
        PlayEffect("click.mp3");
        ObjCalls::MediumAdsVisibled(false);
        ObjCalls::ShowMoreApps();
        break;
    default: break;
    }
}

void UILayer::onAlertCancel(AlertLayer* /*alert*/) {
    if (GameScene* game = Game()) game->setEnable();
}

// --- pause -----------------------------------------------------------------------------------------------------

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
        if (eng::MenuItemLabel* item = CreateButton(b.picture, "", "", kCaptionColour, this, b.callback)) {
            item->setPosition(b.x, y);
            menu->addChild(item);
        }
    }
    FadeInMenu(menu);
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

void UILayer::menuCallbackNextLevel(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    PlayerInfo* player = PlayerInfo::share();
    // There is no level after the last one; its next button never becomes enabled.
    if (!player || player->curLevel + 1 >= PlayerInfo::kLevelCount) return;
    player->curLevel += 1;
    StartLevelPair();
}

void UILayer::menuCallbackExitGame(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    eng::Scene* title = CreateTitleScene();
    if (!title) title = StartLayer::scene();
    if (title) eng::Director::getInstance()->replaceScene(title);
}

// --- result ----------------------------------------------------------------------------------------------------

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
    }

    const float y = H * 0.25f;
    auto addButton = [&](const char* picture, float x, void (UILayer::*callback)(eng::Ref*), int tag) {
        eng::MenuItemLabel* item = CreateButton(picture, "", "", kCaptionColour, this, callback);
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
    FadeInMenu(menu);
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
