// The title screen: its layout on two window shapes, the menu's arrival, play, sound, the dialogs and the back
// key.
#include "tests/title/TitleKit.h"

#include "engine/Menu.h"
#include "platform/DesktopCalls.h"
#include "platform/ObjCalls.h"
#include "screens/AlertLayer.h"
#include "screens/GameScene.h"
#include "screens/InitWorld.h"
#include "screens/LocalBoard.h"
#include "screens/StartLayer.h"
#include "screens/UILayer.h"

namespace {

// Open sets the scene and title pointers, and the held reference keeps both valid. Restart drops
// that reference, so a test must call Open again before it uses them or any helper that reads the
// title.
class StartLayerTest : public TitleTest {
protected:
    // A title scene, running, with its menu slid in.
    void Open() {
        scene = StartLayer::scene();
        // A title whose set-up failed leaves an empty scene, so this guards the cast below. A
        // failed assertion here leaves Open only, not the test that called it.
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        title = static_cast<StartLayer*>(scene->getChildren()[0]);
        held = scene; // the exit dialog's OK ends the director, which lets its scene go
        Run(scene);
        // Longer than the menu's slide, which is over within 0.9 s, so the buttons are enabled and
        // at rest when a test presses them.
        seconds(1.0f);
    }
    // The scene is let go before the world it was built on is released, and the new window height
    // takes effect through the fresh boot.
    void Restart(float h) {
        held.reset();
        ReleaseGameWorld();
        Boot(640, h);
    }
    void TearDown() override {
        held.reset();
        TitleTest::TearDown();
    }
    eng::Menu* MainMenu() const { return dynamic_cast<eng::Menu*>(title->getChildByTag(StartLayer::kMainMenuTag)); }
    eng::Node* Button(int tag) const { return MainMenu()->getChildByTag(tag); }
    // Taps the screen where the button is now, as a player would. A button that is covered,
    // disabled or off-screen therefore gets no special treatment, and tests rely on that to show
    // that nothing happens.
    void Press(int tag) { Tap(Centre(Button(tag))); }
    // Counts by type and tag together instead of looking for one child, so a dialog opened twice
    // shows up as 2.
    int Dialogs(int tag) const {
        int n = 0;
        for (eng::Node* c : title->getChildren()) n += dynamic_cast<AlertLayer*>(c) && c->getTag() == tag;
        return n;
    }
    // A button of the dialog with that tag (0 OK, 1 Cancel).
    eng::Node* DialogButton(int dialogTag, int button) const {
        // Each step passes a null on, so a test can assert that a dialog or one of its buttons is
        // absent.
        eng::Node* dialog = title->getChildByTag(dialogTag);
        eng::Node* menu = dialog ? dialog->getChildByTag(AlertLayer::kMenuTag) : nullptr;
        return menu ? menu->getChildByTag(button) : nullptr;
    }

