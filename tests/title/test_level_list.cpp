// The level list: rows from the progress and the level table, goal texts, where it opens, and starting a
// level from a row.
#include "tests/title/TitleKit.h"

#include "data/xnExtstrMini.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/TableView.h"
#include "screens/GameScene.h"
#include "screens/LevelListViewSource.h"
#include "screens/ScrollBar.h"
#include "screens/StartLayer.h"

namespace {

// Opens the list the way a player does and keeps plain pointers into the scene that shows it. They
// are null until OpenList has run, and some tests skip it and ask LevelListViewSource for rows
// directly.
class LevelListTest : public TitleTest {
protected:
    // The title with the list opened through the play button and slid in.
    void OpenList(int completed) {
        // The progress is set before the scene exists, so the rows are built from it.
        Complete(completed);
        scene = StartLayer::scene();
        // The cast is unchecked: it relies on the StartLayer being the scene's first child.
        title = static_cast<StartLayer*>(scene->getChildren()[0]);
        Run(scene);
        seconds(1.0f);
        Tap(Centre(title->getChildByTag(StartLayer::kMainMenuTag)->getChildByTag(StartLayer::kPlayTag)));
        seconds(0.4f);
        list = title->getChildByTag(StartLayer::kLevelMenuTag);
        // ASSERT macros return from the function they stand in, which is why this helper returns
        // void.
        ASSERT_NE(list, nullptr);
        // The table is not a direct child of the list but sits one level down, inside a holder
        // node.
        for (eng::Node* holder : list->getChildren())
            for (eng::Node* c : holder->getChildren())
                if (auto* t = dynamic_cast<eng::TableView*>(c)) table = t;
        ASSERT_NE(table, nullptr);
    }
    // A cell exists only for a row near the view, so a row scrolled away gives null. The box
    // inside the cell carries the row number, counted from 0, as its tag.
    eng::Node* Box(unsigned row) const {
        eng::TableViewCell* cell = table->cellAtIndex(row);
        return cell ? cell->getChildByTag(int(row)) : nullptr;
    }
    // The texts come in child order, and the tests rely on the level number being first.
    static std::vector<std::string> Texts(const eng::Node* box) {
        std::vector<std::string> texts;
        for (eng::Node* c : box->getChildren())
            if (auto* l = dynamic_cast<eng::LabelBMFont*>(c)) texts.push_back(l->getString());
        return texts;
    }
    // Compares frame pointers, so the box must use the very frame held by the cache. A null box,
    // or one that is not a Scale9Sprite, gives false.
    static bool Shows(const eng::Node* box, const char* picture) {
        auto* s9 = dynamic_cast<const eng::Scale9Sprite*>(box);
        return s9 && s9->getSpriteFrame() == eng::SpriteFrameCache::getInstance()->spriteFrameByName(picture);
    }
    // Where a finger touches the middle of a row.
    eng::Vec2 RowPoint(unsigned row) const {
        // 270 is half of the 540-wide view. The point is in the container's space, so converting
        // it through the container takes the scroll offset into account.
        eng::Vec2 p = table->cellPosition(row) + eng::Vec2(270, 70);
        return table->getContainer()->convertToWorldSpace(p);
    }
    static Level_Data* Level(int number) { return Stage::shareStage()->GetLevel(number); }

    eng::Scene* scene = nullptr;
    StartLayer* title = nullptr;
    eng::Node* list = nullptr;
    eng::TableView* table = nullptr;
};

// Three completed levels and the open one after them make four rows. Both kinds can be played, so
// they share the playable tag and differ in their picture and in the best score.
TEST_F(LevelListTest, ThreeCompletedLevelsGiveFourRowsWithTheirBestScores) {
    OpenList(3);
    ASSERT_EQ(table->numberOfCells(), 4u);
    EXPECT_EQ(list->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(table->getViewSize(), eng::Size(540, 636));
    EXPECT_EQ(table->getPosition(), eng::Vec2(50, 350));
    for (unsigned row = 0; row < 4; ++row) {
        eng::Node* box = Box(row);
        ASSERT_NE(box, nullptr) << row;
        const bool done = row < 3;
        EXPECT_TRUE(Shows(box, done ? "Stage_Type_01.png" : "Stage_Type_02.png")) << row;
        EXPECT_EQ(table->cellAtIndex(row)->getTag(), LevelListViewSource::kPlayableTag) << row;
        std::vector<std::string> texts = Texts(box);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), std::to_string(row + 1));
        const std::string best = "Best : " + std::to_string(100 * (row + 1));
        // Counting, rather than searching, also catches a score shown twice, and a score on the
        // open row.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), best), done ? 1 : 0) << row;
    }
    // Four rows fit the view: the bar beside it is hidden.
    ScrollBar* bar = nullptr;
    for (eng::Node* holder : list->getChildren())
        for (eng::Node* c : holder->getChildren())
            if (auto* b = dynamic_cast<ScrollBar*>(c)) bar = b;
    // A list without a bar passes too; only a visible one fails.
    if (bar) {
        EXPECT_FALSE(bar->isVisible());
    }
}

