// The HUD over a real game layer and board: the rules card that freezes the first frame, the countdown, the
// read-outs, pause and the automatic pause, the result screen and its ways out.
#include "tests/hud/HudKit.h"

#include "screens/GameScene.h"
#include "screens/TitleSceneHook.h"
#include "screens/UILayer.h"

#include "engine/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Start puts up a fresh pair, and Play brings it to the point where the board runs. The lookups go
// through `scene` at each call, so they also find the pair that a replay or a next level puts into
// the same scene; pointers taken before that belong to the old pair.
class UILayerTest : public HudWorldTest {
protected:
    void SetUp() override {
        HudWorldTest::SetUp();
        // With levels 1 to 50 in the table, a test can start any of them, and level 50 is the
        // last.
        AddLevel(MakeLevel(50, 0, 0)); // and every level below it
    }

    // The pair the level list adds, run until the HUD's first frame has passed.
    void Start(int level) {
        // Levels count from 1 here and curLevel from 0. It must be set before create, since the
        // game layer builds the board for the current level.
        PlayerInfo::share()->curLevel = level - 1;
        scene = eng::Scene::create();
        scene->addChild(GameScene::create(), 0, GameScene::kTag);
        scene->addChild(UILayer::create(), 0, GameScene::kHudTag);
        // A test that starts several levels replaces the running scene from the second one on.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        frames(2);
    }
    GameScene* Game() const { return dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)); }
    UILayer* Hud() const { return dynamic_cast<UILayer*>(scene->getChildByTag(GameScene::kHudTag)); }
    BubbleManager* Board() const { return Game()->m_manager; }
    eng::Node* Overlay(int tag) const { return Hud()->getChildByTag(tag); }
    eng::Menu* MainMenu() const { return dynamic_cast<eng::Menu*>(Overlay(UILayer::kMainMenuTag)); }
    // Frozen and Running are not opposites. A board that still updates but takes no touches is
    // neither, so a half-finished freeze or release fails both checks.
    bool Frozen() const {
        return !Game()->isUpdateScheduled() && !director->getTouchDispatcher()->isRegistered(Game());
    }
    bool Running() const { return Game()->isUpdateScheduled() && director->getTouchDispatcher()->isRegistered(Game()); }
    // The button of an overlay at a point of the design area.
    eng::MenuItem* ButtonAt(int overlay, float x, float y) const {
        // Looks at the direct children of the overlay and allows half a point of difference. The
        // result is null if the overlay or the button is missing, and Tap reports a null node as a
        // failure.
        eng::Node* menu = Overlay(overlay);
        if (!menu) return nullptr;
        for (eng::Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<eng::MenuItemLabel*>(child);
            if (item && std::fabs(item->getPosition().x - x) < 0.5f && std::fabs(item->getPosition().y - y) < 0.5f)
                return item;
        }
        return nullptr;
    }
    static std::string TextOf(eng::Node* node) {
        auto* label = dynamic_cast<eng::LabelBMFont*>(node);
        return label ? label->getString() : "<none>";
    }
    // Searches the node itself and then everything under it, and needs the whole text to match:
    // "Stage 1" does not match a label reading "Stage 10".
    static bool HasText(eng::Node* root, const std::string& text) {
        if (TextOf(root) == text) return true;
        for (eng::Node* child : root->getChildren())
            if (HasText(child, text)) return true;
        return false;
    }
    // Rules → play → countdown over → the HUD menu is up and the board runs.
    void Play() {
        // The button is looked up by its place, so the tap needs the rules card to be up. The 170
        // frames then outlast the countdown.
        const eng::Size win = director->getWinSize();
        Tap(ButtonAt(UILayer::kRulesMenuTag, win.width / 2, win.height / 4));
        frames(170);
    }
    // Counts all children with the tag, because getChildByTag gives a single node and would hide a
    // second card or countdown.
    int CountChildren(int tag) const {
        int n = 0;
        for (eng::Node* child : Hud()->getChildren()) n += child->getTag() == tag;
        return n;
    }
    // Posted through the notification centre instead of calling the HUD, so the HUD's registration
    // for it is tested too.
    void Background() { eng::NotificationCenter::getInstance()->postNotification("APP_ENTER_BACKGROUND"); }

    eng::Scene* scene = nullptr;
};

// Follows one level from its first frame to play. The board must be frozen at each step before the
// end of the countdown, and nothing of the earlier overlays may be left after it.
TEST_F(UILayerTest, FirstFrameShowsTheRulesOverAFrozenBoardAndPlayReleasesItAfterTheCountdown) {
    Start(1);
    EXPECT_EQ(Game()->getUserData(), reinterpret_cast<void*>(intptr_t(999)));
    ASSERT_NE(Overlay(UILayer::kRulesMenuTag), nullptr);
    EXPECT_TRUE(HasText(Overlay(UILayer::kRulesMenuTag), "Stage 1"));
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(MainMenu(), nullptr);
    Hud()->UpdateScore(0); // nothing to refresh before the HUD menu exists
    EXPECT_EQ(MainMenu(), nullptr);
    // Five more frames give a card that was opened on every frame the chance to pile up.
    frames(5);
    EXPECT_EQ(CountChildren(UILayer::kRulesMenuTag), 1) << "the rules open once per level";

    eng::MenuItem* play = ButtonAt(UILayer::kRulesMenuTag, 320, 284);
    Tap(play);
    // The card is still in the tree while it fades, so the second tap lands on the same button and
    // must not start another countdown.
    Tap(play); // while the card fades: one countdown only
    // The fading card is no longer found under its tag, though it has not left the tree yet.
    EXPECT_EQ(Overlay(UILayer::kRulesMenuTag), nullptr);
    EXPECT_EQ(CountChildren(UILayer::kCountdownTag), 1);
    EXPECT_EQ(Overlay(UILayer::kCountdownTag)->getZOrder(), UILayer::kCountdownZ);
    EXPECT_TRUE(Frozen());
    // With the 20 frames below this makes 170. The countdown must still hold the board after 150
    // and be over at the end.
    frames(150);
    EXPECT_TRUE(Frozen()) << "the countdown is still on";
    frames(20);
    EXPECT_EQ(Overlay(UILayer::kCountdownTag), nullptr);
    ASSERT_NE(MainMenu(), nullptr);
    EXPECT_TRUE(Running());
    // The count also catches a faded card that stayed behind without its tag, which the lookups by
    // tag would miss.
    EXPECT_EQ(Hud()->getChildrenCount(), 1u) << "rules card and countdown are gone";
    // No test code has refreshed the HUD since the menu came up, so the read-outs can only be
    // there because the running game did it.
    ASSERT_NE(MainMenu()->getChildByTag(UILayer::kReadoutHolderTag), nullptr) << "the game layer refreshes the HUD";
}

