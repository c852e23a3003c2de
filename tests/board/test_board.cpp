// The board of one level: building it, spawning, the per-frame order, goals and star layouts.
#include "BoardKit.h"

#include "physics/Border.h"
#include "tests/support/DebugLog.h"

#include <set>

namespace {

int Dynamic(const BubbleManager* m) {
    int n = 0;
    for (Bubble* b : m->m_bubbles) n += b->getBody()->GetType() == b2_dynamicBody;
    return n;
}

TEST_F(BoardTest, CreateSetsEveryCounterAndAnUnknownLevelGivesBareWalls) {
    BubbleManager* m = Board(42); // no such row
    EXPECT_NE(m->m_border, nullptr);
    EXPECT_NE(m->m_border->m_bottom, nullptr);
    EXPECT_TRUE(m->m_bubbles.empty());
    EXPECT_EQ(m->m_checkFunc, nullptr);
    EXPECT_EQ(m->m_checkType, GoalType::None);
    EXPECT_EQ(m->m_tagCounter, 1000);
    EXPECT_EQ(m->m_linkColor, BUBBLE_COLOR_NONE);
    EXPECT_EQ(m->m_overflow, 200);
    EXPECT_EQ(m->m_colorCount, 1);
    EXPECT_EQ(m->m_result, LevelResult::Playing);
    frames(3);
    EXPECT_EQ(m->m_result, LevelResult::Playing);

    m->m_score = 7;
    m->defaultValue();
    EXPECT_EQ(m->m_score, 0);
}

TEST_F(BoardTest, ShootBubbleParksBirdsAndDropsThemTwoHundredthsApart) {
    BubbleManager* m = Board(1);
    m->ShootBubble(0);
    m->ShootBubble(-3);
    EXPECT_TRUE(m->m_bubbles.empty());

    layer->stepping = false; // only the drop actions run
    m->m_colorCount = 1;
    m->ShootBubble(5);
    ASSERT_EQ(m->m_bubbles.size(), 5u);
    int tag = 1000;
    for (Bubble* b : m->m_bubbles) {
        EXPECT_EQ(b->m_tag, tag++);
        EXPECT_EQ(b->getBody()->GetType(), b2_staticBody);
        EXPECT_EQ(b->getPosition(), eng::Vec2(200, 2000));
        EXPECT_EQ(b->m_pinPos, eng::Vec2());
        EXPECT_EQ(b->m_frameName, "Bird_01.png"); // one colour in play
    }
    // Delays 0, 0.02, 0.04, 0.06, 0.08 s against frames of 1/60 s.
    const int released[] = {1, 2, 3, 4, 5};
    for (int expected : released) {
        frame();
        EXPECT_EQ(Dynamic(m), expected);
    }
    for (Bubble* b : m->m_bubbles) EXPECT_FLOAT_EQ(b->getBody()->GetLinearVelocity().y, -2.0f);
}

TEST_F(BoardTest, GoalTypeEightSpawnsStarBirdsWhileFewerThanSix) {
    BubbleManager* m = Board(1);
    m->m_checkType = GoalType::StarBoss;
    for (int i = 0; i < 4; ++i) m->createBubble(0);
    m->ShootBubble(3);
    ASSERT_EQ(m->m_bubbles.size(), 7u);
    EXPECT_EQ(m->m_starBubbles.size(), 6u);
    EXPECT_EQ(std::count(m->m_starBubbles.begin(), m->m_starBubbles.end(), m->m_bubbles.back()), 0);
    EXPECT_EQ(m->createBubble(9), nullptr);
    EXPECT_EQ(m->createBubble(-1), nullptr);
}

TEST_F(BoardTest, RandomBirdOnAnEmptyBoardDrawsNothing) {
    BubbleManager* m = Board(1);
    eng::RandomSource untouched = m->m_cosmetic;
    EXPECT_EQ(m->GetRandomBubble(), nullptr);
    EXPECT_EQ(m->m_cosmetic.Next(), untouched.Next());
    Place(0, 5, 12);
    EXPECT_EQ(m->GetRandomBubble(), m->m_bubbles.front());
}

TEST_F(BoardTest, StarLayoutsArePinnedAndStayUntilTheLevelEnds) {
    AddStars(3, {{1, 9, 30}, {2, 0, 0}, {12, 5, 5}}); // the last colour does not exist
    Level_Data d = MakeLevel(2, 0, 2);
    d.star_level = 3;
    AddLevel(d);
    BubbleManager* m = Board(2);
    ASSERT_EQ(m->m_starBubbles.size(), 2u);
    EXPECT_EQ(m->m_checkType, GoalType::Stars);
    Bubble* low = m->m_starBubbles.front();
    Bubble* high = m->m_starBubbles.back();
    EXPECT_EQ(low->m_pinPos, eng::Vec2(320, 128));
    EXPECT_EQ(high->m_pinPos, eng::Vec2(32, 1088));
    EXPECT_EQ(low->getBubbleColor(), BUBBLE_COLOR_1);
    EXPECT_EQ(low->getBody()->GetGravityScale(), 0.0f);

    // A push is undone on the next frame while playing ...
    high->getBody()->SetTransform(b2Vec2(3, 30), 0.5f);
    high->getBody()->SetLinearVelocity(b2Vec2(4, 4));
    frame();
    EXPECT_EQ(high->getPosition(), eng::Vec2(32, 1088));
    EXPECT_EQ(high->getBody()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(m->m_result, LevelResult::Playing);
    // ... and no longer once the level is decided.
    m->m_result = LevelResult::Lost;
    high->getBody()->SetTransform(b2Vec2(3, 30), 0);
    frame();
    EXPECT_NE(high->getPosition(), eng::Vec2(32, 1088));
}

TEST_F(BoardTest, MissingStarLayoutWinsStarLevelsOnTheFirstFrame) {
    for (int type : {2, 4}) {
        Level_Data d = MakeLevel(2, 0, type);
        d.star_level = 77;
        d.dead_sec = 60;
        AddLevel(d);
        BubbleManager* m = Board(2);
        EXPECT_TRUE(m->m_starBubbles.empty());
        frame();
        EXPECT_EQ(m->m_result, LevelResult::Won) << type;
    }
}

TEST_F(BoardTest, GoalSettersStoreTheirParameters) {
    BubbleManager* m = Board(1);
    EXPECT_FALSE(BubbleManager::CheckBubbleCollector(nullptr, 1, 0));
    EXPECT_FALSE(BubbleManager::CreateTimerStage(nullptr, 1, 1, 1));
    EXPECT_FALSE(BubbleManager::CreateCollectStage(nullptr, 1, 1, 1));
    EXPECT_EQ(BubbleManager::UpdateBoss3Collector(nullptr, kDt), LevelResult::Playing);
    BubbleManager::CheckTimeBubbleCollector(m, 90, 12);
    EXPECT_EQ(m->m_deadSec, 90.0f);
    EXPECT_EQ(m->m_collect, 12);
    BubbleManager::CheckBoss2Collector(m, 33, 4);
    EXPECT_EQ(m->m_bossHp, 33);
    BubbleManager::CreateTimerStage(m, 0, 2.5f, 3.9f);
    EXPECT_EQ(m->m_initFunc, SpawnMode::Timed);
    EXPECT_EQ(m->m_addCount, 3);
    BubbleManager::CreateCollectStage(m, 0, 2.7f, 4.2f);
    EXPECT_EQ(m->m_initFunc, SpawnMode::AfterBurst);
    EXPECT_EQ(m->m_minAdd, 2);
    EXPECT_EQ(m->m_maxAdd, 4);
}

// A level row's check_func picks a row of the goal table: its setter gets the row's columns, its goal
// function runs the level. Stars are placed for types 2, 4 and 8 only.
TEST_F(BoardTest, EachGoalTypeTakesItsSetterAndGoalFunction) {
    AddStars(6, {{1, 9, 30}, {2, 4, 30}});
    const struct {
        int check;
        BubbleManager::CheckFunc update;
        int collect, deadSec, hp;
        size_t stars;
    } cases[] = {
        {1, BubbleManager::UpdateBubbleCollector, 7, 0, 0, 0},
        {2, BubbleManager::UpdateStarCollector, 0, 0, 0, 2},
        {3, BubbleManager::UpdateTimeBubbleCollector, 7, 45, 0, 0},
        {4, BubbleManager::UpdateTimeStarCollector, 0, 45, 0, 2},
        {5, BubbleManager::UpdateBoss1Collector, 0, 0, 33, 0},
        {6, BubbleManager::UpdateBoss2Collector, 0, 0, 33, 0},
        {7, BubbleManager::UpdateBoss3Collector, 0, 0, 33, 0},
        {8, BubbleManager::UpdateBoss4Collector, 0, 0, 33, 2},
        {9, BubbleManager::UpdateBoss5Collector, 0, 0, 33, 0},
        {10, nullptr, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Level_Data d = MakeLevel(8, 0, c.check);
        d.collect = 7;
        d.dead_sec = 45;
        d.hp = 33;
        d.star_level = 6;
        AddLevel(d);
        BubbleManager* m = Board(8);
        EXPECT_EQ(m->m_checkFunc, c.update) << c.check;
        EXPECT_EQ(m->m_checkType, GoalTypeOf(c.check)) << c.check;
        EXPECT_EQ(m->m_collect, c.collect) << c.check;
        EXPECT_EQ(m->m_deadSec, float(c.deadSec)) << c.check;
        EXPECT_EQ(m->m_bossHp, c.hp) << c.check;
        EXPECT_EQ(m->m_starBubbles.size(), c.stars) << c.check;
    }
}

// Each level row is stepped (without the director) until it ends or the frame budget runs out.
TEST_F(BoardTest, GoalFunctionsDecideOnTheirFrame) {
    struct Case {
        const char* what;
        int init, check, base, overflow, collect, deadSec, hp;
        int collectedBeforeEnd; // set on the frame before the clock would run out; -1 never
        LevelResult result;
        int frame; // 1-based frame of the decision
    };
    // The frame on which 1/60 s steps added in float reach 60 s.
    int sixty = 0;
    for (float t = 0; t < 60.0f; t += kDt) ++sixty;
    const Case cases[] = {
        {"collect 0 wins at once", 0, 1, 0, 200, 0, 0, 0, -1, LevelResult::Won, 1},
        {"clock runs out", 0, 3, 0, 200, 10, 60, 0, -1, LevelResult::Lost, sixty},
        {"target first", 0, 3, 0, 200, 10, 60, 0, 10, LevelResult::Won, sixty},
        {"overflow below the first drop", 2, 1, 10, 5, 100, 0, 0, -1, LevelResult::Lost, 1},
        {"boss with no hit points", 0, 5, 0, 200, 0, 0, 0, -1, LevelResult::Won, 1},
    };
    for (const Case& c : cases) {
        Level_Data d = MakeLevel(3, c.init, c.check);
        d.bubble_base = c.base;
        d.overflow = c.overflow;
        d.collect = c.collect;
        d.dead_sec = c.deadSec;
        d.hp = c.hp;
        AddLevel(d);
        BubbleManager* m = Board(3);
        layer->stepping = false;
        int decided = 0;
        for (int f = 1; f <= 4000 && !decided; ++f) {
            if (c.collectedBeforeEnd >= 0 && f == c.frame) m->m_collected = c.collectedBeforeEnd;
            m->update(kDt);
            if (m->m_result != LevelResult::Playing) decided = f;
        }
        EXPECT_EQ(m->m_result, c.result) << c.what;
        EXPECT_EQ(decided, c.frame) << c.what;
        if (c.check == 3 && c.result == LevelResult::Won) {
            EXPECT_LT(m->m_timer, 60.0f) << "the clock stops on a win";
        }
        layer->stepping = true;
    }
}

TEST_F(BoardTest, SpawnAfterBurst) {
    const struct {
        int minAdd, maxAdd, burst;
        std::set<int> counts;
    } cases[] = {{0, 0, 4, {4}}, {0, 0, 7, {7}}, {3, 3, 5, {3}}, {2, 4, 5, {2, 3, 4}}, {5, 2, 3, {5}}};
    for (const auto& c : cases) {
        Level_Data d = MakeLevel(4, 2, 1);
        d.min_add = c.minAdd;
        d.max_add = c.maxAdd;
        d.collect = 1000;
        AddLevel(d);
        BubbleManager* m = Board(4);
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            size_t before = m->m_bubbles.size();
            m->m_lastLinkCount = c.burst;
            m->UpdateBase(kDt);
            seen.insert(int(m->m_bubbles.size() - before));
            EXPECT_EQ(m->m_lastLinkCount, 0);
            m->UpdateBase(kDt); // nothing more until the next burst
        }
        EXPECT_EQ(seen, c.counts) << c.minAdd << "/" << c.maxAdd;
    }
}

TEST_F(BoardTest, TimedSpawnCarriesTheExcessOfALongFrame) {
    Level_Data d = MakeLevel(5, 1, 0);
    d.bubble_base = 2;
    d.interval = 3;
    d.add_count = 5;
    AddLevel(d);
    BubbleManager* m = Board(5);
    EXPECT_EQ(m->m_bubbles.size(), 2u);
    m->UpdateBase(7.0f);
    EXPECT_EQ(m->m_bubbles.size(), 7u);
    EXPECT_FLOAT_EQ(m->m_addTimer, 4.0f);
    m->UpdateBase(kDt);
    EXPECT_EQ(m->m_bubbles.size(), 12u);
    EXPECT_FLOAT_EQ(m->m_addTimer, 1.0f + kDt);
}

TEST_F(BoardTest, LevelWithoutSpawnModeNeverGetsBirds) {
    Level_Data d = MakeLevel(6, 7, 1);
    d.bubble_base = 30;
    d.collect = 5;
    AddLevel(d);
    BubbleManager* m = Board(6);
    frames(120);
    EXPECT_TRUE(m->m_bubbles.empty());
    EXPECT_EQ(m->m_result, LevelResult::Playing);
}

TEST_F(BoardTest, ColourCountOutsideTheTableIsKeptInRange) {
    for (int colours : {0, -4, 15}) {
        Level_Data d = MakeLevel(7, 2, 0);
        d.bubbles = colours;
        d.bubble_base = 12;
        AddLevel(d);
        BubbleManager* m = Board(7);
        EXPECT_GE(m->m_colorCount, 1);
        EXPECT_LE(m->m_colorCount, 9);
        for (Bubble* b : m->m_bubbles) EXPECT_LT(int(b->getBubbleColor()), 9);
    }
}

// A user's level table can ask for any count. No spawn brings more birds than one past the level's overflow
// (that many already lose it), the overflow itself is kept to what the board can hold, and counts are worked
// out in a wide type: min_add = 2147483647 or a range from -2e9 to 2e9 was undefined behaviour.
TEST_F(BoardTest, AbsurdSpawnCountsAreClamped) {
    const int most = BubbleManager::kMostBirds;
    const struct {
        const char* what;
        int initFunc, base, addCount, minAdd, maxAdd, overflow;
        size_t atStart, afterSpawn;
    } cases[] = {
        {"huge base", 2, 20000, 0, 0, 0, 50, 51, 51 + 3}, // a burst of 3 is replaced
        {"huge timed batch", 1, 3, 20000, 0, 0, 50, 3, 3 + 51},
        {"huge batch after a burst", 2, 3, 0, 20000, 20000, 50, 3, 3 + 51},
        {"largest int after a burst", 2, 3, 0, 2147483647, 2147483647, 50, 3, 3 + 51},
        {"largest int timed", 1, 0, 2147483647, 0, 0, 50, 0, 51},
        {"range across all ints", 2, 0, 0, -2000000000, 2000000000, 50, 0, 0},
        {"negative counts", 2, -5, 0, -7, -7, 50, 0, 0},
        // The row's own overflow holds the drop: the board fills to its own and plays on.
        {"huge overflow", 2, 20000, 0, 0, 0, 2000000000, size_t(most), size_t(most)},
        {"negative overflow", 2, 20000, 0, 0, 0, -20, 1, 1 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLogCapture log;
        Level_Data d = MakeLevel(9, c.initFunc, 1);
        d.bubble_base = c.base;
        d.interval = 1;
        d.add_count = c.addCount;
        d.min_add = c.minAdd;
        d.max_add = c.maxAdd;
        d.overflow = c.overflow;
        d.collect = 1000;
        AddLevel(d);
        BubbleManager* m = Board(9);
        EXPECT_LE(m->m_overflow, most);
        EXPECT_EQ(m->m_bubbles.size(), c.atStart);
        m->m_lastLinkCount = 3;
        m->UpdateBase(1.0f);
        if (c.what == std::string("range across all ints")) {
            EXPECT_LE(m->m_bubbles.size(), 51u);
        } else {
            EXPECT_EQ(m->m_bubbles.size(), c.afterSpawn);
        }
        m->ShootBubble(100000); // cut (again): the debug log tells it once a board
        EXPECT_EQ(log.count("BubbleManager: the level's"), 1) << log.text();
    }
    // Overflow 500 and a first drop of 310: the row plays on, so the cut board does too; and where the row's own
    // numbers lose (a drop past 500), the cut board loses as well.
    for (const int base : {310, 600}) {
        SCOPED_TRACE(base);
        DebugLogCapture log(false);
        Level_Data d = MakeLevel(9, 2, 1);
        d.bubble_base = base;
        d.overflow = 500;
        d.collect = 1000;
        AddLevel(d);
        BubbleManager* m = Board(9);
        EXPECT_EQ(m->m_bubbles.size(), base <= 500 ? size_t(most) : size_t(most) + 1);
        for (int i = 0; i < 3; ++i) m->update(1.0f / 60);
        EXPECT_EQ(m->m_result, base <= 500 ? LevelResult::Playing : LevelResult::Lost);
        EXPECT_EQ(log.count("BubbleManager: the level's overflow of 500 is cut to 300"), 1) << log.text();
    }
    // A star layout of more birds than the board can hold places what it can.
    std::vector<StarCell> many;
    for (int i = 0; i < 2 * most; ++i) many.push_back(StarCell{i % 5, i % 20, i / 20});
    AddStars(3, many);
    Level_Data d = MakeLevel(10, 0, 2);
    d.star_level = 3;
    AddLevel(d);
    EXPECT_EQ(Board(10)->m_starBubbles.size(), size_t(most));
}

TEST_F(BoardTest, ClearAndDestroyFreeEverything) {
    BubbleManager* m = Board(1);
    auto p = PlacePath(0, Snake(4));
    Drag(p);
    m->GenParts(5, 5, "Bird_02.png", 0);
    size_t children = layer->getChildrenCount();
    m->clear();
    EXPECT_TRUE(m->m_bubbles.empty());
    EXPECT_TRUE(m->m_linkList.empty());
    EXPECT_TRUE(m->m_objects.empty());
    EXPECT_EQ(m->m_border, nullptr);
    EXPECT_EQ(layer->getChildrenCount(), children - 5);
    m->Destroy();
    EXPECT_EQ(m->m_world, nullptr);
    frame(); // a board without a world steps nothing
    EXPECT_FALSE(m->MouseDown(b2Vec2(5, 5)));
    EXPECT_FALSE(m->MouseMove(b2Vec2(5, 5)));
    EXPECT_EQ(m->GetBall(b2Vec2(5, 5)), nullptr);
}

} // namespace