// With the last level completed there is no open level to add, so the count stops at 50. The list
// opens at its largest offset, where the last row has a cell and the first has none.
TEST_F(LevelListTest, AllLevelsCompletedListsFiftyAndOpensAtTheEnd) {
    OpenList(50);
    ASSERT_EQ(table->numberOfCells(), 50u);
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
    EXPECT_NE(table->cellAtIndex(49), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_TRUE(Shows(Box(49), "Stage_Type_01.png"));
}

// Checks GoalLines against edited level data, first with the shipped strings and then with a table
// of unfit formats.
TEST_F(LevelListTest, GoalTextsFollowTheGoalType) {
    Level_Data* level = Level(4);
    ASSERT_NE(level, nullptr);
    const Stars* layout = nullptr;
    int layoutId = 0;
    // Any star layout will do, so the first one is taken and the level is pointed at it below. The
    // expected number of star birds is read from its cells, not written into the test.
    for (const auto& entry : Stage::shareStage()->starLevels) {
        layout = entry.second;
        layoutId = entry.first;
        break;
    }
    ASSERT_NE(layout, nullptr);
    const std::string stars = std::to_string(layout->cells.size());
    // Types 1 to 4 pair a target (birds for odd types, star birds for even) with a second line:
    // linking for 1 and 2, a time limit for 3 and 4. Types 5 and 9 are boss goals, and 0 and 10
    // lie just outside the range and give no text.
    const struct {
        int type;
        std::string line1, line2;
        bool has, boss;
    } cases[] = {
        {1, "Free 20 birds", "Link 3 or more of one colour", true, false},
        {2, "Burst " + stars + " star birds", "Link 3 or more of one colour", true, false},
        {3, "Free 20 birds", "Time limit 2:05", true, false},
        {4, "Burst " + stars + " star birds", "Time limit 2:05", true, false},
        {5, "Defeat the boss!", "", true, true},
        {9, "Defeat the boss!", "", true, true},
        {0, "", "", false, false},
        {10, "", "", false, false},
    };
    level->collect = 20;
    // 125 seconds must be shown as 2:05, which also checks that the seconds are padded to two
    // digits.
    level->dead_sec = 125;
    level->star_level = layoutId;
    for (const auto& c : cases) {
        level->check_func = c.type;
        std::string line1, line2;
        // Starts as true, so the cases that expect false prove that GoalLines writes the flag
        // itself.
        bool boss = true;
        // Rows count from 0, so row 3 is level 4, the one edited above.
        EXPECT_EQ(LevelListViewSource::GoalLines(3, line1, line2, boss), c.has) << c.type;
        EXPECT_EQ(line1, c.line1) << c.type;
        EXPECT_EQ(line2, c.line2) << c.type;
        EXPECT_EQ(boss, c.boss) << c.type;
    }
    std::string line1, line2;
    bool boss = false;
    EXPECT_FALSE(LevelListViewSource::GoalLines(70, line1, line2, boss)) << "no such level";

    // A string table whose formats ask for more than the row gives shows them as they are.
    const char bad[] = "target1=Free %s birds\ntarget3=%d:%d:%d\ntarget5=%.1f stars\ntarget4=%999999999d left\n";
    // The shipped table is kept aside and put back at the end. Only EXPECT checks stand in
    // between, because an ASSERT would return early and leave the replacement installed.
    xnExtstrMini* shipped = LocalizedString::Share()->table;
    // The size leaves out the terminating zero of the array.
    LocalizedString::Share()->table = xnExtstrMini::ImportFromMemory(bad, sizeof bad - 1);
    // Type 3 reads target1, which wants a string where a number is given, and target3, which wants
    // three numbers where minutes and seconds are two.
    level->check_func = 3;
    EXPECT_TRUE(LevelListViewSource::GoalLines(3, line1, line2, boss));
    EXPECT_EQ(line1, "Free %s birds");
    EXPECT_EQ(line2, "%d:%d:%d");
    level->check_func = 7; // and a width no row can show is held to 32
    EXPECT_TRUE(LevelListViewSource::GoalLines(3, line1, line2, boss));
    // 31 spaces and the digit fill the 32 places, and the rest of the format follows.
    EXPECT_EQ(line1, std::string(31, ' ') + "0 left");
    // Type 2 reads target5, whose %.1f does not fit a whole number, and target2, which this table
    // lacks.
    level->check_func = 2;
    EXPECT_TRUE(LevelListViewSource::GoalLines(3, line1, line2, boss));
    EXPECT_EQ(line1, "%.1f stars");
    EXPECT_EQ(line2, "target2") << "a missing key shows the key";
    LocalizedString::Share()->table->Free();
    LocalizedString::Share()->table = shipped;
}

TEST_F(LevelListTest, ABossRowShowsOneLineAboveTheCentreAtFullScale) {
    // The goal type is changed before the list opens, because the row's labels are made from it.
    Level(2)->check_func = 7;
    OpenList(2);
    eng::Node* box = Box(1);
    ASSERT_NE(box, nullptr);
    const eng::Size size = box->getContentSize();
    std::vector<eng::LabelBMFont*> labels;
    for (eng::Node* c : box->getChildren())
        if (auto* l = dynamic_cast<eng::LabelBMFont*>(c)) labels.push_back(l);
    ASSERT_EQ(labels.size(), 3u); // number, goal, best score
    // The number sits in the middle of a square as wide as the box is high, at the box's left end,
    // hence the height for both coordinates.
    EXPECT_EQ(labels[0]->getPosition(), eng::Vec2(size.height / 2, size.height / 2));
    EXPECT_FLOAT_EQ(labels[0]->getScale(), 1.8f);
    EXPECT_EQ(labels[1]->getString(), "Defeat the boss!");
    // Texts are centred between the number's square and the right end of the box.
    const float cx = float(int((size.height + size.width) / 2));
    // A box 540 wide and 140 high would give cx 340, the goal at y 85 and the best score at y 40.
    // The inner casts drop fractions, so the expected values must be cut at the same steps.
    EXPECT_EQ(labels[1]->getPosition(), eng::Vec2(cx, float(int(size.height / 2 + 30) - 15)));
    EXPECT_FLOAT_EQ(labels[1]->getScale(), 1.0f);
    EXPECT_EQ(labels[2]->getPosition(), eng::Vec2(cx, size.height / 2 - 30));
}

// The window shapes of the supported screens, in design points: 640 x 1136, 768 x 1024 and 1280 x 720
// (both 768 x 1136), 1080 x 2400 (640 x 1422.22).
struct Shape {
    float w, h;
};
const Shape kShapes[] = {{640, 1136}, {768, 1136}, {640, 1422.22f}};

// Where the glyphs of a label lie (outlines included) in the space of its row's box.
eng::Rect InkInBox(const eng::Node* box, const eng::LabelBMFont* label) {
    // The bounds start inside out, so the first corner sets all four. A label without glyphs keeps
    // them, and its rectangle has a negative size.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& q : label->glyphQuads()) {
        // Two opposite corners are enough as long as a label is moved and scaled but not rotated.
        for (eng::Vec2 corner :
             {eng::Vec2(q.rect.getMinX(), q.rect.getMinY()), eng::Vec2(q.rect.getMaxX(), q.rect.getMaxY())}) {
            // Going through world space applies the label's own scale and position, so the result
            // can be compared with the box's size.
            const eng::Vec2 p = box->convertToNodeSpace(label->convertToWorldSpace(corner));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Builds all 50 rows for both languages and each window shape, and measures the glyphs themselves
// rather than the labels' nominal sizes.
TEST_F(LevelListTest, RowNumbersNeverMeetTheirTextsInEitherLanguageOnAnyShape) {
    for (const char* language : {"en_US", "zh_TW"}) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(int(shape.w)) + "x" +
                         std::to_string(int(shape.h)));
            // SetUp has already booted a world, so it is released before another is made.
            ReleaseGameWorld();
            Boot(shape.w, shape.h, language);
            Complete(49); // every row with its best score, the last one open
            LevelListViewSource source;
            eng::TableView* table = eng::TableView::create(&source, eng::Size(shape.w - 100, 600));
            // Asking the source directly gives every row its box, where a table on the stage would
            // only hold cells for the rows in view.
            for (unsigned row = 0; row < 50; ++row) {
                eng::Node* box = source.tableCellAtIndex(table, row)->getChildByTag(int(row));
                ASSERT_NE(box, nullptr) << row;
                const eng::Size size = box->getContentSize();
                std::vector<eng::LabelBMFont*> labels;
                for (eng::Node* c : box->getChildren())
                    if (auto* l = dynamic_cast<eng::LabelBMFont*>(c)) labels.push_back(l);
                ASSERT_GE(labels.size(), 2u) << row;
                // The checks below take the first label for the number, so this one ends the test
                // if that is not so.
                ASSERT_EQ(labels[0]->getString(), std::to_string(row + 1));
                // Long texts have to shrink to make room; the number must not.
                EXPECT_FLOAT_EQ(labels[0]->getScale(), 1.8f) << row << ": the number keeps its size";
                const eng::Rect number = InkInBox(box, labels[0]);
                EXPECT_GE(number.getMinX(), 0) << row;
                for (size_t k = 1; k < labels.size(); ++k) {
                    const eng::Rect text = InkInBox(box, labels[k]);
                    // At least 8 points must stay free between the number and any text, and 4
                    // before the box's right end.
                    EXPECT_GE(text.getMinX(), number.getMaxX() + 8) << row << ": \"" << labels[k]->getString() << "\"";
                    EXPECT_LE(text.getMaxX(), size.width - 4) << row << ": \"" << labels[k]->getString() << "\"";
                    // The lower limit keeps a text from passing the width checks by becoming tiny.
                    EXPECT_GE(labels[k]->getScale(), 0.45f) << row << ": shrunk out of reading";
                }
            }
        }
    }
}