    eng::Scene* scene = nullptr;
    eng::RefPtr<eng::Scene> held;
    StartLayer* title = nullptr;
};

TEST_F(StartLayerTest, MenuIsBuiltOffScreenThenSlidesInWithTheLogo) {
    // Built by hand instead of with Open, which would run past the state before the slide that is
    // checked here.
    scene = StartLayer::scene();
    title = static_cast<StartLayer*>(scene->getChildren()[0]);
    // Checked before the scene runs: the music starts while the scene is being built.
    EXPECT_EQ(CountCalls("playBackgroundMusic Data/main_music.mp3 1"), 1);
    Run(scene);
    ASSERT_NE(MainMenu(), nullptr);
    // The menu waits one window width to the right and stays disabled until it has arrived, so an
    // early tap cannot start anything.
    EXPECT_EQ(MainMenu()->getPosition(), eng::Vec2(640, 0));
    EXPECT_FALSE(MainMenu()->isEnabled());
    EXPECT_TRUE(title->isKeypadEnabled());
    // The same tag is used twice: once for the holder inside the menu, and once for the logo
    // inside that holder.
    eng::Node* logo = MainMenu()->getChildByTag(StartLayer::kDecorationTag)->getChildByTag(StartLayer::kDecorationTag);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(MainMenu()->getChildByTag(StartLayer::kDecorationTag)->getChildrenCount(), 7u); // six birds, the logo
    seconds(0.9f);
    EXPECT_EQ(MainMenu()->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(MainMenu()->isEnabled());
    // Still at its start, 200 above the window height of 1136, when the menu is already in place.
    // It then drops to 852, three quarters of that height.
    EXPECT_EQ(logo->getPosition(), eng::Vec2(320, 1336));
    seconds(2.5f);
    EXPECT_NEAR(logo->getPositionY(), 852, 0.5f);
}

TEST_F(StartLayerTest, ButtonsSitOnTheBaseLineOfTheWindow) {
    // The base line moves by a quarter of the height's difference from 1136, rounded down: 960
    // gives 150 - 44 = 106, and 1422 gives 150 + 71.5, so 221. The exit button sits 70 above it
    // and the more-games button 20 above it.
    const struct {
        float h;
        float playY, exitY;
    } cases[] = {{1136, 150, 220}, {960, 106, 176}, {1422, 221, 291}};
    for (const auto& c : cases) {
        Restart(c.h);
        Open();
        EXPECT_EQ(Button(StartLayer::kPlayTag)->getPosition(), eng::Vec2(320, c.playY)) << c.h;
        EXPECT_EQ(Button(StartLayer::kExitTag)->getPosition(), eng::Vec2(540, c.exitY)) << c.h;
        EXPECT_EQ(Button(StartLayer::kMoreGamesTag)->getPosition(), eng::Vec2(190, c.playY + 20)) << c.h;
    }
}

TEST_F(StartLayerTest, AMissingBackdropLeavesAnEmptyScene) {
    // Every backdrop picture but the land: the clouds have started drifting when the set-up gives up.
    auto* cache = eng::SpriteFrameCache::getInstance();
    // The references keep these three frames alive while the cache is emptied, so that they can be
    // put back alone.
    std::vector<eng::RefPtr<eng::SpriteFrame>> kept;
    for (const char* name : {"Sky.png", "Cloud_01.png", "Cloud_02.png"})
        kept.emplace_back(cache->spriteFrameByName(name));
    cache->removeSpriteFrames();
    for (size_t i = 0; i < kept.size(); ++i)
        cache->addSpriteFrame(kept[i].get(), i == 0 ? "Sky.png" : i == 1 ? "Cloud_01.png" : "Cloud_02.png");
    // Objects still waiting in the pool would be in the first count and gone from the second, so
    // the pool is emptied before counting.
    eng::AutoreleasePool::drain();
    const long before = eng::Ref::liveObjectCount();
    {
        // The reference keeps the scene through the drain below, which frees whatever else the
        // failed set-up left in the pool. The scene itself goes at the end of the block, before
        // the second count.
        eng::RefPtr<eng::Scene> empty(StartLayer::scene());
        EXPECT_EQ(empty->getChildrenCount(), 0u);
        eng::AutoreleasePool::drain();
    }
    EXPECT_EQ(eng::Ref::liveObjectCount(), before) << "nothing of the failed layer is left behind";
    // With no sky either, the set-up fails at an earlier picture and must end in the same empty
    // scene.
    cache->removeSpriteFrames();
    EXPECT_EQ(StartLayer::scene()->getChildrenCount(), 0u);
}

TEST_F(StartLayerTest, PlayStartsTheFirstLevelUntilItIsCompletedThenOpensTheList) {
    for (int completed : {0, 1}) {
        Restart(1136);
        Complete(completed);
        Open();
        // Forgets the calls made while the title opened, so the count below covers this one press.
        audio()->clear();
        Press(StartLayer::kPlayTag);
        EXPECT_EQ(CountCalls("playEffect Data/click.mp3"), 1);
        EXPECT_FALSE(MainMenu()->isEnabled());
        const bool list = completed > 0;
        // The level list is a child of the title layer, while the game and its HUD are added to
        // the scene beside the title. Exactly one of the two outcomes may appear.
        EXPECT_EQ(title->getChildByTag(StartLayer::kLevelMenuTag) != nullptr, list) << completed;
        EXPECT_EQ(dynamic_cast<GameScene*>(scene->getChildByTag(StartLayer::kGameTag)) != nullptr, !list) << completed;
        EXPECT_EQ(dynamic_cast<UILayer*>(scene->getChildByTag(StartLayer::kHudTag)) != nullptr, !list) << completed;
        if (!list) {
            EXPECT_EQ(PlayerInfo::share()->curLevel, 0);
        }
        seconds(0.4f);
        // The menu leaves to the left, the side opposite to the one it came in from.
        EXPECT_EQ(MainMenu()->getPosition(), eng::Vec2(-640, 0));
        Press(StartLayer::kPlayTag); // off-screen and disabled: nothing happens
        EXPECT_EQ(title->getChildByTag(StartLayer::kLevelMenuTag) != nullptr, list);
    }
}

TEST_F(StartLayerTest, SoundButtonSwitchesBothVolumesBetweenFullAndSilent) {
    // Only a volume near full is switched to silence: 0.95 goes to 0, while 0.5 goes up to 1 as
    // the silent cases do. The overlay marks near silence, so it shows at 0.05 but not at 0.5.
    const struct {
        float stored, after;
        bool overlayBefore, overlayAfter;
    } cases[] = {{0.95f, 0, false, true}, {0.5f, 1, false, false}, {0.05f, 1, true, false}, {0, 1, true, false}};
    for (const auto& c : cases) {
        SetMusVol(c.stored);
        SetSfxVol(c.stored);
        // Opened after the volumes are set, because the overlay's first state has to come from
        // them.
        Open();
        eng::Node* overlay = Button(StartLayer::kSoundTag)->getChildByTag(StartLayer::kSoundTag);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->isVisible(), c.overlayBefore) << c.stored;
        Press(StartLayer::kSoundTag);
        EXPECT_FLOAT_EQ(GetMusVol(), c.after) << c.stored;
        EXPECT_FLOAT_EQ(GetSfxVol(), c.after) << c.stored;
        EXPECT_EQ(overlay->isVisible(), c.overlayAfter) << c.stored;
    }
}

TEST_F(StartLayerTest, EveryStartBeginsAtFullVolume) {
    // A start as the splash makes it: progress loaded from the store, then the title.
    auto start = [this] {
        Restart(1136);
        Run(InitWorld::scene());
        // Long enough for the splash to finish and hand over to the title, about three seconds in.
        seconds(3.5f);
        // Cleared first, so a pointer from the run before cannot pass the assertion when no title
        // is found.
        title = nullptr;
        for (eng::Node* c : director->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<StartLayer*>(c)) title = t;
        ASSERT_NE(title, nullptr);
        seconds(1.0f);
    };
    // The store of an earlier version that kept the sound switched off.
    sqliteDB::Share()->setBoolForKey("sound_on", false);
    // The first run ends silent, so full volume at the second start shows that the silence was not
    // carried over.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        EXPECT_FLOAT_EQ(GetMusVol(), 1);
        EXPECT_FLOAT_EQ(GetSfxVol(), 1);
        EXPECT_FALSE(Button(StartLayer::kSoundTag)->getChildByTag(StartLayer::kSoundTag)->isVisible());
        Press(StartLayer::kSoundTag);
        EXPECT_FLOAT_EQ(GetMusVol(), 0);
        audio()->clear();
        Press(StartLayer::kMoreGamesTag);
        EXPECT_EQ(CountCalls("playEffect"), 0) << "silent for the rest of this run";
        EXPECT_FALSE(sqliteDB::Share()->getBoolForKey("sound_on", false)) << "the button writes nothing";
    }
}

