/*
 * Checks how Stage turns CSV tables into levels and star grids, by writing small tables to a
 * temporary folder and loading them through Create. The fixture points the resource root at that
 * folder, records message boxes and writes a star table for each listed id, so a test adds
 * level.csv and alters just what it is about. Stage is one shared object: Create loads it,
 * shareStage hands it out, and Destroy has to come before a second Create within a test. Lookups
 * by id give null for what was not loaded.
 */
#include "data/Stage.h"
#include "tests/support/TempDir.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace {

// Captions, then the names in a shuffled order with an unused column; the key column is not "id".
const char kLevelHead[] =
    "Row,Name,Hp,Id,Colours,Special,Init,Check,Base,Interval,Add,Min,Max,Overflow,Collect,Star,Dead,Note\n"
    "row,name,hp,id,bubbles,special,init_func,check_func,bubble_base,interval,add_count,min_add,max_add,overflow,"
    "collect,star_level,dead_sec,note\n";

// The cells follow the column order of kLevelHead and have to change with it. Key, name and id
// vary and hp is ten times the id, so LevelRow("b", 2) gives b,lv,20,2,5,0,1,1,20,1.5 and so on: 5
// bubbles and an interval of 1.5.
std::string LevelRow(const std::string& key, int id, const std::string& name = "lv") {
    char buf[256];
    // A row longer than 255 characters would be cut here and lose its line end, joining it to the
    // next row.
    std::snprintf(buf, sizeof buf, "%s,%s,%d,%d,5,0,1,1,20,1.5,3,0,0,70,40,0,0,x\n", key.c_str(), name.c_str(), id * 10,
                  id);
    return buf;
}

// Both header rows have one label column followed by 20 grid columns, a to t; a cell's column
// number in the loaded grid counts from a as 0.
std::string StarTable(const std::string& rows) {
    return "r,c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17,c18,c19,c20\n"
           "row,a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t\n" +
        rows;
}

struct StageTest : ::testing::Test {
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(dir.path());
        // The handler gets message then title, but the pair is stored title first, which is the
        // order the checks on boxes use.
        eng::setMessageBoxHandler([this](const std::string& m, const std::string& t) { boxes.emplace_back(t, m); });
        // One absent star table makes Create fail, so each listed id gets a minimal one: a single
        // row labelled 0 with the value 1 in the first grid column. level.csv is left out on
        // purpose; a test that wants it writes it.
        for (int id : Stage::kStarTableIds) WriteStar(id, "0,1\n");
    }
    // Runs after a failed ASSERT too. A Stage left over from one test would make Create return
    // false in the next.
    void TearDown() override { ReleaseGameWorld(); }
    void WriteLevels(const std::string& rows) { dir.write("level.csv", kLevelHead + rows); }
    void WriteStar(int id, const std::string& rows) {
        char name[32];
        std::snprintf(name, sizeof name, "star_lv%d.csv", id);
        dir.write(name, StarTable(rows));
    }
    void RemoveStar(int id) {
        char name[32];
        std::snprintf(name, sizeof name, "star_lv%d.csv", id);
        std::remove(dir.file(name).c_str());
    }

    TempDir dir;
    std::vector<std::pair<std::string, std::string>> boxes;
};

TEST_F(StageTest, LoadsEveryFieldByColumnName) {
    // The third row probes the number parsing: " -7" is -7, "12abc" stops at 12, "+4" is 4,
    // "0.25e1" is 2.5, and both the empty add_count and "x1" become 0 without a message box.
    WriteLevels(LevelRow("a", 1) + LevelRow("b", 2, "Second level") +
                "c,odd, -7,3,12abc,+4,2,9,  8,0.25e1,,x1,-0,70,1,49,30,\n");
    ASSERT_TRUE(Stage::Create());
    Stage* stage = Stage::shareStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(stage->levels.size(), 3u);
    EXPECT_EQ(stage->GetLevel(2)->name, "Second level");
    EXPECT_FLOAT_EQ(stage->GetLevel(1)->interval, 1.5f);

    const Level_Data* l = stage->GetLevel(3);
    ASSERT_NE(l, nullptr);
    const std::pair<const char*, int32_t> ints[] = {{"id", l->id},
                                                    {"hp", l->hp},
                                                    {"bubbles", l->bubbles},
                                                    {"special", l->special},
                                                    {"init_func", l->init_func},
                                                    {"check_func", l->check_func},
                                                    {"bubble_base", l->bubble_base},
                                                    {"add_count", l->add_count},
                                                    {"min_add", l->min_add},
                                                    {"max_add", l->max_add},
                                                    {"overflow", l->overflow},
                                                    {"collect", l->collect},
                                                    {"star_level", l->star_level},
                                                    {"dead_sec", l->dead_sec}};
    // Matched to ints by position, so a field added to one list needs its value at the same place
    // in the other.
    const int32_t expected[] = {3, -7, 12, 4, 2, 9, 8, 0, 0, 0, 70, 1, 49, 30};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
        EXPECT_EQ(ints[i].second, expected[i]) << ints[i].first;
    EXPECT_FLOAT_EQ(l->interval, 2.5f);
    EXPECT_EQ(l->name, "odd");
}