// Beside a completed level's best score, its stars: the ones its wins earned, kept in the store. Progress saved
// before the stars were kept gets them from its best scores by the shipped thresholds. The stars sit to the
// right of the score, inside the box, in both languages and on every shape.
TEST_F(LevelListTest, CompletedRowsShowTheirStarsBesideTheBestScore) {
    for (const char* language : {"en_US", "zh_TW"}) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(int(shape.w)) + "x" +
                         std::to_string(int(shape.h)));
            ReleaseGameWorld();
            Boot(shape.w, shape.h, language);
            // As an older game stored it: completed and the best score, no stars; level 4 rated 3 by a win.
            const Level_Data* first = Level(1);
            // A threshold of zero would leave level 1 without a one-star score to test.
            ASSERT_TRUE(first && first->two_stars > 0);
            // Ten points under the two-star mark earns 1 star, while scores exactly on a mark earn
            // 2 and 3, so the marks are inclusive. Level 4 has a score of only 10, so its 3 stars
            // can only come from the stored rating.
            const int32_t scores[] = {first->two_stars - 10, Level(2)->two_stars, Level(3)->three_stars, 10, 99999};
            sqliteDB* store = sqliteDB::Share();
            // Keys count levels from 1, the scores array from 0.
            for (int n = 1; n <= 5; ++n) {
                store->setBoolForKey(("level_" + std::to_string(n) + "_completed").c_str(), true);
                store->setIntegerForKey(("level_" + std::to_string(n) + "_score").c_str(), scores[n - 1]);
            }
            store->setIntegerForKey("level_4_rating", 3);
            store->setBoolForKey("SaveData", true);
            // Load reads the values just stored, so the progress comes from the store here and not
            // from Complete.
            ASSERT_TRUE(PlayerInfo::share()->Load());
            LevelListViewSource source;
            eng::TableView* rows = eng::TableView::create(&source, eng::Size(shape.w - 100, 600));
            const int expected[] = {1, 2, 3, 3, 3};
            // Five completed levels and the open sixth.
            for (unsigned row = 0; row < 6; ++row) {
                eng::Node* box = source.tableCellAtIndex(rows, row)->getChildByTag(int(row));
                ASSERT_NE(box, nullptr) << row;
                eng::Node* stars = box->getChildByTag(LevelListViewSource::kStarsTag);
                if (row == 5) {
                    EXPECT_EQ(stars, nullptr) << "an open level has no stars";
                    continue;
                }
                ASSERT_NE(stars, nullptr) << row;
                ASSERT_EQ(stars->getChildrenCount(), 3u) << row;
                // Three star nodes are there however few were earned, and the sum of their tags is
                // the number earned.
                int gold = 0;
                for (eng::Node* star : stars->getChildren()) gold += star->getTag();
                EXPECT_EQ(gold, expected[row]) << row;
                // The best score is found by its " : ", which works in both languages. A time
                // limit such as 2:05 has no spaces around its colon and is not mistaken for it.
                eng::LabelBMFont* best = nullptr;
                for (eng::Node* c : box->getChildren())
                    if (auto* l = dynamic_cast<eng::LabelBMFont*>(c))
                        if (l->getString().find(" : ") != std::string::npos) best = l;
                ASSERT_NE(best, nullptr) << row;
                const eng::Rect text = InkInBox(box, best);
                for (eng::Node* star : stars->getChildren()) {
                    const eng::Rect at = star->boundingBox();
                    // A star's bounding box is relative to the stars node, so that node's position
                    // is added to reach the box's space, where the text was measured.
                    const eng::Vec2 left = stars->getPosition() + eng::Vec2(at.getMinX(), at.getMinY());
                    EXPECT_GT(left.x, text.getMaxX()) << row << ": right of the score";
                    EXPECT_LE(left.x + at.size.width, box->getContentSize().width - 4) << row << ": inside the box";
                    EXPECT_NEAR(left.y + at.size.height / 2, text.getMidY(), 8) << row << ": on the score's line";
                }
            }
        }
    }
}