TEST_F(StartLayerTest, ExitAsksFirstAndOkQuitsWhileCancelStays) {
    // Cancel goes first, because OK ends the director and the title could not be opened again
    // after it.
    for (bool ok : {false, true}) {
        Open();
        Press(StartLayer::kExitTag);
        ASSERT_EQ(Dialogs(StartLayer::kExitDialogTag), 1);
        seconds(0.4f);
        Press(StartLayer::kExitTag); // the dialog takes every touch while it is up
        EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 1);
        ASSERT_NE(DialogButton(StartLayer::kExitDialogTag, ok ? AlertLayer::kOkTag : AlertLayer::kCancelTag), nullptr);
        Tap(Centre(DialogButton(StartLayer::kExitDialogTag, ok ? AlertLayer::kOkTag : AlertLayer::kCancelTag)));
        seconds(0.5f);
        // Still readable after OK has ended the director, because the held reference keeps the
        // scene and its title alive.
        EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 0);
        EXPECT_EQ(director->isEnded(), ok);
    }
}

TEST_F(StartLayerTest, MoreGamesShowsTheNoticeWithItsText) {
    Open();
    Press(StartLayer::kMoreGamesTag);
    ASSERT_EQ(Dialogs(StartLayer::kMoreGamesDialogTag), 1);
    eng::Node* dialog = title->getChildByTag(StartLayer::kMoreGamesDialogTag);
    eng::LabelTTF* text = nullptr;
    for (eng::Node* c : dialog->getChildren())
        if (auto* t = dynamic_cast<eng::LabelTTF*>(c)) text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), LocalizedString::Share()->GetString("msg_moregames"));
    EXPECT_EQ(text->getPosition(), eng::Vec2(320, 220));
    seconds(0.4f);
    // A notice has nothing to decline, so it has an OK button alone, unlike the exit dialog.
    EXPECT_EQ(DialogButton(StartLayer::kMoreGamesDialogTag, AlertLayer::kCancelTag), nullptr);
    Tap(Centre(DialogButton(StartLayer::kMoreGamesDialogTag, AlertLayer::kOkTag)));
    seconds(0.5f);
    EXPECT_EQ(Dialogs(StartLayer::kMoreGamesDialogTag), 0);
    // Its OK carries the same tag as the exit dialog's, but must only close the notice.
    EXPECT_FALSE(director->isEnded());
}