// The pause button keeps 60 points below the top, but the top stops at 1350 on a tall window: y is
// 1076 for a height of 1136 and 1290 for 1422.22.
TEST_F(UILayerTest, StageLabelPauseButtonAndTopFollowTheWindowHeight) {
    struct Case {
        float height;
        int top;
    };
    for (const Case& c : {Case{1136, 1136}, Case{1422.22f, 1350}}) {
        eng::View::getInstance()->setDesignResolutionSize(640, c.height, eng::ResolutionPolicy::ShowAll);
        Start(3);
        // Builds the HUD menu at once, without playing through the rules card and the countdown.
        Hud()->LoadMainMenu();
        eng::Node* pause = MainMenu()->getChildByTag(UILayer::kPauseButtonTag);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->getPosition(), eng::Vec2(580, c.top - 60));
        EXPECT_TRUE(HasText(MainMenu(), "Stage 3"));
    }
}

// The window shapes of the supported screens, in design points: 640 x 1136, 768 x 1024 and 1280 x 720
// (both 768 x 1136), 1080 x 2400 (640 x 1422.22).
struct Shape {
    float w, h;
};
const Shape kShapes[] = {{640, 1136}, {768, 1136}, {640, 1422.22f}};

// A node's box in world space.
eng::Rect WorldBox(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0)),
                    b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Used in failure messages only; the coordinates are cut to whole points.
std::string Describe(const eng::Rect& r) {
    return "(" + std::to_string(int(r.getMinX())) + ", " + std::to_string(int(r.getMinY())) + ") - (" +
        std::to_string(int(r.getMaxX())) + ", " + std::to_string(int(r.getMaxY())) + ")";
}

// Lays out the widest read-outs in both languages on each window shape, then checks each part
// against the screen, the dark band, the other parts and the gauge.
TEST_F(UILayerTest, ReadOutsStayOnTheBandClearOfTheGaugeAndOfEachOther) {
    for (const char* language : {"en", "zh_TW"}) {
        // The texts are reloaded in the new language before the layers are built, as the labels
        // take their text when they are made.
        LocalizedString::Destroy();
        eng::Application::setLanguageCode(language);
        eng::FileUtils::getInstance()->addSearchPath(std::string(language) == "en" ? "Data/EN" : "Data/TC");
        LocalizedString::Create();
        for (const Shape& shape : kShapes) {
            for (int type : {3, 4}) {
                SCOPED_TRACE(std::string(language) + " " + std::to_string(int(shape.w)) + "x" +
                             std::to_string(int(shape.h)) + " type " + std::to_string(type));
                // Set before Start, so that the pair is laid out for this shape from the
                // beginning.
                eng::View::getInstance()->setDesignResolutionSize(shape.w, shape.h, eng::ResolutionPolicy::ShowAll);
                Start(50);
                BubbleManager* b = Board();
                b->m_checkType = GoalTypeOf(type); // the widest read-outs: goal and time
                b->m_score = 9999999;
                b->m_collect = b->m_collected = 73;
                b->m_deadSec = 180;
                // For the star type these twelve birds are also the goal, which makes its label
                // read out of 12, two digits on either side once some are taken.
                for (int i = 0; i < 12; ++i) b->createBubble(i % 3);
                Hud()->LoadMainMenu();
                Hud()->UpdateScore(0);

                std::vector<std::pair<std::string, eng::Rect>> parts; // what the player reads or taps
                eng::Node* gaugeFrame = nullptr;
                eng::Node* band = nullptr;
                // The holder's children are told apart by kind: the stretched picture is the band,
                // and of the rest the one without the fill's tag is the frame.
                for (eng::Node* c : MainMenu()->getChildByTag(UILayer::kGaugeHolderTag)->getChildren()) {
                    if (dynamic_cast<eng::Scale9Sprite*>(c)) band = c;
                    else if (c->getTag() != UILayer::kGaugeFillTag) gaugeFrame = c;
                }
                ASSERT_NE(band, nullptr);
                ASSERT_NE(gaugeFrame, nullptr);
                // The stage label has no tag of its own. It is found as the first child of the one
                // untagged entry that has children.
                for (eng::Node* c : MainMenu()->getChildren()) {
                    if (c->getTag() == UILayer::kPauseButtonTag) parts.push_back({"pause", WorldBox(c)});
                    else if (c->getTag() == -1 && !c->getChildren().empty())
                        parts.push_back({"stage " + TextOf(c->getChildren()[0]), WorldBox(c->getChildren()[0])});
                }
                eng::Node* readout = MainMenu()->getChildByTag(UILayer::kReadoutHolderTag);
                for (eng::Node* c : readout->getChildren())
                    parts.push_back({dynamic_cast<eng::LabelBMFont*>(c) ? TextOf(c) : "mark", WorldBox(c)});
                // The exact count keeps the checks below from passing just because a part was
                // missing.
                ASSERT_EQ(parts.size(), 7u) << "stage, pause, score, two marks, goal and time";

                const eng::Rect bandBox = WorldBox(band);
                EXPECT_FLOAT_EQ(bandBox.getMaxY(), shape.h);
                // The gauge hangs from the top edge; its lower half is drawn.
                const eng::Rect gauge = WorldBox(gaugeFrame);
                for (size_t i = 0; i < parts.size(); ++i) {
                    const std::string& name = parts[i].first;
                    const eng::Rect& box = parts[i].second;
                    EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= shape.w && box.getMaxY() <= shape.h)
                        << name << " leaves the screen: " << Describe(box);
                    // The lowest 40 points of the band do not count as dark enough to read on.
                    EXPECT_GE(box.getMinY(), bandBox.getMinY() + 40)
                        << name << " is off the dark band " << Describe(bandBox) << ": " << Describe(box);
                    // Starting at i + 1 compares each pair once and no part with itself.
                    for (size_t k = i + 1; k < parts.size(); ++k)
                        EXPECT_FALSE(box.intersectsRect(parts[k].second))
                            << name << " " << Describe(box) << " meets " << parts[k].first << " "
                            << Describe(parts[k].second);
                }
                // Marks and values sit under the gauge (the score's title line stops short of it).
                for (eng::Node* c : readout->getChildren())
                    if (c->getTag() != UILayer::kScoreLabelTag) {
                        // The score label is left out here, as its first line runs beside the
                        // gauge and not below it; the overlap with the other parts was checked
                        // above.
                        EXPECT_FALSE(WorldBox(c).intersectsRect(gauge))
                            << TextOf(c) << " sits on the gauge: " << Describe(WorldBox(c));
                    }
            }
        }
    }
}

