// The HUD while a level is played: the band with the bird gauge, the stage label and the pause button, the
// score and goal read-outs with the clock of timed levels, and the boss's hit-point bar.
#include "app/UIHelpers.h"
#include "board/BubbleManager.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/ObjCalls.h"
#include "screens/UILayer.h"
#include "screens/UILayerParts.h"

#include <algorithm>
#include <string>

using uilayer::CopyCut;
using uilayer::Font;
using uilayer::PlainLabel;
using uilayer::Text;

namespace {

const float kGaugeTime = 0.3f;
const float kBandSolidPart = 0.6f; // "Mask3.png" is solid in its upper 60 %, then fades out
// The goal and time read-outs in the read-out holder: mark and value either side of x, at height kReadoutY.
const float kGoalReadoutX = 153;
const float kTimeReadoutX = 293;
const float kReadoutY = -14;
const float kReadoutGap = 6;
const float kReadoutMarkScale = 0.75f;
const int kStageTextCapacity = 128;
const int kReadoutCapacity = 50;
// The gauge's fill ends this far inside its frame; the visible bar's middle lies this far under the top.
const float kGaugeEndInset = 6;
const float kGaugeMiddle = 13;
const float kGaugeLimitScale = 0.5f;
// The boss bar's hit points, at its right end inside the frame.
const float kBossHpScale = 0.5f;
const float kBossHpInset = 20;

} // namespace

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
    AddGaugeLimit(hud, W * 0.5f + frameWidth * 0.5f, static_cast<float>(top));

    if (eng::MenuItemLabel* pause =
            CreateButton("Button_Pause.png", "", "", uilayer::kCaptionColour, this, &UILayer::menuCallbackPause)) {
        pause->setPosition(W - 60, top - 60);
        hud->addChild(pause, 0, kPauseButtonTag);
    }

    eng::MenuItem* stageItem = eng::MenuItem::create();
    stageItem->setPosition(10, top - 40);
    hud->addChild(stageItem);
    char text[kStageTextCapacity];
    const PlayerInfo* player = PlayerInfo::share();
    const int level[] = {(player ? player->curLevel : 0) + 1};
    FormatTable(text, sizeof text, uilayer::StageNumberFormat("Stagenumber", "StageNumber"), level, 1);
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

    const GoalType type = board->m_checkType;
    const int stars = static_cast<int>(board->m_starBubbles.size());
    // Every text the read-outs show is made from these: they change a few times a second at most, and the texts
    // are made again only when they do.
    const ReadoutValues values{board->m_score,
                               uilayer::Remaining(board->m_deadSec, board->m_timer),
                               board->m_collected,
                               board->m_collect,
                               stars,
                               m_starTotal};
    eng::Node* readout = hud->getChildByTag(kReadoutHolderTag);
    if (readout && values == m_readoutValues) {
        if (IsBoss(type)) UpdateBossHp(static_cast<float>(board->m_bossHp));
        return;
    }
    m_readoutValues = values;

    char score[kReadoutCapacity];
    CopyCut(score, sizeof score, std::string(Text("scoreTitle")) + ":\n" + std::to_string(board->m_score));
    char goal[kReadoutCapacity];
    char time[kReadoutCapacity];
    FormatTime(time, sizeof time, board->m_deadSec, board->m_timer);

    if (readout) {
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
    readout = eng::MenuItem::create();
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

// Where the gauge fills up the level is lost: a post stands over the fill's end with the number of birds the level
// allows beside it, on the band right of the gauge.
void UILayer::AddGaugeLimit(eng::Node* hud, float gaugeEnd, float top) {
    const BubbleManager* board = Board();
    if (!board || board->m_overflow <= 0) return;
    eng::MenuItem* holder = eng::MenuItem::create();
    holder->setPosition(gaugeEnd - kGaugeEndInset, top - kGaugeMiddle);
    hud->addChild(holder, 0, kGaugeLimitTag);
    if (eng::Sprite* post = CreateSpriteA("Bird_Bar_Limit.png", true)) holder->addChild(post);
    char text[kReadoutCapacity];
    const int limit[] = {board->m_overflow};
    FormatTable(text, sizeof text, Text("GaugeLimit"), limit, 1);
    eng::LabelBMFont* label = eng::LabelBMFont::create(text, Font(false));
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setScale(kGaugeLimitScale);
    label->setPosition(kGaugeEndInset + kReadoutGap, 0);
    holder->addChild(label, 0, kGaugeLimitLabelTag);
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
            if (auto* number = dynamic_cast<eng::LabelBMFont*>(holder->getChildByTag(kBossHpLabelTag)))
                number->setString(BossHpText());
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
        eng::LabelBMFont* number = eng::LabelBMFont::create(BossHpText().c_str(), Font(false));
        number->setAnchorPoint(eng::Vec2(1, 0.5f));
        number->setScale(kBossHpScale);
        number->setPosition(frameWidth * 0.5f - kBossHpInset, 0);
        bar->addChild(number, 0, kBossHpLabelTag);
    }
    ObjCalls::AdsBannerVisibled(false);
}

std::string UILayer::BossHpText() const {
    return std::to_string(std::max(m_bossHpShown, 0)) + "/" + std::to_string(std::max(m_bossHpMax, 0));
}
