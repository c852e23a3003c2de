// The level table and the star layouts as the game loads them from the archive: fifty levels with every
// column, goals and spawning that make a playable level, and layouts whose pinned birds neither overlap nor
// leave the container on a 640 x 1136 screen.
#include "ContentKit.h"

#include "board/BubbleManager.h"
#include "data/GoalType.h"
#include "data/Stage.h"
#include "data/xnCSVReader.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/Border.h"
#include "physics/PhysicWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

using content::ArchiveTest;

// Ids run from 1 to this number without a gap. Raising it touches the boss rule below: level 60
// would ask for goal type 4 + 60 / 10 = 10, beyond the nine types the tests look for.
constexpr int kLevelCount = 50;
// Looked up by name, so the order here need not match the file. "name" is free text, "interval"
// may have a fraction, and the rest must be whole numbers.
const char* const kColumns[] = {"id",         "bubbles",   "special", "init_func", "check_func", "bubble_base",
                                "interval",   "add_count", "min_add", "max_add",   "overflow",   "collect",
                                "star_level", "dead_sec",  "hp",      "name",      "two_stars",  "three_stars"};
// Goal types that lay out a star table on the board.
bool UsesStars(int checkFunc) { return HasStars(GoalTypeOf(checkFunc)); }
// From about 70 birds the pile in the container rises above the top of a 640 x 1136 screen.
constexpr int kBirdsOnScreen = 70;

class LevelsTest : public ArchiveTest {
protected:
    // The base set-up has to come first, because Stage::Create() reads its tables through the
    // archive mounted there.
    void SetUp() override {
        ArchiveTest::SetUp();
        ASSERT_TRUE(Stage::Create()) << "the level tables do not load from the archive";
        stage = Stage::shareStage();
        ASSERT_NE(stage, nullptr);
    }
    // Birds one spawn adds: the timer's batch, or the most a burst brings (net 0 when it replaces the burst).
    static int Batch(const Level_Data& d) { return d.init_func == 1 ? d.add_count : d.max_add; }
    // Birds the star layout adds to the first drop. A goal without stars counts 0, and so does a
    // missing layout, which the playable-level test reports on its own; its sums can then go on
    // without a null pointer.
    int StarCount(const Level_Data& d) const {
        if (!UsesStars(d.check_func)) return 0;
        const Stars* s = stage->GetStarLevel(d.star_level);
        return s ? int(s->cells.size()) : 0;
    }
    // Borrowed from Stage::shareStage(); the fixture does not delete it.
    Stage* stage = nullptr;
};