// Sets the board's counters by hand and reads the labels twice: after the first refresh, which
// makes them, and after a second one, which may change their texts but must not add nodes.
TEST_F(UILayerTest, ReadOutsByGoalType) {
    struct Case {
        int type;
        // The clock shows the time left, and a second that has begun still counts: 5.7 s into 90
        // leaves 84.3 s, shown as 01:25.
        float deadSec, timer;
        int collect, collected, stars;
        const char* goal; // null: no goal label
        const char* time; // null: no time label
    };
    const Case cases[] = {
        {1, 0, 0, 30, 4, 0, "4/30", nullptr},    {3, 90, 5.7f, 30, 4, 0, "4/30", "01:25"},
        {2, 0, 0, 0, 0, 12, "0/12", nullptr},    {4, 120, 0, 0, 0, 3, "0/3", "02:00"},
        {3, 10, 12.5f, 5, 0, 0, "0/5", "00:00"}, // past the limit the clock stops at zero
        {1, 0, 0, 6, 8, 0, "6/6", nullptr},      // a last burst freeing more than was left
        {0, 0, 0, 0, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(1);
        BubbleManager* b = Board();
        b->m_checkType = GoalTypeOf(c.type);
        b->m_deadSec = c.deadSec;
        b->m_timer = c.timer;
        b->m_collect = c.collect;
        b->m_collected = c.collected;
        b->m_score = 1234;
        // For the star types these birds are the goal, and the label takes their number as the
        // total.
        for (int i = 0; i < c.stars; ++i) b->createBubble(i % 3);
        Hud()->LoadMainMenu();
        Hud()->UpdateScore(0);
        eng::Node* readout = MainMenu()->getChildByTag(UILayer::kReadoutHolderTag);
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kScoreLabelTag)), "Score:\n1234");
        EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kGoalLabelTag)), c.goal ? c.goal : "<none>");
        EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kTimeLabelTag)), c.time ? c.time : "<none>");
        EXPECT_EQ(MainMenu()->getChildByTag(UILayer::kBossHolderTag), nullptr);

        // Later refreshes change only the texts.
        b->m_score = 1300;
        b->m_collected += 2;
        // The list is shortened by hand: 10 of 12 star birds left read as "2/12". Without the
        // check on c.stars, 0 - 2 would turn into a huge size.
        if (c.stars) b->m_starBubbles.resize(c.stars - 2); // two star birds taken (still owned by the board)
        b->m_timer += 10;
        // Taken after the first refresh; the second must reuse the labels it finds.
        const unsigned children = readout->getChildrenCount();
        Hud()->UpdateScore(0);
        EXPECT_EQ(readout->getChildrenCount(), children);
        EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kScoreLabelTag)), "Score:\n1300");
        // The expected text is held at the goal, as the label is: 4 + 2 of 30 gives "6/30", while
        // 8 + 2 of 6 still gives "6/6".
        if (c.type == 1 || c.type == 3) {
            EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kGoalLabelTag)),
                      std::to_string(std::min(c.collected + 2, c.collect)) + "/" + std::to_string(c.collect));
        }
        if (c.type == 2 || c.type == 4) {
            EXPECT_EQ(TextOf(readout->getChildByTag(UILayer::kGoalLabelTag)), "2/" + std::to_string(c.stars));
        }
    }
}

// Rebuilds the card on one running pair for each goal type. A timed level gives up the linking
// rule for its limit, so no card has more than two lines.
TEST_F(UILayerTest, RulesCardGoalLinesByGoalType) {
    struct Case {
        int type;
        float deadSec;
        int stars;
        const char* first;  // null: no goal lines
        const char* second; // null: no second line
    };
    const Case cases[] = {
        {1, 0, 0, "Free 30 birds", "Link 3 or more of one colour"},
        {2, 0, 12, "Burst 12 star birds", "Link 3 or more of one colour"},
        {3, 120, 0, "Free 30 birds", "Time limit 2:00"},
        {4, 75, 4, "Burst 4 star birds", "Time limit 1:15"},
        {7, 0, 0, "Defeat the boss!", nullptr},
        {0, 0, 0, nullptr, nullptr},
    };
    Start(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BubbleManager* b = Board();
        b->m_checkType = GoalTypeOf(c.type);
        b->m_collect = 30;
        b->m_deadSec = c.deadSec;
        // The star birds of the case before would otherwise be counted into this case's goal line.
        b->m_starBubbles.clear(); // the birds stay owned by the board
        for (int i = 0; i < c.stars; ++i) b->createBubble(0);
        // The old card is removed first, so that the lookup below can only find the one ShowRule
        // makes now.
        Hud()->removeChildByTag(UILayer::kRulesMenuTag, true);
        Hud()->ShowRule();
        eng::Node* rules = Overlay(UILayer::kRulesMenuTag);
        ASSERT_NE(rules, nullptr);
        std::vector<std::string> lines;
        // Just the labels directly on the card are goal lines. "Get ready!" lies deeper, so it is
        // not among them and is looked for separately.
        for (eng::Node* child : rules->getChildren())
            if (dynamic_cast<eng::LabelBMFont*>(child)) lines.push_back(TextOf(child));
        std::vector<std::string> expect;
        if (c.first) expect.push_back(c.first);
        if (c.second) expect.push_back(c.second);
        // Comparing the whole lists also fails on an extra line or a wrong order.
        EXPECT_EQ(lines, expect);
        EXPECT_TRUE(HasText(rules, "Get ready!"));
    }
}