// The star thresholds are two more columns anywhere in the row; a table without them (an older one) rates every
// win one star.
TEST_F(StageTest, StarThresholdsAreReadBesideTheOtherColumns) {
    // The goal column sits between the two thresholds, so reading by position would mix them up.
    // Level 2 has 0 for three stars, which means that rating cannot be reached, not that any score
    // earns it.
    dir.write("level.csv", "Id,3 stars,Goal,2 stars\nid,three_stars,check_func,two_stars\n1,900,1,400\n2,0,1,300\n");
    ASSERT_TRUE(Stage::Create());
    const Level_Data* rated = Stage::shareStage()->GetLevel(1);
    ASSERT_NE(rated, nullptr);
    EXPECT_EQ(rated->two_stars, 400);
    EXPECT_EQ(rated->three_stars, 900);
    // Takes the scores on both sides of each limit: 399 gives one star and 400 two, 899 two and
    // 900 three. A threshold is met by reaching it, and even a negative score keeps one star.
    const struct {
        int32_t score, stars;
    } cases[] = {{-10, 1}, {0, 1}, {399, 1}, {400, 2}, {899, 2}, {900, 3}, {100000, 3}};
    for (const auto& c : cases) EXPECT_EQ(rated->StarsFor(c.score), c.stars) << c.score;
    EXPECT_EQ(Stage::shareStage()->GetLevel(2)->StarsFor(5000), 2) << "no score for three stars: two at most";
    // Without this the next Create would return false and the old levels would stay in place.
    Stage::Destroy();

    WriteLevels(LevelRow("a", 1));
    ASSERT_TRUE(Stage::Create());
    const Level_Data* old = Stage::shareStage()->GetLevel(1);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->two_stars, 0);
    EXPECT_EQ(old->three_stars, 0);
    EXPECT_EQ(old->StarsFor(100000), 1);
}

TEST_F(StageTest, LevelLookupBounds) {
    WriteLevels(LevelRow("a", 1) + LevelRow("b", 2) + LevelRow("c", 3));
    ASSERT_TRUE(Stage::Create());
    Stage* stage = Stage::shareStage();
    for (int id : {0, -1, 4}) EXPECT_EQ(stage->GetLevel(id), nullptr) << id;
    ASSERT_NE(stage->GetLevel(3), nullptr);
    EXPECT_EQ(stage->GetLevel(3)->id, 3);
}

// Two rows are read, so id 5 lies beyond the number of levels and the lookup gives null although
// the table has a row for it. Ids need to run from 1 without gaps.
TEST_F(StageTest, GapMakesTheHighestLevelUnreachable) {
    WriteLevels(LevelRow("a", 1) + LevelRow("b", 5));
    ASSERT_TRUE(Stage::Create());
    EXPECT_NE(Stage::shareStage()->GetLevel(1), nullptr);
    EXPECT_EQ(Stage::shareStage()->GetLevel(5), nullptr);
}

// The empty line is read as a row with no cells, so its id and other numbers are 0. It takes a
// place in the map under key 0, making three entries, yet GetLevel still refuses id 0.
TEST_F(StageTest, BlankLineIsALevelZeroThatCounts) {
    WriteLevels(LevelRow("a", 1) + "\n" + LevelRow("b", 2));
    ASSERT_TRUE(Stage::Create());
    Stage* stage = Stage::shareStage();
    ASSERT_EQ(stage->levels.size(), 3u);
    // Asserted first because indexing the map with an absent key would insert a null entry, and
    // the next line would dereference it.
    ASSERT_EQ(stage->levels.count(0), 1u);
    EXPECT_EQ(stage->levels[0]->bubbles, 0);
    EXPECT_EQ(stage->GetLevel(0), nullptr);
    EXPECT_NE(stage->GetLevel(2), nullptr);
}