// Looks at the raw cells as well as the loaded levels, because a number in Level_Data no longer
// shows whether its cell was empty or malformed.
TEST_F(LevelsTest, FiftyLevelsWithEveryColumnFilled) {
    std::string bytes = ReadFromArchive("level.csv");
    xnCSVReader reader;
    ASSERT_TRUE(reader.Create(bytes.data(), int32_t(bytes.size()), "level.csv"));
    EXPECT_EQ(reader.rows.size(), size_t(kLevelCount)) << "level.csv data rows";
    for (const char* column : kColumns) {
        auto it = reader.columns.find(column);
        if (it == reader.columns.end()) {
            ADD_FAILURE() << "level.csv has no column " << column;
            continue;
        }
        for (const xnCSV_DATA* row : reader.rows) {
            // The column map turns a name into a cell index, which holds as long as a row has as
            // many cells as the header. The first cell labels the row in messages.
            const std::string& cell = row->values[size_t(it->second)];
            const std::string where = "level.csv row " + row->values[0] + ", column " + column;
            if (cell.empty()) {
                ADD_FAILURE() << where << " is empty";
            } else if (std::string(column) != "name") {
                // The parsers leave end at the first character they cannot use, so '\0' means the
                // whole cell was a number: "12a" stops at 'a', and "1.5" passes for interval but
                // stops at '.' in a whole-number column. An empty cell would pass too, which is
                // why it is caught before.
                char* end = nullptr;
                if (std::string(column) == "interval") std::strtod(cell.c_str(), &end);
                else std::strtol(cell.c_str(), &end, 10);
                EXPECT_EQ(*end, '\0') << where << " is not a number: \"" << cell << "\"";
            }
        }
    }

    EXPECT_EQ(stage->levels.size(), size_t(kLevelCount));
    for (int id = 1; id <= kLevelCount; ++id) {
        const Level_Data* d = stage->GetLevel(id);
        ASSERT_NE(d, nullptr) << "level " << id << " is missing";
        EXPECT_EQ(d->id, id);
    }
    // The id after the last one must be unknown, which shows that a lookup out of range gives null
    // and not some other level.
    EXPECT_EQ(stage->GetLevel(kLevelCount + 1), nullptr);
    EXPECT_EQ(stage->starLevels.size(), size_t(Stage::kStarTableCount));
    // gtest evaluates the streamed message just when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LevelsTest, GoalsAndSpawningMakePlayableLevels) {
    // Filled while the levels are walked and checked after the loop, to find goal types and star
    // tables that no level uses.
    std::set<int> goals, layoutsUsed;
    for (int id = 1; id <= kLevelCount; ++id) {
        const Level_Data* p = stage->GetLevel(id);
        ASSERT_NE(p, nullptr) << "level " << id;
        const Level_Data& d = *p;
        const std::string lv = "level " + std::to_string(id) + ": ";
        goals.insert(d.check_func);

        EXPECT_TRUE(d.bubbles >= 1 && d.bubbles <= 9) << lv << "bubbles " << d.bubbles;
        EXPECT_NE(GoalTypeOf(d.check_func), GoalType::None) << lv << "goal type " << d.check_func;
        EXPECT_TRUE(d.init_func == 1 || d.init_func == 2) << lv << "spawn mode " << d.init_func << " spawns nothing";
        EXPECT_GE(d.min_add, 0) << lv;
        EXPECT_LE(d.min_add, d.max_add) << lv << "min_add above max_add";
        // Mode 1 drops add_count birds once per interval, so both must be positive. In mode 2
        // neither column is checked; there Batch() goes by max_add.
        if (d.init_func == 1) {
            EXPECT_GT(d.interval, 0.0f) << lv << "timed spawning needs an interval";
            EXPECT_GE(d.add_count, 1) << lv << "timed spawning needs add_count";
        }
        // These checks are separate ifs, not a chain, so a goal that is of several kinds, such as
        // timed and counting birds, must satisfy the rule of each.
        if (CountsBirds(GoalTypeOf(d.check_func))) {
            EXPECT_GT(d.collect, 0) << lv << "nothing to collect";
        }
        if (IsTimed(GoalTypeOf(d.check_func))) {
            EXPECT_GT(d.dead_sec, 0) << lv << "no time limit";
        }
        if (IsBoss(GoalTypeOf(d.check_func))) {
            EXPECT_GT(d.hp, 0) << lv << "boss without hit points";
        }

        // Every tenth level is a boss level with a goal type of its own: level 10 needs 4 + 10 /
        // 10 = 5 and level 50 needs 4 + 50 / 10 = 9.
        const bool boss = id % 10 == 0;
        if (boss) {
            EXPECT_EQ(d.check_func, 4 + id / 10) << lv << "boss level with the wrong goal type";
        } else EXPECT_FALSE(IsBoss(GoalTypeOf(d.check_func))) << lv << "boss goal outside a boss level";

        if (UsesStars(d.check_func)) {
            layoutsUsed.insert(d.star_level);
            const Stars* s = stage->GetStarLevel(d.star_level);
            if (!s || s->cells.empty()) {
                ADD_FAILURE() << lv << "star layout " << d.star_level << " is missing or empty";
            } else {
                // Colours count from 0, so a level with bubbles = 5 spawns 0 to 4, and a star bird
                // of colour 5 would find no match among them.
                for (const StarCell& c : s->cells)
                    EXPECT_LT(c.value, d.bubbles)
                        << lv << "star_lv" << d.star_level << ".csv row " << c.row << " column " << c.column
                        << ": colour " << c.value << " is never spawned with " << d.bubbles << " colours";
            }
        }

        // The first drop (with the star birds) and the next spawn must fit under overflow, or the level is
        // lost before it starts; and it must be lost before the pile leaves the screen.
        const int start = d.bubble_base + StarCount(d);
        EXPECT_GE(d.bubble_base, 1) << lv << "no first drop";
        EXPECT_LE(start + Batch(d), d.overflow)
            << lv << "overflow " << d.overflow << " leaves no room after the first drop of " << d.bubble_base
            << " birds, " << StarCount(d) << " stars and a spawn of " << Batch(d);
        EXPECT_LT(d.overflow + Batch(d), kBirdsOnScreen)
            << lv << "overflow " << d.overflow << " lets the pile grow above the screen";
    }
    // The five boss levels already account for types 5 to 9, so types 1 to 4 have to come from the
    // ordinary levels.
    for (int goal = 1; goal <= 9; ++goal) {
        EXPECT_TRUE(goals.count(goal)) << "goal type " << goal << " never appears";
    }
    for (int id : Stage::kStarTableIds)
        EXPECT_TRUE(layoutsUsed.count(id)) << "star_lv" << id << ".csv serves no star level";
}