TEST_F(UILayerTest, GaugeAnimatesOnlyWhenTheBirdCountChanges) {
    Start(1);
    // A limit of 55 with 11 birds makes a share of exactly 0.2.
    Board()->m_overflow = 55;
    for (int i = 0; i < 11; ++i) Board()->createBubble(0);
    Hud()->LoadMainMenu();
    eng::Node* fill = MainMenu()->getChildByTag(UILayer::kGaugeHolderTag)->getChildByTag(UILayer::kGaugeFillTag);
    ASSERT_NE(fill, nullptr);
    // The fill starts empty and has its width only after the first refresh has started the
    // animation.
    EXPECT_EQ(fill->getScaleX(), 0);
    Hud()->UpdateScore(0);
    frames(9);
    // If this call started the 0.3 s animation again, the 10 frames left, about 0.17 s, would not
    // bring the fill to 0.2.
    Hud()->UpdateScore(0); // same count: the running animation goes on
    frames(10);            // 19 frames > 0.3 s in all
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0.2f);
    EXPECT_EQ(Hud()->m_birdCount, 11);
}

// The fill is the share of the level's limit, held at 1, and its colour goes from green through
// amber to red as that share grows.
TEST_F(UILayerTest, GaugeEndsAtTheLevelsLimitAndTurnsRedNearIt) {
    const eng::Color3B green = UILayer::GaugeColour(0), amber = UILayer::GaugeColour(UILayer::kGaugeWarning),
                       red = UILayer::GaugeColour(1);
    // The three colours must differ, or the colour checks below would prove nothing.
    EXPECT_NE(green, amber);
    EXPECT_NE(amber, red);
    struct Case {
        int limit, birds;
        float fill;
        eng::Color3B colour;
    };
    // The shipped levels are lost past 50 to 58 birds; a level without a limit keeps the old scale.
    const Case cases[] = {{50, 30, 0.6f, green}, {50, 36, 0.72f, amber}, {50, 43, 0.86f, red}, {50, 50, 1.0f, red},
                          {50, 51, 1.0f, red},   {58, 29, 0.5f, green},  {0, 55, 0.5f, green}};
    // Of 50 birds allowed, 36 are 0.72 and amber, 43 are 0.86 and red, and 51 still fill the gauge
    // to 1. Without a limit 55 birds fill half, so the scale then runs to 110.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.birds) + " of " + std::to_string(c.limit));
        Start(1);
        // Set before the HUD menu is built, which needs the limit to mark the end of the gauge.
        Board()->m_overflow = c.limit;
        for (int i = 0; i < c.birds; ++i) Board()->createBubble(0);
        Hud()->LoadMainMenu();
        Hud()->UpdateScore(0);
        // 20 frames are a third of a second, enough for the 0.3 s animation to reach its end.
        frames(20);
        eng::Node* fill = MainMenu()->getChildByTag(UILayer::kGaugeHolderTag)->getChildByTag(UILayer::kGaugeFillTag);
        EXPECT_FLOAT_EQ(fill->getScaleX(), c.fill);
        EXPECT_EQ(fill->getColor(), c.colour);
    }
}

TEST_F(UILayerTest, BossBarStartsFullShrinksAndEmptiesWithoutGoalOrTimeLabels) {
    Start(1);
    BubbleManager* b = Board();
    // Type and hit points are set before the first refresh, because the HUD takes the first value
    // it sees, 100 here, as the full bar.
    b->m_checkType = GoalType::Boss1;
    b->m_bossHp = 100;
    Hud()->LoadMainMenu();
    Hud()->UpdateScore(0);
    eng::Node* bar = MainMenu()->getChildByTag(UILayer::kBossHolderTag);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPosition(), eng::Vec2(320, 60));
    eng::Node* fill = bar->getChildByTag(UILayer::kBossFillTag);
    ASSERT_NE(fill, nullptr);
    // Unlike the gauge, the bar does not grow from nothing: it is full before a frame has run.
    EXPECT_EQ(fill->getScaleX(), 1);
    EXPECT_EQ(Hud()->m_bossHpMax, 100);
    eng::Node* readout = MainMenu()->getChildByTag(UILayer::kReadoutHolderTag);
    EXPECT_EQ(readout->getChildByTag(UILayer::kGoalLabelTag), nullptr);
    EXPECT_EQ(readout->getChildByTag(UILayer::kTimeLabelTag), nullptr);

    // 40 of 100 gives 0.4. The -5 of a last hit must end at 0, since a negative scale would draw
    // the bar mirrored.
    for (auto step : {std::pair<int, float>{40, 0.4f}, {-5, 0.0f}}) {
        b->m_bossHp = step.first;
        Hud()->UpdateScore(0);
        frames(20);
        EXPECT_FLOAT_EQ(fill->getScaleX(), step.second);
    }
    // The value the HUD keeps is held at 0 as well, not just the width drawn from it.
    EXPECT_EQ(Hud()->m_bossHpShown, 0);
}

TEST_F(UILayerTest, PauseAndResumeFreezeAndReleaseTheBoard) {
    Start(1);
    Play();
    Tap(MainMenu()->getChildByTag(UILayer::kPauseButtonTag));
    ASSERT_NE(Overlay(UILayer::kPauseMenuTag), nullptr);
    EXPECT_TRUE(Frozen());
    // The HUD menu is switched off while the pause menu is up, so its pause button cannot open a
    // second one.
    EXPECT_FALSE(MainMenu()->isEnabled());
    // Gives the pause menu time to come in before its button is tapped.
    frames(20);
    Tap(ButtonAt(UILayer::kPauseMenuTag, 320, 224));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(MainMenu()->isEnabled());
    // The menu loses its tag as soon as play resumes but needs some frames to fade. The child
    // count after 20 more shows that it has left.
    EXPECT_EQ(Overlay(UILayer::kPauseMenuTag), nullptr);
    frames(20);
    EXPECT_EQ(Hud()->getChildrenCount(), 1u);
}

// Sends the same notification in each phase of a level: rules, countdown, play, pause and result.
// It may open a pause menu in play alone, and just one.
TEST_F(UILayerTest, GoingToTheBackgroundPausesOnlyWhilePlaying) {
    Start(1);
    Background(); // rules
    EXPECT_EQ(Overlay(UILayer::kPauseMenuTag), nullptr);
    Tap(ButtonAt(UILayer::kRulesMenuTag, 320, 284));
    // 30 frames into the countdown, which is still far from its end.
    frames(30);
    Background(); // countdown
    EXPECT_EQ(Overlay(UILayer::kPauseMenuTag), nullptr);
    frames(150);
    ASSERT_NE(MainMenu(), nullptr);
    Background(); // playing
    ASSERT_NE(Overlay(UILayer::kPauseMenuTag), nullptr);
    EXPECT_TRUE(Frozen());
    Background(); // paused
    // A second notification while paused must not put another menu over the first.
    EXPECT_EQ(CountChildren(UILayer::kPauseMenuTag), 1);
    frames(20);
    Tap(ButtonAt(UILayer::kPauseMenuTag, 320, 224));
    EXPECT_TRUE(Running());
    // Ends the level by hand; 65 frames are enough for the result screen to come up.
    Board()->m_result = LevelResult::Lost;
    frames(65);
    ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
    Background(); // result
    EXPECT_EQ(Overlay(UILayer::kPauseMenuTag), nullptr);
}