// Over the title's own dialogs the back key opens the exit dialog unless that one is up already; over the
// desktop's local board it does nothing (the board is a dialog that is up).
TEST_F(StartLayerTest, BackKeyOverADialogOpensTheExitDialogOnceAndNothingOverTheBoard) {
    DesktopCalls desktop(&LocalBoard::Show);
    ObjCalls::SetHost(&desktop);
    struct Case {
        const char* name;
        int button;                        // opens what is up
        int exitDialogs, moreGamesDialogs; // after two presses of back
    };
    for (const Case& c :
         {Case{"exit dialog", StartLayer::kExitTag, 1, 0}, Case{"more-games notice", StartLayer::kMoreGamesTag, 1, 1},
          Case{"local board", StartLayer::kRankingTag, 0, 0}}) {
        SCOPED_TRACE(c.name);
        Restart(1136);
        ObjCalls::SetHost(&desktop);
        Open();
        Press(c.button);
        seconds(0.4f);
        // Drops the click of the button pressed above, so any effect counted below would come from
        // the back key.
        audio()->clear();
        // Pressed twice: the first press may open the exit dialog, the second must not add
        // another.
        director->getKeypadDispatcher()->dispatchBack();
        director->getKeypadDispatcher()->dispatchBack();
        EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), c.exitDialogs);
        EXPECT_EQ(Dialogs(StartLayer::kMoreGamesDialogTag), c.moreGamesDialogs);
        EXPECT_EQ(CountCalls("playEffect"), 0) << "back opens the exit dialog without a click";
        EXPECT_FALSE(director->isEnded());
        if (c.button != StartLayer::kRankingTag) continue;
        // Closed with its OK, the board no longer holds the key back.
        auto* board = scene->getChildByTag(LocalBoard::kTag);
        ASSERT_NE(board, nullptr);
        // The board hangs on the scene and not on the title, so DialogButton, which searches the
        // title, cannot reach it.
        Tap(Centre(board->getChildByTag(AlertLayer::kMenuTag)->getChildByTag(AlertLayer::kOkTag)));
        seconds(0.4f);
        director->getKeypadDispatcher()->dispatchBack();
        EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 1);
    }
}