// The star layouts placed by the board itself on a 640 x 1136 screen, against the container's own edges.
class StarLayoutTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        // A failed ASSERT in the base set-up returns from that call alone, so the failure has to
        // be asked for here before a scene is built.
        if (HasFatalFailure()) return;
        eng::View::getInstance()->setFrameSize(640, 1136);
        auto* director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        // Frame and design resolution are the same size, which gives a scale of 1, so a design
        // unit is one pixel in the positions checked later.
        eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        // The sheet has to be in the frame cache before a board makes birds from its frames.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist"));
        scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        director->mainLoop(1.0 / 60);
    }
    eng::Scene* scene = nullptr;
    eng::Layer* layer = nullptr;
};

// Projects p onto the line through a and b; t is 0 at a and 1 at b, and the clamp makes a point
// beyond an end measure to that end. With a = (0, 0) and b = (4, 0), p = (2, 3) gives t = 8 / 16 =
// 0.5 and distance 3, while p = (7, 4) gives t = 28 / 16, clamped to 1, and distance 5. The ends
// must differ, or the division is by zero.
float SegmentDistance(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b) {
    b2Vec2 ab = b - a;
    float t = std::clamp(b2Dot(p - a, ab) / b2Dot(ab, ab), 0.0f, 1.0f);
    return b2Distance(p, a + t * ab);
}

// An unchecked downcast, so it must be given edge fixtures such as the container's sides. The
// vertices are in the body's own coordinates; comparing them with world positions, as below,
// relies on the container's body being unrotated at the origin.
const b2EdgeShape* Edge(const b2Fixture* f) { return static_cast<const b2EdgeShape*>(f->GetShape()); }

// Every level rates a win with one to three stars: the scores for two and three stars rise, and a score just
// short of each earns one star fewer.
TEST_F(LevelsTest, EveryLevelRatesItsWinsWithOneToThreeStars) {
    for (int id = 1; id <= kLevelCount; ++id) {
        const Level_Data* d = stage->GetLevel(id);
        ASSERT_NE(d, nullptr) << "level " << id;
        EXPECT_GT(d->two_stars, 0) << "level " << id;
        EXPECT_GT(d->three_stars, d->two_stars) << "level " << id;
        // Both thresholds are inclusive. With two_stars = 1000 and three_stars = 2000, scores 0
        // and 999 rate 1, 1000 and 1999 rate 2, and 2000 rates 3.
        EXPECT_EQ(d->StarsFor(0), 1) << "level " << id;
        EXPECT_EQ(d->StarsFor(d->two_stars - 1), 1) << "level " << id;
        EXPECT_EQ(d->StarsFor(d->two_stars), 2) << "level " << id;
        EXPECT_EQ(d->StarsFor(d->three_stars - 1), 2) << "level " << id;
        EXPECT_EQ(d->StarsFor(d->three_stars), 3) << "level " << id;
    }
}