// Walks through the list's nodes and tells them apart by type, picture and anchor, since the
// decorations are not looked up by tag.
TEST_F(LevelListTest, DecorationBirdsStayOutOfTheListAndBackSitsByTheHeading) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(int(shape.w)) + "x" + std::to_string(int(shape.h)));
        ReleaseGameWorld();
        Boot(shape.w, shape.h);
        OpenList(50);
        // The list's view with the scroll bar beside it, up to the window's right edge.
        const eng::Vec2 corner = table->getParent()->convertToWorldSpace(table->getPosition());
        // With the corner at x 50 in a 640-wide window the area is 590 wide: the 540 of the view
        // and the 50 beside it.
        const eng::Rect listArea(corner.x, corner.y, shape.w - corner.x, table->getViewSize().height);
        eng::Node* heading = nullptr;
        int birds = 0;
        for (eng::Node* holder : list->getChildren()) {
            for (eng::Node* c : holder->getChildren()) {
                auto* sprite = dynamic_cast<eng::Sprite*>(c);
                if (!sprite || dynamic_cast<eng::TableView*>(c)) continue;
                if (sprite->getSpriteFrame() ==
                    eng::SpriteFrameCache::getInstance()->spriteFrameByName("Stage_Select.png")) {
                    heading = sprite;
                    continue;
                }
                // The birds are recognised by their top-left anchor; sprites anchored elsewhere
                // are not counted.
                if (sprite->getAnchorPoint() != eng::Vec2(0, 1)) continue;
                ++birds;
                const eng::Rect box = sprite->boundingBox();
                EXPECT_FALSE(box.intersectsRect(listArea)) << "a bird at " << box.getMinX() << ", " << box.getMinY();
                EXPECT_GE(box.getMinY(), 0);
            }
        }
        // Without the exact count, the overlap checks would pass even if no bird had been
        // recognised.
        EXPECT_EQ(birds, 4);
        ASSERT_NE(heading, nullptr);
        eng::Node* back = nullptr;
        // The back button is a direct child of the list, unlike the heading, which sits in a
        // holder.
        for (eng::Node* c : list->getChildren())
            if (auto* b = dynamic_cast<eng::MenuItemLabel*>(c)) back = b;
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->getPositionY(), heading->getPositionY());
        EXPECT_GT(back->boundingBox().getMinY(), listArea.getMaxY()) << "above the list";
    }
}