TEST_F(UILayerTest, TheBackKeyDoesNothingDuringALevel) {
    Start(1);
    Play();
    // The child count would also show an overlay that the back key opened under a tag this test
    // does not know.
    const unsigned children = Hud()->getChildrenCount();
    director->getKeypadDispatcher()->dispatchBack();
    frames(2);
    EXPECT_EQ(Hud()->getChildrenCount(), children);
    EXPECT_EQ(Overlay(UILayer::kPauseMenuTag), nullptr);
    EXPECT_TRUE(Running());
    EXPECT_EQ(director->getRunningScene(), scene);
}

// The first drop waits with the game: however long the rules card and the countdown stay up, the level's
// first birds leave the spawn point one after another once play begins, not as one clump. Pausing holds the
// drop queue the same way.
TEST_F(UILayerTest, TheFirstBirdsLeaveOneAfterAnotherWhenPlayBegins) {
    Level_Data d = MakeLevel(1, 2, 1); // the first shipped level's drop: 30 birds of 3 colours
    d.bubble_base = 30;
    // A goal of 1000 is out of reach for 30 birds, so the level cannot be won while the test is
    // counting.
    d.collect = 1000;
    AddLevel(d);
    Start(1);
    // A bird that waits for its turn is already on the board's list but its body is not dynamic
    // yet, so counting dynamic bodies counts the birds that have left.
    auto dropped = [&] {
        int n = 0;
        for (Bubble* b : Board()->m_bubbles) n += b->getBody()->GetType() == b2_dynamicBody;
        return n;
    };
    // Waiting birds are left out, because they all sit at the spawn point and would count as
    // crowded.
    auto crowded = [&] { // pairs of falling birds less than 1.5 m apart, their radius being 1.5 m
        std::vector<b2Vec2> falling;
        for (Bubble* b : Board()->m_bubbles)
            if (b->getBody()->GetType() == b2_dynamicBody) falling.push_back(b->getBody()->GetPosition());
        int n = 0;
        for (size_t a = 0; a < falling.size(); ++a)
            for (size_t b = a + 1; b < falling.size(); ++b) n += b2Distance(falling[a], falling[b]) < 1.5f;
        return n;
    };
    // All thirty exist from the start, so what the test follows is when they leave, not when they
    // are made.
    ASSERT_EQ(Board()->m_bubbles.size(), 30u);
    // The game layer runs one frame before the HUD's first frame brings the card up: the first bird, whose
    // drop has no delay, may be on its way.
    frames(120); // the player reads the rules
    EXPECT_LE(dropped(), 1) << "no further bird leaves while the rules card holds the game";
    Tap(ButtonAt(UILayer::kRulesMenuTag, 320, 284));
    int duringCountdown = 0;
    // The countdown's length is not assumed here. The loop looks at the board before each frame
    // and ends with the first one in which it runs.
    while (!Running()) {
        duringCountdown = std::max(duringCountdown, dropped());
        frame();
    }
    EXPECT_LE(duringCountdown, 1) << "nor during the countdown";
    EXPECT_LE(dropped(), 2);
    frame();
    EXPECT_LE(dropped(), 3) << "one or two a step once play begins";
    // The worst moment counts, so the pairs are looked at in every frame: birds that left together
    // would have drifted apart by the end.
    int worst = crowded();
    // 40 frames are 0.67 s, a little more than the 0.6 s the thirty need.
    for (int f = 0; f < 40; ++f) { // 0.02 s apart: all thirty leave in 0.6 s
        frame();
        worst = std::max(worst, crowded());
    }
    EXPECT_EQ(dropped(), 30);
    // In a stream only the last birds out overlap for a moment (about 10 pairs); thirty birds leaving together
    // overlap in about 180 of their 435 pairs.
    EXPECT_LT(worst, 20) << "the birds fall as a stream, not piled on each other";

    // Birds spawned just before a pause wait in their queue too.
    Board()->ShootBubble(10);
    // No frame runs between the shot and the pause, so none of the ten new birds can have left
    // yet.
    Tap(MainMenu()->getChildByTag(UILayer::kPauseButtonTag));
    // One second of pause is five times the 0.2 s in which ten birds would leave, so a queue that
    // ran on would show here.
    frames(60);
    EXPECT_EQ(dropped(), 30);
    Tap(ButtonAt(UILayer::kPauseMenuTag, 320, 224));
    frame();
    // Time spent paused must not count as waiting time: one frame after resuming, at most two
    // birds may be out, not all ten.
    EXPECT_LE(dropped(), 32);
    // A third of a second is enough for the rest of the ten at 0.02 s each.
    frames(20);
    EXPECT_EQ(dropped(), 40);
}

// The result screen of a level ended with `result` (1 won, 2 lost), after its buttons came alive.
class ResultTest : public UILayerTest {
protected:
    // Returns with the screen up but its buttons still disabled; a test that taps one runs 95 more
    // frames first. The result is set by hand, so the board need not be won or lost by play.
    void End(int level, int result) {
        Start(level);
        Play();
        Board()->m_result = LevelResult(result);
        frames(61);
        ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
    }
    // These three places hold for a 640 x 1136 window with three buttons. After a win on the last
    // level the two that remain are at x 220 and 420.
    eng::MenuItem* Replay() const { return ButtonAt(UILayer::kResultMenuTag, 170, 284); }
    eng::MenuItem* Middle() const { return ButtonAt(UILayer::kResultMenuTag, 320, 284); }
    eng::MenuItem* Back() const { return ButtonAt(UILayer::kResultMenuTag, 470, 284); }
};