// Checks each layout twice: first the table's cells against one another, then the bodies the board
// really places against the container's edges. A placement error in the board thus shows up even
// when the table is sound.
TEST_F(StarLayoutTest, PinnedBirdsStayApartInsideTheContainer) {
    ASSERT_EQ(eng::Director::getInstance()->getWinSize().width, 640.0f);
    ASSERT_EQ(eng::Director::getInstance()->getWinSize().height, 1136.0f);
    // Body positions and edges are in metres, so the screen height is converted once here; pixels
    // come back just for the messages.
    const float screenTop = 1136.0f / kPixelsPerMetre;
    const float tolerance = 0.01f; // metres: touching is allowed, overlapping is not

    for (int id : Stage::kStarTableIds) {
        const std::string name = "star_lv" + std::to_string(id) + ".csv";
        const Stars* stars = stage->GetStarLevel(id);
        ASSERT_NE(stars, nullptr) << name;
        EXPECT_FALSE(stars->cells.empty()) << name << " has no star cells";

        const auto& cells = stars->cells;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_TRUE(cells[i].value >= 0 && cells[i].value < kBubbleColorCount)
                << name << " row " << cells[i].row << " column " << cells[i].column << ": colour " << cells[i].value;
            // Starting at i + 1 compares each pair once and no cell with itself. Being 3 apart in
            // one direction is enough: a difference of 3 rows and 0 columns passes, 2 rows and 2
            // columns fails.
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const int dc = std::abs(cells[i].column - cells[j].column), dr = std::abs(cells[i].row - cells[j].row);
                EXPECT_TRUE(dc >= 3 || dr >= 3)
                    << name << ": cells (row " << cells[i].row << ", column " << cells[i].column << ") and (row "
                    << cells[j].row << ", column " << cells[j].column << ") are closer than 3 columns or 3 rows";
            }
        }

        // A board of no level is the bare container; the layout is then pinned into it as a star level does.
        BubbleManager board(layer);
        board.Create(0);
        ASSERT_NE(board.m_border, nullptr);
        board.CreateStarLevel(id);
        // Has to be fatal: the loop below takes one cell per bird through k and would run past the
        // end of cells if the board held more birds.
        ASSERT_EQ(board.m_starBubbles.size(), cells.size()) << name << ": not every cell became a star bird";

        const Border& border = *board.m_border;
        const b2Fixture* floorEdges[] = {border.m_bottomLeft, border.m_bottom, border.m_bottomRight};
        const b2Fixture* allEdges[] = {border.m_bottomLeft, border.m_bottom, border.m_bottomRight, border.m_left,
                                       border.m_right};
        // In the same order as allEdges, because the distance loop uses one index for both.
        const char* const edgeNames[] = {"left slope", "floor", "right slope", "left wall", "right wall"};
        // One vertex gives the wall's x, which supposes upright side walls.
        const float left = Edge(border.m_left)->m_vertex1.x, right = Edge(border.m_right)->m_vertex1.x;
        size_t k = 0;
        for (const Bubble* bird : board.m_starBubbles) {
            // Pairs birds with cells by position, so the messages name the right cell as long as
            // the board creates the birds in table order.
            const StarCell& cell = cells[k++];
            const std::string where =
                name + " row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column);
            ASSERT_NE(bird->getBody(), nullptr) << where;
            const b2Vec2 c = bird->getBody()->GetPosition();
            const float r = bird->m_fixture->GetShape()->m_radius;
            const std::string at = " (bird at " + std::to_string(int(c.x * kPixelsPerMetre)) + ", " +
                std::to_string(int(c.y * kPixelsPerMetre)) + " px)";

            EXPECT_TRUE(c.x > left && c.x < right) << where << " lies outside the side walls" << at;
            bool above = false;
            for (const b2Fixture* f : floorEdges) {
                const b2Vec2 a = Edge(f)->m_vertex1, b = Edge(f)->m_vertex2;
                // Interpolates the edge's height at the bird's x: an edge from (0, 4) to (2, 2) is
                // at 4 + (2 - 4) x 1 / 2 = 3 for x = 1, so a centre at 3.5 is above it. The span
                // test needs a.x below b.x, so the floor edges must run from left to right. A bird
                // over none of them leaves above false and fails. The distance check alone could
                // not tell which side of the floor a bird is on.
                if (c.x >= a.x && c.x <= b.x) above = above || c.y > a.y + (b.y - a.y) * (c.x - a.x) / (b.x - a.x);
            }
            EXPECT_TRUE(above) << where << " lies below the container's floor" << at;
            for (size_t e = 0; e < 5; ++e) {
                const b2EdgeShape* edge = Edge(allEdges[e]);
                // Clear of an edge means that the centre is at least a radius away from it; the
                // tolerance lets a bird rest against the edge despite rounding.
                EXPECT_GE(SegmentDistance(c, edge->m_vertex1, edge->m_vertex2), r - tolerance)
                    << where << " cuts into the " << edgeNames[e] << at;
            }
            // None of the five edges closes the top, so the bird's upper rim is held against the
            // screen height instead.
            EXPECT_LE(c.y + r, screenTop + tolerance) << where << " reaches above the top of the screen" << at;
        }
    }
}

} // namespace