TEST_F(StartLayerTest, BackKeyOpensOneExitDialogClosesTheListAndWaitsDuringALevel) {
    Open();
    director->getKeypadDispatcher()->dispatchBack();
    director->getKeypadDispatcher()->dispatchBack(); // the exit dialog is up: nothing
    EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 1);
    director->getKeypadDispatcher()->dispatchMenu();
    // Five children belong to the title itself and the sixth is the exit dialog, so an unchanged
    // count means the menu key added nothing.
    EXPECT_EQ(title->getChildrenCount(), 6u) << "menu key: nothing";

    // The list open: back closes it; pressed again while it slides out, back asks to exit.
    Restart(1136);
    // With levels completed, play opens the list instead of starting a game.
    Complete(2);
    Open();
    Press(StartLayer::kPlayTag);
    seconds(0.4f);
    ASSERT_NE(title->getChildByTag(StartLayer::kLevelMenuTag), nullptr);
    director->getKeypadDispatcher()->dispatchBack();
    // The list can no longer be found by its tag as soon as back is pressed, although it is still
    // sliding out. That is why the next press counts as one on the bare title and asks to exit.
    EXPECT_EQ(title->getChildByTag(StartLayer::kLevelMenuTag), nullptr);
    EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 0);
    director->getKeypadDispatcher()->dispatchBack();
    EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 1);
    seconds(0.4f);
    EXPECT_EQ(title->getChildrenCount(), 6u) << "backdrop, menu and dialog: the list is gone after its slide";
    // The main menu is enabled again although the exit dialog is up: the dialog keeps touches away
    // by taking them itself, not by disabling the menu.
    EXPECT_TRUE(MainMenu()->isEnabled());
    EXPECT_EQ(MainMenu()->getPosition(), eng::Vec2(0, 0));

    // A level being played: back does nothing on the title.
    Restart(1136);
    Open();
    Press(StartLayer::kPlayTag);
    ASSERT_NE(scene->getChildByTag(StartLayer::kGameTag), nullptr);
    // Comparing the whole child count catches anything the back key might add, not just an exit
    // dialog.
    const unsigned children = title->getChildrenCount();
    director->getKeypadDispatcher()->dispatchBack();
    EXPECT_EQ(title->getChildrenCount(), children);
    EXPECT_EQ(Dialogs(StartLayer::kExitDialogTag), 0);
}

