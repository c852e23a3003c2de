#pragma once
// The title screen: the drifting sky, the main menu (play, more games, ranking, sound, exit), the back key, the
// exit and more-games dialogs, and the level list that slides in over it. Levels are played by adding the game
// layer and the HUD on top of this layer in the same scene; the title layer stays underneath.
//
// Every piece of state lives in the node tree and is found again by tag. One class with three roles, a file
// each: the title screen (StartLayer.cpp), the level list's table-view delegate (StartLayerLevels.cpp) and the
// dialogs' AlertDelegate (StartLayerDialogs.cpp); what they share is in StartLayerParts.h.
#include "engine/Layer.h"
#include "engine/TableView.h"
#include "screens/AlertLayer.h"

namespace eng {
class Node;
class Ref;
class Scene;
} // namespace eng

class StartLayer : public eng::Layer, public eng::TableViewDelegate, public AlertDelegate {
public:
    // Children of the title layer.
    static constexpr int kMainMenuTag = 0;
    static constexpr int kLevelMenuTag = 1;
    static constexpr int kExitDialogTag = 10;
    static constexpr int kMoreGamesDialogTag = 11;
    // Inside the main menu.
    static constexpr int kDecorationTag = 9; // holder of the title birds, and the logo inside it
    static constexpr int kPlayTag = 3;
    static constexpr int kExitTag = 4;
    static constexpr int kRankingTag = 5;
    static constexpr int kSoundTag = 6; // also the sound-off overlay inside the sound button
    static constexpr int kMoreGamesTag = 8;
    // Children of the scene while a level is played.
    static constexpr int kGameTag = 888;
    static constexpr int kHudTag = 889;

    static constexpr float kSlideTime = 0.3f;

    // A fresh title scene (for the splash and for leaving a level); the scene alone when set-up fails.
    static eng::Scene* scene();

    StartLayer();
    bool init() override;

    void LoadMainMenu();
    void ActionCloud1(eng::Node* cloud);
    void ActionCloud2(eng::Node* cloud);
    void ActionCheckBouns(eng::Node* sender);
    void menuCallbackStartGame(eng::Ref* sender);
    void menuCallbackBtnFunc(eng::Ref* sender);

    // The level list.
    void LoadLevelMenu();
    void menuCallbackCloseLvl(eng::Ref* sender);
    // Starts the level of that 0-based index over this title scene.
    void PlayLevel(int levelIndex);

    // Table view delegate: a touched playable row starts its level.
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

    void onAlertOk(AlertLayer* alert) override;
    void onAlertCancel(AlertLayer* alert) override;

    void keyBackClicked() override;
    void keyMenuClicked() override;

private:
    bool SetUp();
    void OpenExitDialog();
    void OpenMoreGamesDialog();
    // Tag -1 at once (a second close or a late row touch no longer finds it), slide right, remove.
    void CloseLevelMenu();
    // One drift of a cloud to above the top centre, growing and fading in; `then` restarts it.
    void DriftCloud(eng::Node* cloud, float delay, void (StartLayer::*then)(eng::Node*));
};