// Counts frames from the end of the level: after 61 the screen is up with its bird hidden and its
// buttons off, after 123 the bird shows, and after 153 the buttons answer.
TEST_F(ResultTest, WinAndLoseShowTheirPicturesAndButtonsComeAliveAfterASecondAndAHalf) {
    for (int result : {1, 2}) {
        SCOPED_TRACE(result);
        End(4, result);
        eng::Node* backdrop = nullptr;
        // The backdrop has no known tag, so it is found as the child that holds the bird's
        // picture.
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            if (child->getChildByTag(UILayer::kBirdPictureTag)) backdrop = child;
        ASSERT_NE(backdrop, nullptr);
        eng::Node* bird = backdrop->getChildByTag(UILayer::kBirdPictureTag);
        EXPECT_FALSE(bird->isVisible());
        EXPECT_FALSE(director->getTouchDispatcher()->isRegistered(Game())) << "the ended board takes no touches";
        ASSERT_NE(Replay(), nullptr);
        EXPECT_EQ(Replay()->getTag(), UILayer::kReplayButtonTag);
        // The middle button depends on the result: the next level after a win, more games after a
        // loss.
        EXPECT_EQ(Middle()->getTag(), result == 2 ? UILayer::kMoreGamesButtonTag : UILayer::kNextButtonTag);
        EXPECT_EQ(Back()->getTag(), UILayer::kBackButtonTag);
        for (eng::MenuItem* b : {Replay(), Middle(), Back()}) EXPECT_FALSE(b->isEnabled());
        // A replay would put a new game layer into the scene, so the same pointer after the tap
        // means that it was ignored.
        GameScene* before = Game();
        Tap(Replay()); // too early: ignored
        EXPECT_EQ(Game(), before);
        frames(62);
        EXPECT_TRUE(bird->isVisible());
        EXPECT_FALSE(Replay()->isEnabled());
        frames(30);
        for (eng::MenuItem* b : {Replay(), Middle(), Back()}) EXPECT_TRUE(b->isEnabled());
        // The HUD's own menu stays off under the result screen, even after the screen's buttons
        // come alive.
        EXPECT_FALSE(MainMenu()->isEnabled());
    }
}

TEST_F(ResultTest, ReplayKeepsTheLevelAndNextAddsOneBeforeTheNewBoardIsBuilt) {
    struct Case {
        bool next;
        int expectLevel;
    };
    for (const Case& c : {Case{false, 7}, Case{true, 8}}) {
        End(7, 1);
        // The buttons need about 92 frames after End before they react, so 95 are enough.
        frames(95);
        GameScene* oldGame = Game();
        UILayer* oldHud = Hud();
        Tap(c.next ? Middle() : Replay());
        // The new pair goes into the same scene, so the lookups find it right after the tap,
        // without another Start.
        ASSERT_NE(Game(), nullptr);
        EXPECT_NE(Game(), oldGame);
        EXPECT_NE(Hud(), oldHud);
        EXPECT_EQ(PlayerInfo::share()->curLevel, c.expectLevel - 1);
        // The report names the level the new game was built for. It would still be 7 if curLevel
        // were raised only after the layers were created.
        EXPECT_EQ(GameScene::LastReport().level, c.expectLevel);
        frames(2);
        ASSERT_NE(Overlay(UILayer::kRulesMenuTag), nullptr) << "the new pair opens with its rules";
        EXPECT_TRUE(HasText(Overlay(UILayer::kRulesMenuTag), "Stage " + std::to_string(c.expectLevel)));
        EXPECT_TRUE(Frozen());
    }
}

TEST_F(ResultTest, WinningTheLastLevelSaysAllIsDoneInsteadOfOfferingANextLevel) {
    // Level 49 goes through the same steps for comparison: it still has a next level and must not
    // show the closing line.
    for (int level : {49, 50}) {
        SCOPED_TRACE(level);
        End(level, 1);
        frames(95);
        const bool last = level == 50;
        eng::Node* backdrop = nullptr;
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            if (child->getChildByTag(UILayer::kBirdPictureTag)) backdrop = child;
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(TextOf(backdrop->getChildByTag(UILayer::kAllLevelsDoneTag)), last ? "All levels done!" : "<none>");
        // Every button the screen shows comes alive: on the last level replay and back, closer together.
        const float spread = last ? 100 : 150;
        // With no next level there is nothing for the middle place, and the other two move from
        // 150 to 100 points off the centre.
        EXPECT_EQ(Middle() != nullptr, !last);
        ASSERT_NE(ButtonAt(UILayer::kResultMenuTag, 320 - spread, 284), nullptr);
        ASSERT_NE(ButtonAt(UILayer::kResultMenuTag, 320 + spread, 284), nullptr);
        // Counts all buttons on the screen, so one at an unexpected place or one that stays
        // disabled is noticed too.
        unsigned buttons = 0;
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            if (auto* item = dynamic_cast<eng::MenuItemLabel*>(child)) {
                ++buttons;
                EXPECT_TRUE(item->isEnabled());
            }
        EXPECT_EQ(buttons, last ? 2u : 3u);
        EXPECT_TRUE(PlayerInfo::share()->records[level - 1].completed);
    }
}

// The best score is prepared in the level's record before Start. The win then updates it, and the
// screen shows the value after the update.
TEST_F(ResultTest, ScoreOnBothScreensAndOnAWinTheBestMarkedWhenBeaten) {
    struct Case {
        int result;
        int bestBefore;
        const char* best; // null: no best line
        bool mark;
    };
    const Case cases[] = {
        {1, 0, "Best : 1200", true},     // a first win sets the best
        {1, 900, "Best : 1200", true},   // beaten
        {1, 1200, "Best : 1200", false}, // equalled
        {1, 5000, "Best : 5000", false}, // not reached
        {2, 900, nullptr, false},        // lost: the score only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " after " + std::to_string(c.bestBefore));
        // Index 5 is level 6. A best of 0 stands for a level never completed, so the flag and the
        // score agree.
        PlayerInfo::share()->records[5] = LevelRecord{c.bestBefore > 0, c.bestBefore, 0};
        Start(6);
        Play();
        // The score is set together with the result, so no frame can pass between the two.
        Board()->m_score = 1200;
        Board()->m_result = LevelResult(c.result);
        frames(61);
        ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
        eng::Node* backdrop = nullptr;
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            if (child->getChildByTag(UILayer::kBirdPictureTag)) backdrop = child;
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(TextOf(backdrop->getChildByTag(UILayer::kResultScoreTag)), "Score : 1200");
        // The line shows the higher of the old best and the 1200 just scored; an equal score is
        // not a new best and gets no mark.
        EXPECT_EQ(TextOf(backdrop->getChildByTag(UILayer::kResultBestTag)), c.best ? c.best : "<none>");
        eng::Node* mark = backdrop->getChildByTag(UILayer::kNewBestTag);
        ASSERT_EQ(mark != nullptr, c.mark);
        if (mark) {
            EXPECT_EQ(TextOf(mark), "New best!");
            EXPECT_FALSE(mark->isVisible()) << "it comes with the bird";
            // The same 62 frames that bring the bird bring the mark.
            frames(62);
            EXPECT_TRUE(mark->isVisible());
        }
    }
}