// Without game services the ranking button shows the local board: every completed level with its best score,
// the total, under the player's name; OK closes it, and a second press while it is up opens no second one.
TEST_F(StartLayerTest, RankingShowsTheLocalBoardOfCompletedLevels) {
    DesktopCalls desktop(&LocalBoard::Show);
    ObjCalls::SetHost(&desktop);
    PlayerInfo::share()->records[0] = {true, 1200, 0};
    PlayerInfo::share()->records[1] = {true, 0, 0}; // completed with no score: still listed
    PlayerInfo::share()->records[4] = {true, 3400, 0};
    PlayerInfo::share()->records[5] = {false, 900, 0}; // a score but not completed: not listed, still counted
    Open();
    Press(StartLayer::kRankingTag);
    auto* board = dynamic_cast<LocalBoard*>(scene->getChildByTag(LocalBoard::kTag));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_alertType, ALERT_OK);
    // 1200 + 0 + 3400 from the listed levels, plus the 900 of the level that is not completed.
    EXPECT_EQ(board->m_text, "Total 5500");
    eng::Node* content = board->getChildByTag(AlertLayer::kMenuTag);
    auto* heading = dynamic_cast<eng::LabelTTF*>(content->getChildByTag(LocalBoard::kHeadingTag));
    ASSERT_NE(heading, nullptr);
    // The name depends on the machine running the test, so the expected heading is built from the
    // same call, with "Player" standing in for null.
    const char* name = ObjCalls::GetPlayerName();
    EXPECT_EQ(heading->getString(), "Best scores of " + std::string(name ? name : "Player"));
    std::vector<std::string> rows;
    for (eng::Node* n : content->getChildByTag(LocalBoard::kRowsTag)->getChildren())
        rows.push_back(static_cast<eng::LabelTTF*>(n)->getString());
    // Each level gives two labels, its number and its score. Numbers count from 1, so record 4 is
    // listed as level 5.
    EXPECT_EQ(rows, (std::vector<std::string>{"1", "1200", "2", "0", "5", "3400"}));

    Press(StartLayer::kRankingTag); // under the dialog: the touch never reaches the button
    int boards = 0;
    for (eng::Node* c : scene->getChildren()) boards += dynamic_cast<LocalBoard*>(c) != nullptr;
    EXPECT_EQ(boards, 1);
    // Called directly, past the touch blocking, to show that Show itself refuses a second board.
    LocalBoard::Show();
    EXPECT_EQ(scene->getChildrenCount(), 2u) << "title layer and one board";

    // The content and its buttons belong to the board, so neither may be used once the tap below
    // has closed it.
    eng::Node* ok = content->getChildByTag(AlertLayer::kOkTag);
    ASSERT_NE(ok, nullptr);
    Tap(Centre(ok));
    seconds(0.4f);
    EXPECT_EQ(scene->getChildByTag(LocalBoard::kTag), nullptr);
    EXPECT_TRUE(MainMenu()->isEnabled());

    // Nothing completed yet: the board says how it fills.
    for (auto& record : PlayerInfo::share()->records) record = {};
    Press(StartLayer::kRankingTag);
    board = dynamic_cast<LocalBoard*>(scene->getChildByTag(LocalBoard::kTag));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_text, "Total 0");
    eng::Node* rowsHolder = board->getChildByTag(AlertLayer::kMenuTag)->getChildByTag(LocalBoard::kRowsTag);
    // One label, the hint, takes the place of the pairs of number and score.
    ASSERT_EQ(rowsHolder->getChildrenCount(), 1u);
    EXPECT_EQ(static_cast<eng::LabelTTF*>(rowsHolder->getChildren()[0])->getString(),
              "Win a level and its best score shows here.");
    // The host is a local of this test, so it is unhooked before it goes out of scope.
    ObjCalls::SetHost(nullptr);
}

// The board's heading names a person: the name it is given, else "Player", in both languages.
TEST_F(StartLayerTest, TheLocalBoardNamesThePlayer) {
    const struct {
        const char* language;
        const char* name;
        const char* heading;
    } cases[] = {
        {"en_US", "Jane Doe", "Best scores of Jane Doe"},
        {"en_US", "", "Best scores of Player"},
        {"zh_TW", "", "\xe7\x8e\xa9\xe5\xae\xb6 \xe7\x9a\x84\xe6\x9c\x80\xe9\xab\x98\xe5\x88\x86"}, // 玩家 的最高分
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.name + "'");
        // The steps of Restart, written out because the language must be given to the boot.
        held.reset();
        ReleaseGameWorld();
        Boot(640, 1136, c.language);
        // The board is checked without a scene, so this reference is what keeps it alive. It goes
        // at the end of each round, before the next one releases the world.
        eng::RefPtr<LocalBoard> board(LocalBoard::create(c.name));
        ASSERT_NE(board.get(), nullptr);
        auto* heading = dynamic_cast<eng::LabelTTF*>(
            board->getChildByTag(AlertLayer::kMenuTag)->getChildByTag(LocalBoard::kHeadingTag));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->getString(), c.heading);
    }
}

} // namespace