TEST_F(LevelListTest, RowStatesAndRowsPastTheTable) {
    Complete(3);
    // Row 5 is completed although row 4 is not, which shows that a completed row stays so whatever
    // comes before it, and that it opens row 6. Row 4 is locked because row 3 is only open.
    PlayerInfo::share()->records[5].completed = true;
    const struct {
        int row;
        LevelListViewSource::RowState state;
    } cases[] = {{0, LevelListViewSource::kRowCompleted}, {2, LevelListViewSource::kRowCompleted},
                 {3, LevelListViewSource::kRowOpen},      {4, LevelListViewSource::kRowLocked},
                 {5, LevelListViewSource::kRowCompleted}, {6, LevelListViewSource::kRowOpen}};
    for (const auto& c : cases) EXPECT_EQ(LevelListViewSource::StateOfRow(c.row), c.state) << c.row;
    PlayerInfo::share()->records[0].completed = false;
    EXPECT_EQ(LevelListViewSource::StateOfRow(0), LevelListViewSource::kRowOpen) << "the first level is always open";

    LevelListViewSource source;
    eng::TableView* empty = eng::TableView::create(&source, eng::Size(540, 600));
    // The number of levels is the first index past the end, and it gives an empty locked cell, not
    // null.
    eng::TableViewCell* past = source.tableCellAtIndex(empty, unsigned(Stage::shareStage()->levels.size()));
    EXPECT_EQ(past->getTag(), LevelListViewSource::kLockedTag);
    EXPECT_EQ(past->getChildrenCount(), 0u);
}