// The title of a win carries three stars, as many gold as the score earns by the level's thresholds; they come
// one after the other before the bird, and the level keeps the most it earned. A loss has no stars.
TEST_F(ResultTest, AWinShowsOverItsTitleTheStarsItsScoreEarns) {
    struct Case {
        // `stars` is what this win earns and `kept` what the record holds afterwards. The cases
        // build on each other: 200 points after a three-star win earn 1 but leave 3.
        int result, score, stars, kept;
    };
    const Case cases[] = {{1, 200, 1, 1},  {1, 500, 2, 2}, {1, 999, 2, 2},
                          {1, 1000, 3, 3}, {1, 200, 1, 3}, {2, 5000, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + " with " + std::to_string(c.score));
        Level_Data level = MakeLevel(6, 0, 0);
        // A threshold counts once it is reached: 500 gives two stars, 999 still two and 1000
        // three.
        level.two_stars = 500;
        level.three_stars = 1000;
        AddLevel(level);
        Start(6);
        Play();
        Board()->m_score = c.score;
        Board()->m_result = LevelResult(c.result);
        frames(61);
        ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
        eng::Node* stars = nullptr;
        // The stars sit on the title picture, which is itself a child of an untagged node, so the
        // search goes two levels down and then asks for the tag.
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            for (eng::Node* picture : child->getChildren())
                if (picture->getChildByTag(UILayer::kResultStarsTag))
                    stars = picture->getChildByTag(UILayer::kResultStarsTag);
        // The rating is already stored when the screen comes up, before the stars have been shown.
        EXPECT_EQ(PlayerInfo::share()->records[5].rating, c.kept);
        if (c.result != 1) {
            EXPECT_EQ(stars, nullptr);
            // A loss has no row of stars to look at; its 5000 points must not touch the stored
            // rating either.
            continue;
        }
        ASSERT_NE(stars, nullptr);
        ASSERT_EQ(stars->getChildrenCount(), 3u);
        auto* gold = eng::SpriteFrameCache::getInstance()->spriteFrameByName("Result_Star.png");
        auto* dim = eng::SpriteFrameCache::getInstance()->spriteFrameByName("Result_Star_Off.png");
        ASSERT_TRUE(gold && dim);
        for (int k = 0; k < 3; ++k) {
            auto* star = dynamic_cast<eng::Sprite*>(stars->getChildren()[size_t(k)]);
            ASSERT_NE(star, nullptr);
            const bool on = k < c.stars;
            // The tag tells an earned star from an empty one, and the picture must agree with it.
            EXPECT_EQ(star->getTag(), on ? 1 : 0) << k;
            EXPECT_TRUE(star->isFrameDisplayed(on ? gold : dim)) << k;
            // The empty places show at once, and the gold stars come in over the next 60 frames.
            EXPECT_EQ(star->isVisible(), !on) << "earned ones come later: " << k;
        }
        frames(60);
        for (eng::Node* star : stars->getChildren()) EXPECT_TRUE(star->isVisible());
    }
}

// Under the score of a loss, why: the clock of a timed level ran out, or the container held too many birds
// (also in a timed level lost before its clock ran out).
TEST_F(ResultTest, ALossSaysWhyUnderTheScore) {
    struct Case {
        const char* why;
        // A limit of 1 s marks the case that the clock decides; the settings below depend on that
        // value.
        int checkFunc, deadSec;
    };
    for (const Case& c : {Case{"Time's up", 3, 1}, Case{"Too many birds", 1, 0}, Case{"Too many birds", 3, 100}}) {
        SCOPED_TRACE(c.why);
        Level_Data level = MakeLevel(6, 2, c.checkFunc);
        level.dead_sec = c.deadSec;
        level.collect = 100;
        // The clock case has no birds and a limit of 200, so only time can end it. The others drop
        // 10 birds into a container for 5, and in the last case 100 s are left on the clock when
        // that ends it.
        level.bubble_base = c.deadSec == 1 ? 0 : 10;
        level.overflow = c.deadSec == 1 ? 200 : 5;
        AddLevel(level);
        Start(6);
        Play();
        // 200 frames have to cover the cause of the loss and the wait for the result screen.
        frames(200);
        ASSERT_EQ(Board()->m_result, LevelResult::Lost);
        ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
        eng::Node* reason = nullptr;
        for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren())
            if (child->getChildByTag(UILayer::kLoseReasonTag)) reason = child->getChildByTag(UILayer::kLoseReasonTag);
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(TextOf(reason), c.why);
        eng::Node* score = reason->getParent()->getChildByTag(UILayer::kResultScoreTag);
        ASSERT_NE(score, nullptr);
        // y grows upwards, so the smaller value is the lower line. Both have the same parent and
        // can be compared directly.
        EXPECT_LT(reason->getPositionY(), score->getPositionY()) << "under the score";
    }
}

