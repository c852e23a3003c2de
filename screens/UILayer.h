#pragma once
// The HUD layer (tag 889) over the game layer: the read-outs while a level is played, and the rules card, the
// ready-go countdown, the pause menu and the result screen around it. It reads the sibling game layer's board
// and freezes or releases that layer around each overlay; it never writes to the board.
//
// One class, one file per card: the layer itself in UILayer.cpp, the HUD in UILayerHud.cpp, the rules card and
// the countdown in UILayerRules.cpp, the pause card in UILayerPause.cpp, the result screen in UILayerResult.cpp,
// the texts and the formatter in UILayerText.cpp; what they share is in UILayerParts.h.
#include "engine/Layer.h"
#include "screens/AlertLayer.h"
#include "screens/GameHud.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {
class Menu;
class MenuItem;
class Node;
class Ref;
} // namespace eng

class BubbleManager;
class GameScene;

class UILayer : public eng::Layer, public AlertDelegate, public GameHud {
public:
    // Children of the HUD.
    static constexpr int kMainMenuTag = 0;
    static constexpr int kResultMenuTag = 2;
    static constexpr int kPauseMenuTag = 3;
    static constexpr int kRulesMenuTag = 4;
    static constexpr int kMoreGamesTag = 11;
    static constexpr int kCountdownTag = 15;
    static constexpr int kCountdownZ = 10;
    // Inside the HUD menu.
    static constexpr int kPauseButtonTag = 5;
    static constexpr int kGaugeHolderTag = 9;
    static constexpr int kReadoutHolderTag = 10;
    static constexpr int kBossHolderTag = 13;
    static constexpr int kGaugeFillTag = 14;
    // The level's limit at the gauge's end: a post and the number of birds it allows.
    static constexpr int kGaugeLimitTag = 16;
    static constexpr int kGaugeLimitLabelTag = 17;
    // Inside the read-out holder.
    static constexpr int kScoreLabelTag = 10;
    static constexpr int kTimeLabelTag = 11;
    static constexpr int kGoalLabelTag = 12;
    // Inside the boss bar holder.
    static constexpr int kBossFillTag = 13;
    static constexpr int kBossHpLabelTag = 14; // "hit points left/at the start"
    // Inside the rules menu.
    static constexpr int kRulesPlayButtonTag = 30;
    // The button that shows the help again (the pause button's place in play) and what it says once pressed.
    static constexpr int kRulesHelpButtonTag = 33;
    static constexpr int kRulesHelpAgainTag = 34;
    // Inside the result menu.
    static constexpr int kBirdPictureTag = 1;
    static constexpr int kMoreGamesButtonTag = 8;
    static constexpr int kNextButtonTag = 31;
    static constexpr int kBackButtonTag = 32;
    static constexpr int kReplayButtonTag = 999;
    // Inside the result screen's backdrop item, with the title picture and the bird.
    static constexpr int kResultScoreTag = 20;
    static constexpr int kResultBestTag = 21;
    static constexpr int kNewBestTag = 22;
    static constexpr int kAllLevelsDoneTag = 23;
    static constexpr int kLoseReasonTag = 24; // under the score of a loss: why it was lost
    // Inside the title picture of a win: the holder of its three stars, left to right, each tagged 1 when the
    // score earned it and 0 when not.
    static constexpr int kResultStarsTag = 25;
    // The game layer's user data once the rules of its level were shown.
    static constexpr intptr_t kRulesShownMark = 999;
    // The bird gauge ends at the level's limit (the most birds it allows): full means the next bird loses.
    // It turns amber, then red, as the pile nears the limit. kFullGauge serves a level without a limit.
    static constexpr int kFullGauge = 110; // birds
    static constexpr float kGaugeWarning = 0.7f;
    static constexpr float kGaugeDanger = 0.85f;

    static UILayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

    // The automatic pause when the application goes to the background.
    void onEnterBackground(eng::Ref* sender);

    // The HUD proper.
    void LoadMainMenu();
    void UpdateScore(int unused) override;
    void UpdateBossHp(float hp);

    // Overlays.
    void ShowRule();
    void menuCallbackStartGame(eng::Ref* sender);
    void menuCallbackHelpAgain(eng::Ref* sender);
    void onAlertOk(AlertLayer* alert) override;
    void onAlertCancel(AlertLayer* alert) override;
    void menuCallbackPause(eng::Ref* sender);
    void LoadPauseMenu();
    void menuCallbackResume(eng::Ref* sender);
    void menuCallbackReplay(eng::Ref* sender);
    void menuCallbackNextLevel(eng::Ref* sender);
    void menuCallbackExitGame(eng::Ref* sender);
    void menuCallbackMoreGames(eng::Ref* sender);
    // The result screen of a won or lost level with its score; `stars` is not used.
    void ShowResult(bool win, int stars, int score) override;
    static void ActionSetVisibled(eng::Node* node);
    // The three stars of a win over its title picture, `earned` of them gold.
    static void AddStars(eng::Node* title, int earned);
    static void ActionSetEnabled(eng::Node* item);

    // How full the bird gauge is (0 to 1) with that many birds against the level's limit, and its colour.
    static float GaugeFill(int birds, int limit);
    static eng::Color3B GaugeColour(float fill);
    // The remaining time of a timed level as the HUD shows it ("mm:ss").
    static void FormatTime(char* out, size_t capacity, float deadSec, float timer);
    // A string-table text with integer conversions filled in; anything but %d-like conversions and "%%" is
    // copied as written, so a bad table entry cannot read missing arguments. Cut to capacity - 1 bytes.
    static void FormatTable(char* out, size_t capacity, const char* format, const int* values, int count);

    int32_t m_starTotal = 0;
    int32_t m_bossHpMax = 0;
    int32_t m_bossHpShown = 0;
    int32_t m_birdCount = 0;

private:
    int32_t m_bestBefore = 0; // best score of the level when this HUD was made
    // What the read-outs were last written from (UpdateScore): score, seconds left, birds freed and to free,
    // star birds left and laid out.
    struct ReadoutValues {
        int score = 0, remaining = 0, collected = 0, collect = 0, starsLeft = 0, starTotal = 0;
        bool operator==(const ReadoutValues& o) const {
            return score == o.score && remaining == o.remaining && collected == o.collected && collect == o.collect &&
                starsLeft == o.starsLeft && starTotal == o.starTotal;
        }
    };
    ReadoutValues m_readoutValues;

    void AddGaugeLimit(eng::Node* hud, float gaugeEnd, float top);
    // The boss bar's number: hit points left and those it started with.
    std::string BossHpText() const;
    // "done/target" of the board's goal (birds freed or stars taken), never past the target.
    void FormatGoal(char* out, size_t capacity, const BubbleManager& board) const;
    GameScene* Game() const;
    BubbleManager* Board() const;
    void FreezeGame();
    void ReleaseGame();
    void SetMainMenuEnabled(bool enabled);
    void DismissOverlay(int tag);
    // A fresh menu at (0, 0) with the dimming backdrop item; returns the menu, the item through `backdrop`.
    eng::Menu* CreateOverlay(int tag, eng::MenuItem** backdrop);
    void StartLevelPair();
    // The countdown's end (rules card) and the more-games dialog's OK (result screen), as onAlertOk hands
    // them on.
    void CountdownEnded();
    void MoreGamesAnswered();
};