TEST_F(LevelListTest, TouchingARowStartsItsLevelOnce) {
    OpenList(3);
    // Drops the sounds made while opening the list, so the count below covers the row's tap alone.
    audio()->clear();
    Tap(RowPoint(0));
    EXPECT_EQ(CountCalls("playEffect Data/click.mp3"), 1);
    ASSERT_NE(dynamic_cast<GameScene*>(scene->getChildByTag(StartLayer::kGameTag)), nullptr);
    EXPECT_NE(scene->getChildByTag(StartLayer::kHudTag), nullptr);
    // curLevel counts from 0, so row 0 gives 0.
    EXPECT_EQ(PlayerInfo::share()->curLevel, 0);
    // The list loses its tag at once but stays a child until it has slid out, so the title no
    // longer finds it while the pointer here is still good.
    EXPECT_EQ(title->getChildByTag(StartLayer::kLevelMenuTag), nullptr);
    EXPECT_EQ(list->getTag(), -1);
    // A second row touched while the list slides out starts nothing more.
    Tap(RowPoint(2));
    // Had the second tap been accepted, this would be 2.
    EXPECT_EQ(PlayerInfo::share()->curLevel, 0);
    unsigned games = 0;
    for (eng::Node* c : scene->getChildren()) games += dynamic_cast<GameScene*>(c) != nullptr;
    EXPECT_EQ(games, 1u);
    // Holds a reference, because removal from the title could otherwise destroy the node before
    // its parent is checked.
    eng::RefPtr<eng::Node> kept(list);
    seconds(0.5f);
    EXPECT_EQ(kept->getParent(), nullptr) << "removed after its slide";
    frames(30); // the level runs under its HUD
}

TEST_F(LevelListTest, BackButtonClosesTheListAndBringsTheMenuBack) {
    OpenList(1);
    eng::Node* back = nullptr;
    for (eng::Node* c : list->getChildren())
        if (auto* b = dynamic_cast<eng::MenuItemLabel*>(c)) back = b;
    ASSERT_NE(back, nullptr);
    // 1056 is 80 below the top of the 1136-high window.
    EXPECT_EQ(back->getPosition(), eng::Vec2(60, 1056));
    Tap(Centre(back));
    // No frame has passed since the tap: the list is given up at once, and only the menu's return
    // takes time.
    EXPECT_EQ(title->getChildByTag(StartLayer::kLevelMenuTag), nullptr);
    seconds(0.4f);
    auto* menu = dynamic_cast<eng::Menu*>(title->getChildByTag(StartLayer::kMainMenuTag));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getPosition(), eng::Vec2(0, 0));
}

} // namespace