// Uses the fullest screens there are: a seven-digit score on the last level, won with its best and
// closing lines, or lost with the reason.
TEST_F(ResultTest, ScoreLinesFitBetweenTheBirdAndTheButtonsOnEveryShape) {
    for (const Shape& shape : kShapes) {
        for (int result : {1, 2}) {
            SCOPED_TRACE(std::to_string(int(shape.h)) + (result == 1 ? " won" : " lost"));
            eng::View::getInstance()->setDesignResolutionSize(shape.w, shape.h, eng::ResolutionPolicy::ShowAll);
            // Clears what the round before stored, so each win starts from the same best score.
            PlayerInfo::share()->records[49].score = 0;
            Start(50); // the last level: its "all done" line too
            Play();
            Board()->m_score = 9999999;
            Board()->m_result = LevelResult(result);
            frames(61);
            ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
            std::vector<std::pair<std::string, eng::Rect>> parts;
            for (eng::Node* child : Overlay(UILayer::kResultMenuTag)->getChildren()) {
                if (dynamic_cast<eng::MenuItemLabel*>(child)) parts.push_back({"button", WorldBox(child)});
                // The title, bird and score lines hang on the backdrop; other children of the menu
                // are either buttons, taken above, or of no interest.
                if (!child->getChildByTag(UILayer::kBirdPictureTag)) continue;
                for (eng::Node* c : child->getChildren()) {
                    if (WorldBox(c).size.width > shape.w) continue;    // the dimming sheet
                    if (c->getTag() == UILayer::kNewBestTag) continue; // a stamp on the bird by design
                    parts.push_back({dynamic_cast<eng::LabelBMFont*>(c) ? TextOf(c) : "picture", WorldBox(c)});
                }
            }
            // Buttons, title, bird, score; on a win the best and "all levels done" lines, on a loss its reason.
            ASSERT_EQ(parts.size(), 7u);
            for (size_t i = 0; i < parts.size(); ++i) {
                const eng::Rect& box = parts[i].second;
                // The top 100 points belong to the HUD, so the result's parts must end below them.
                EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= shape.w && box.getMinY() >= 0 &&
                            box.getMaxY() <= shape.h - 100)
                    << parts[i].first << " off the screen or under the HUD: " << Describe(box);
                for (size_t k = i + 1; k < parts.size(); ++k)
                    EXPECT_FALSE(box.intersectsRect(parts[k].second))
                        << parts[i].first << " " << Describe(box) << " meets " << parts[k].first << " "
                        << Describe(parts[k].second);
            }
        }
    }
}

TEST_F(ResultTest, BackToTheTitleReplacesTheScene) {
    eng::Scene* title = nullptr;
    // The factory keeps a reference to the local `title`, so it must run before the test ends.
    // `title` stays null until the back button asks for the scene.
    SetTitleSceneFactory([&title] { return title = eng::Scene::create(); });
    End(2, 2);
    frames(95);
    Tap(Back());
    // The director takes up the new scene with the next frame.
    frames(1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(director->getRunningScene(), title);
}

TEST_F(ResultTest, MoreGamesOpensAnOkDialogThatOnlyItsOkCloses) {
    End(2, 2);
    frames(95);
    Tap(Middle());
    AlertLayer* dialog = dynamic_cast<AlertLayer*>(Overlay(UILayer::kMoreGamesTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_alertType, ALERT_OK);
    frames(20);
    GameScene* game = Game();
    // The replay button is alive by now, so the dialog above it must be what stops the tap.
    Tap(Replay()); // under the dialog
    EXPECT_EQ(Game(), game);
    const int clicks = CountClick();
    Tap(dialog->getChildByTag(AlertLayer::kMenuTag)->getChildByTag(AlertLayer::kOkTag));
    EXPECT_EQ(CountClick(), clicks + 2) << "the HUD's and the dialog's";
    // The dialog leaves the HUD only after its fade-out. Then the result screen below must answer
    // again, which the last tap shows.
    frames(25);
    EXPECT_EQ(Overlay(UILayer::kMoreGamesTag), nullptr);
    ASSERT_NE(Overlay(UILayer::kResultMenuTag), nullptr);
    Tap(Replay());
    EXPECT_NE(Game(), game);
}

// The texts come from a data table, so a format may ask for anything. FormatTable fills in the
// integer conversions it has values for and copies the rest as written, so "%s" never makes it
// take a number for a pointer.
TEST(UILayerFormat, TableTextsWithBadConversionsAreCopiedNotRead) {
    struct Case {
        const char* format;
        std::vector<int> values;
        // The capacity includes the closing zero: 8 leaves room for the 7 characters of "Stage 1".
        // With 3, two bytes are left for a first character of three, and the text stays empty.
        size_t capacity;
        const char* expect;
    };
    const Case cases[] = {
        {"Stage %d", {5}, 128, "Stage 5"},
        {"Time limit %d:%02d", {2, 0}, 128, "Time limit 2:00"},
        {"%s and %n %d%%", {7}, 128, "%s and %n 7%"},
        {"%d %d", {1}, 128, "1 %d"},
        {"Stage %d", {123456}, 8, "Stage 1"},
        {"\xE9\x97\x9C %d", {3}, 3, ""}, // never half a character
        // A modder's table: widths and precisions past what a label shows are held to 32, nothing else is read.
        {"Stage %999999999d", {5}, 128, "Stage                                5"},
        {"%.99999999999999999999d|%-099999x",
         {7, 255},
         128,
         "00000000000000000000000000000007|ff                              "},
        {"%*d %1$d %ld %hhd", {1, 2}, 128, "%*d %1$d %ld %hhd"},
        {"%------------------------------------------------5d|", {4}, 128, "4    |"},
    };
    for (const Case& c : cases) {
        char out[128];
        // The number of values is passed along, so in "%d %d" with one value the second conversion
        // stays as text.
        UILayer::FormatTable(out, c.capacity, c.format, c.values.data(), int(c.values.size()));
        EXPECT_STREQ(out, c.expect) << c.format;
    }
}

// The clock of a timed level, also for time limits a level table can hold but no clock shows (a dead_sec of
// 2147483647 was converted back to int out of range: undefined, the sanitizer build stopped on it).
TEST(UILayerFormat, TheClockShowsEveryTimeLimitATableCanHold) {
    const struct {
        // The time left is held between 0 and 1,000,000,000 s, which is 16666666 minutes and 40
        // seconds. Infinity and a hugely negative timer end at the upper bound, a negative limit
        // and a value that is not a number at 00:00.
        float deadSec, timer;
        const char* expect;
    } cases[] = {{90, 5.7f, "01:25"},
                 {10, 12.5f, "00:00"},
                 {2147483648.0f, 0, "16666666:40"},
                 {-2147483648.0f, 5, "00:00"},
                 {100, -2147483648.0f, "16666666:40"},
                 {std::numeric_limits<float>::infinity(), 0, "16666666:40"},
                 {std::nanf(""), 0, "00:00"}};
    for (const auto& c : cases) {
        char out[32];
        // The size of the buffer is passed so that the longest clock, 11 characters here, is
        // written within its bounds.
        UILayer::FormatTime(out, sizeof out, c.deadSec, c.timer);
        EXPECT_STREQ(out, c.expect) << c.deadSec << " " << c.timer;
    }
}

} // namespace
