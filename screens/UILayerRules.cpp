// The rules card that opens every level (the stage, its goal, a play button) and the ready-go countdown that
// follows it; the countdown's end builds the HUD and lets the game go.
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "board/BubbleManager.h"
#include "data/HelpRecord.h"
#include "data/PlayerInfo.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "screens/GameScene.h"
#include "screens/UILayer.h"
#include "screens/UILayerParts.h"

using uilayer::PlainLabel;
using uilayer::Text;

namespace {
const int kRuleTextCapacity = 128;
// The help button stands where the pause button will, in the top corner; its answer to its left.
const float kHelpButtonInset = 60;
const float kHelpAgainGap = 50;
const float kHelpAgainScale = 0.6f;
} // namespace

void UILayer::ShowRule() {
    if (getChildByTag(kRulesMenuTag)) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    eng::MenuItem* backdrop = nullptr;
    eng::Menu* menu = CreateOverlay(kRulesMenuTag, &backdrop);

    char text[kRuleTextCapacity];
    const PlayerInfo* player = PlayerInfo::share();
    const int level[] = {(player ? player->curLevel : 0) + 1};
    FormatTable(text, sizeof text, uilayer::StageNumberFormat("StageNumber", "Stagenumber"), level, 1);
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
        const int r = uilayer::Remaining(board->m_deadSec, board->m_timer);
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
            CreateButton("Button_Play.png", "", "", uilayer::kCaptionColour, this, &UILayer::menuCallbackStartGame)) {
        play->setPosition(W * 0.5f, H * 0.25f);
        menu->addChild(play, 0, kRulesPlayButtonTag);
    }
    if (eng::MenuItemLabel* help =
            CreateButton("Button_Help.png", "", "", uilayer::kCaptionColour, this, &UILayer::menuCallbackHelpAgain)) {
        const float top = static_cast<float>(static_cast<int>(H - (H - 1136) * 0.25f));
        help->setPosition(W - kHelpButtonInset, top - kHelpButtonInset);
        menu->addChild(help, 0, kRulesHelpButtonTag);
    }
    uilayer::FadeInMenu(menu);
}

void UILayer::menuCallbackStartGame(eng::Ref* /*sender*/) {
    PlayEffect("click.mp3");
    DismissOverlay(kRulesMenuTag);
    // A second tap while the card fades must not start a second countdown.
    if (getChildByTag(kCountdownTag)) return;
    if (AlertLayer* countdown = AlertLayer::CreateCountdown(0, kCountdownTag, this))
        addChild(countdown, kCountdownZ, kCountdownTag);
}

// The help shows again: the store forgets every topic, and this level shows its own once more when play begins.
// The button says so and is spent.
void UILayer::menuCallbackHelpAgain(eng::Ref* sender) {
    PlayEffect("click.mp3");
    HelpRecord::ShowAgain();
    if (GameScene* game = Game())
        if (PlayHelp* help = game->Help()) help->ShowAgain();
    eng::Node* menu = getChildByTag(kRulesMenuTag);
    auto* button = dynamic_cast<eng::MenuItem*>(sender);
    if (!menu || !button || menu->getChildByTag(kRulesHelpAgainTag)) return;
    button->setEnabled(false);
    eng::LabelBMFont* said = PlainLabel(Text("HelpAgain"));
    said->setAnchorPoint(eng::Vec2(1, 0.5f));
    said->setScale(kHelpAgainScale);
    said->setPosition(button->getPosition() - eng::Vec2(kHelpAgainGap, 0));
    menu->addChild(said, 0, kRulesHelpAgainTag);
}

void UILayer::CountdownEnded() {
    LoadMainMenu();
    ReleaseGame();
}