TEST_F(StageTest, LaterRowWithSameIdOverwrites) {
    WriteLevels(LevelRow("a", 1, "first") + LevelRow("b", 1, "second"));
    ASSERT_TRUE(Stage::Create());
    ASSERT_EQ(Stage::shareStage()->levels.size(), 1u);
    EXPECT_EQ(Stage::shareStage()->GetLevel(1)->name, "second");
}

TEST_F(StageTest, StarCells) {
    WriteLevels(LevelRow("a", 1));
    // After the 1 come 19 commas, so 20 lands in column 19, the last of the grid, and 21 falls
    // outside it.
    std::string wide = "r2,1" + std::string(18, ',') + ",20,21\n"; // a 21st grid cell is ignored
    // Rows are numbered by the order in which they are accepted, not by label: r2 becomes row 1,
    // and r3 becomes row 2 because the repeated r0 takes no number. An empty cell is skipped, as
    // between 3 and 5, while a cell of spaces still yields an entry with value 0.
    WriteStar(2, "r0,3,,5\n" + wide + "r0,9,9,9\nr3,  ,x\n");
    WriteStar(4, "");
    ASSERT_TRUE(Stage::Create());
    Stage* stage = Stage::shareStage();

    const Stars* stars = stage->GetStarLevel(2);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->id, 2);
    // The repeated label "r0" contributes nothing; a cell of spaces or letters reads as 0.
    const std::vector<std::tuple<int, int, int>> expected = {{3, 0, 0},   {5, 2, 0}, {1, 0, 1},
                                                             {20, 19, 1}, {0, 0, 2}, {0, 1, 2}};
    ASSERT_EQ(stars->cells.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::make_tuple(stars->cells[i].value, stars->cells[i].column, stars->cells[i].row), expected[i])
            << i;
    }
    // A table with headers alone still gives an object, with no cells; null is for an id that has
    // no table, such as 3.
    ASSERT_NE(stage->GetStarLevel(4), nullptr);
    EXPECT_TRUE(stage->GetStarLevel(4)->cells.empty());
    EXPECT_EQ(stage->GetStarLevel(3), nullptr);
    EXPECT_EQ(stage->starLevels.size(), 20u);
}

TEST_F(StageTest, MissingStarTableStopsLoading) {
    WriteLevels(LevelRow("a", 1));
    // Star tables load in list order and stop at the first failure, so 2 and 4 are there while 9
    // and 49, which exist on disk, are not. Levels were read before them and stay usable.
    RemoveStar(7);
    EXPECT_FALSE(Stage::Create());
    Stage* stage = Stage::shareStage();
    ASSERT_NE(stage, nullptr); // registered even though loading failed
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"Load Failed", "Load level.csv failed"}));
    EXPECT_NE(stage->GetStarLevel(2), nullptr);
    EXPECT_NE(stage->GetStarLevel(4), nullptr);
    for (int id : {7, 9, 49}) EXPECT_EQ(stage->GetStarLevel(id), nullptr) << id;
    EXPECT_NE(stage->GetLevel(1), nullptr);
}

TEST_F(StageTest, MissingOrEmptyLevelTable) {
    // The first pass has no level.csv, since SetUp does not write it; the second has one of zero
    // bytes. Both stop before any star table is read.
    for (bool empty : {false, true}) {
        if (empty) dir.write("level.csv", "");
        boxes.clear();
        EXPECT_FALSE(Stage::Create());
        ASSERT_NE(Stage::shareStage(), nullptr);
        EXPECT_TRUE(Stage::shareStage()->levels.empty());
        EXPECT_TRUE(Stage::shareStage()->starLevels.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, "Load Failed");
        EXPECT_EQ(boxes[0].second, "Load level.csv failed");
        // Lets the second pass create its own Stage, and shows that shareStage does not make one
        // by itself.
        Stage::Destroy();
        EXPECT_EQ(Stage::shareStage(), nullptr);
    }
}

TEST_F(StageTest, CreateOnlyOnce) {
    WriteLevels(LevelRow("a", 1));
    EXPECT_TRUE(Stage::Create());
    Stage* first = Stage::shareStage();
    // The refused call neither replaces the object nor loads it again, so pointers taken earlier
    // stay valid.
    EXPECT_FALSE(Stage::Create());
    EXPECT_EQ(Stage::shareStage(), first);
    EXPECT_EQ(first->levels.size(), 1u);
}

} // namespace
