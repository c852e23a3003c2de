/*
 * Runs the CSV reader over small in-memory tables and temporary files and compares what it stores
 * with what was expected. A table of inputs drives one parameterised test of rows, columns and
 * count. A fixture with a ready-parsed table then checks lookups, a second parse, refused input
 * and clearing. The last tests work below the parser, adding rows and closing cells by hand, and
 * around it, reading and writing files. Throughout, a failed text lookup gives an empty string and
 * a failed row lookup gives null.
 */
#include "data/xnCSVReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Columns = std::map<std::string, int32_t>;

// One input and the full state expected after parsing it. The type is a plain int so that a case
// can hold a number with no separator of its own, such as 7, which must behave as a comma.
struct ParseCase {
    const char* name;
    int type;
    std::string input;
    int32_t columnCount;
    Columns columns;
    Rows rows;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

// The first line gives the column count, the second the names, and rows start at the third: "\n"
// alone yields a count of 1 and no names. Input without any line feed becomes one data row with a
// count of 0. A carriage return is dropped only right before a line feed, so "1\r,2\r\n" gives
// "1\r" and "2". Short rows are padded to the count and long ones kept whole. The first cell is
// the key and its first row wins, which is why the second blank line in BlankLinesFirstOnly
// vanishes: the key "" is already taken.
const ParseCase kParseCases[] = {
    {"CrLfExample",
     0,
     "Level,Shots\r\nid,count\r\n1,30\r\n2\r\n",
     2,
     {{"id", 0}, {"count", 1}},
     {{"1", "30"}, {"2", ""}}},
    {"ShortRowPaddedLongRowWhole",
     0,
     "a,b,c\nk,x,y\n1\n2,p,q,r,s\n",
     3,
     {{"k", 0}, {"x", 1}, {"y", 2}},
     {{"1", "", ""}, {"2", "p", "q", "r", "s"}}},
    {"DuplicateKeyFirstWins", 0, "c,c\nk,v\n1,a\n1,b\n2,c\n", 2, {{"k", 0}, {"v", 1}}, {{"1", "a"}, {"2", "c"}}},
    {"EmptyNameAtThree", 0, "a,b,c,d,e\nk,x,y,,z\n", 5, {{"k", 0}, {"x", 1}, {"y", 2}, {"_col_3", 3}, {"z", 4}}, {}},
    {"RepeatedNameFirstKeeps", 0, "a,b,c\nk,n,n\n", 3, {{"k", 0}, {"n", 1}}, {}},
    {"TokenSeparator", 2, "h\nk\na{@_@}b{@_@}c\nx,y\tz{@_@}q\n", 1, {{"k", 0}}, {{"a", "b", "c"}, {"x,y\tz", "q"}}},
    {"TokenPartialAtEnd", 2, "h\nk\na{@_", 1, {{"k", 0}}, {{"a{@_"}}},
    {"TokenOverlappingPrefix", 2, "h\nk\na{@_{@_@}b\n", 1, {{"k", 0}}, {{"a{@_", "b"}}},
    {"TabSeparator", 1, "h\th\nk\tv\n1\t2,3\n", 2, {{"k", 0}, {"v", 1}}, {{"1", "2,3"}}},
    {"UnknownTypeIsComma", 7, "h,h\nk,v\n1,2\n", 2, {{"k", 0}, {"v", 1}}, {{"1", "2"}}},
    {"CarriageReturnOnlyIsOneRow", 0, "h,h\rk,v\r1,2\r", 0, {}, {{"h", "h\rk", "v\r1", "2\r"}}},
    {"LoneCarriageReturnInCell", 0, "h\nk\na\rb,c\n", 1, {{"k", 0}}, {{"a\rb", "c"}}},
    {"CarriageReturnBeforeSeparator", 0, "h\nk\n1\r,2\r\n", 1, {{"k", 0}}, {{"1\r", "2"}}},
    {"UnterminatedLastLine", 0, "h,h\nk,v\n1,2", 2, {{"k", 0}, {"v", 1}}, {{"1", "2"}}},
    {"OneLineWithoutLineEnd", 0, "a,b", 0, {}, {{"a", "b"}}},
    {"TrailingSeparatorAtEnd", 0, "h,h,h\nk,v,w\n1,2,", 3, {{"k", 0}, {"v", 1}, {"w", 2}}, {{"1", "2", ""}}},
    {"SeparatorBeforeLineFeed", 0, "h,h\nk,v\n1,\n", 2, {{"k", 0}, {"v", 1}}, {{"1", ""}}},
    {"BlankLinesFirstOnly", 0, "h,h\nk,v\n\n1,2\n\n", 2, {{"k", 0}, {"v", 1}}, {{"", ""}, {"1", "2"}}},
    {"OnlyLineFeed", 0, "\n", 1, {}, {}},
    {"SpacesKeptUtf8PassesThrough",
     0,
     "h,h\nk, v \n \xe9\xb8\x9f , x\n",
     2,
     {{"k", 0}, {" v ", 1}},
     {{" \xe9\xb8\x9f ", " x"}}},
    {"NamesCaseSensitive", 0, "h,h\nId,id\n1,2\n", 2, {{"Id", 0}, {"id", 1}}, {{"1", "2"}}},
};

class CsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, RowsColumnsAndCount) {
    const ParseCase& c = GetParam();
    xnCSVReader reader;
    reader.SetType(static_cast<xnCSVReader::XNCSV_TYPE>(c.type));
    ASSERT_TRUE(reader.Create(c.input.data(), static_cast<int32_t>(c.input.size()), "case"));
    EXPECT_EQ(reader.columnCount, c.columnCount);
    EXPECT_EQ(reader.columns, c.columns);
    // The sizes must match before the loop indexes both lists; a mismatch ends the test here.
    ASSERT_EQ(reader.rows.size(), c.rows.size());
    ASSERT_EQ(reader.keyIndex.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(reader.rows[i]->values, c.rows[i]) << "row " << i;
        EXPECT_EQ(reader.rows[i]->row, static_cast<int32_t>(i));
        // Compares pointers: the lookup must return the stored row itself, not an equal one.
        EXPECT_EQ(reader.FindValue(c.rows[i][0]), reader.rows[i]);
    }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CsvParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A parsed table with two irregular spots: the third column has no name, so it becomes "_col_2",
// and row "2" has one cell, so it is padded to three.
struct CsvLookup : ::testing::Test {
    void SetUp() override {
        const std::string table = "Level,Shots,Extra\nid,count,\n1,30,x\n2\n";
        ASSERT_TRUE(reader.Create(table.data(), static_cast<int32_t>(table.size()), "level"));
    }
    xnCSVReader reader;
};

TEST_F(CsvLookup, ByKeyAndName) {
    EXPECT_EQ(reader.FindValue("1", "count"), "30");
    // A padded cell reads the same as a missing key or column; only the row lookup tells them
    // apart.
    EXPECT_EQ(reader.FindValue("2", "count"), "");
    EXPECT_EQ(reader.FindValue("1", "Count"), ""); // names are case-sensitive
    EXPECT_EQ(reader.FindValue("3", "count"), "");
    EXPECT_EQ(reader.FindValue("1", "_col_2"), "x");
    EXPECT_EQ(reader.FindValue("3"), nullptr);
}

TEST_F(CsvLookup, ByRowNumber) {
    EXPECT_EQ(reader.FindValue(0, std::string("id")), "1");
    EXPECT_EQ(reader.FindValue(1, std::string("count")), "");
    EXPECT_EQ(reader.FindValue(2, std::string("id")), "");
    EXPECT_EQ(reader.FindValue(-1, std::string("id")), "");
    EXPECT_EQ(reader.FindValue(0, std::string("nope")), "");
    EXPECT_EQ(reader.FindValue(1), reader.rows[1]);
    EXPECT_EQ(reader.FindValue(2), nullptr);
    EXPECT_EQ(reader.FindValue(-1), nullptr);
}

// The number is the cell's index, but 0 is refused: in row {"1", "30", "x"}, column 1 gives "30"
// and 2 gives "x", while the key in cell 0 cannot be read by number. Row numbers do start at 0.
TEST_F(CsvLookup, ColumnNumbersStartAtOne) {
    const struct {
        int32_t row, column;
        const char* expected;
    } cases[] = {{0, 0, ""}, {0, 1, "30"}, {0, 2, "x"}, {0, 3, ""}, {0, -1, ""}, {1, 1, ""}, {2, 1, ""}, {-1, 1, ""}};
    for (const auto& c : cases) EXPECT_EQ(reader.FindValue(c.row, c.column), c.expected) << c.row << "," << c.column;
}

// Here index 0 is valid, unlike in the lookup by column number.
TEST_F(CsvLookup, ColumnNames) {
    EXPECT_EQ(reader.GetColName(0), "id");
    EXPECT_EQ(reader.GetColName(2), "_col_2");
    EXPECT_EQ(reader.GetColName(3), "");
}

// Row numbers continue across parses: "2,dup" is dropped for its taken key and uses up no number,
// so "3" becomes row 2. It is padded to the new count of 4.
TEST_F(CsvLookup, SecondParseAppendsRowsAndReplacesColumns) {
    const std::string more = "A,B,C,D\nid,n,m,o\n2,dup\n3,y\n";
    ASSERT_TRUE(reader.Create(more.data(), static_cast<int32_t>(more.size()), "more"));
    EXPECT_EQ(reader.columnCount, 4);
    EXPECT_EQ(reader.columns, (Columns{{"id", 0}, {"n", 1}, {"m", 2}, {"o", 3}}));
    ASSERT_EQ(reader.rows.size(), 3u); // "2" was taken by the first table
    EXPECT_EQ(reader.rows[2]->values, (std::vector<std::string>{"3", "y", "", ""}));
    EXPECT_EQ(reader.rows[2]->row, 2);
}

TEST_F(CsvLookup, RejectedInputChangesNothing) {
    EXPECT_FALSE(reader.Create(nullptr, 10, "null"));
    EXPECT_FALSE(reader.Create("x", 0, "empty"));
    EXPECT_FALSE(reader.Create("x", -1, "negative"));
    EXPECT_EQ(reader.rows.size(), 2u);
    EXPECT_EQ(reader.columnCount, 3);
}

// A reader used again after Destroy still has the tab type, so a caller wanting another separator
// has to set it.
TEST_F(CsvLookup, DestroyKeepsCountAndType) {
    reader.SetType(xnCSVReader::XNCSV_TYPE_TAB);
    reader.Destroy();
    EXPECT_TRUE(reader.rows.empty());
    EXPECT_TRUE(reader.keyIndex.empty());
    EXPECT_TRUE(reader.columns.empty());
    EXPECT_EQ(reader.columnCount, 3);
    EXPECT_EQ(reader.GetType(), xnCSVReader::XNCSV_TYPE_TAB);
}

// NewAddValue takes the first cell as the key and takes over the row even when it refuses it, so
// rows passed to it must come from new and not be touched after a refusal.
TEST(CsvRows, AddingRows) {
    xnCSVReader reader;
    EXPECT_FALSE(reader.NewAddValue(new xnCSV_DATA)); // no cells: destroyed
    EXPECT_FALSE(reader.AddValue("k", nullptr));
    auto* first = new xnCSV_DATA{{"k", "1"}, 0};
    EXPECT_TRUE(reader.NewAddValue(first));
    EXPECT_FALSE(reader.NewAddValue(new xnCSV_DATA{{"k", "2"}, 0})); // key taken: destroyed
    auto* other = new xnCSV_DATA{{"ignored"}, 0};
    EXPECT_TRUE(reader.AddValue("own", other)); // the key need not be the first cell
    // The row was built with number 0; adding it overwrote that with its position. The refused row
    // before it left no gap.
    EXPECT_EQ(other->row, 1);
    EXPECT_EQ(reader.FindValue("own"), other);
    EXPECT_EQ(reader.FindValue("k"), first);
}

// The second argument is the separator's length, cut from the end of the text: "abc{@_@}" less 5
// leaves "abc". Text shorter than the separator adds no cell, while text that is only the
// separator adds an empty one.
TEST(CsvRows, ClosingCells) {
    xnCSVReader reader;
    xnCSV_DATA row;
    std::string cell = "abc{@_@}";
    reader.NewGetValue(cell, 5, &row);
    std::string tooShort = "ab";
    reader.NewGetValue(tooShort, 5, &row);
    std::string exact = ",";
    reader.NewGetValue(exact, 1, &row);
    EXPECT_EQ(row.values, (std::vector<std::string>{"abc", ""}));
}

TEST(CsvFiles, ReadSaveAndCreateFromPath) {
    TempDir dir;
    const std::string table = "h,h\nk,v\n1,2\n";
    EXPECT_TRUE(xnCSVReader::SaveToFile(dir.file("t.csv"), table.data(), static_cast<int32_t>(table.size())));
    EXPECT_EQ(dir.read("t.csv"), table);

    int32_t size = -1;
    char* bytes = xnCSVReader::ReadFile(dir.file("t.csv").c_str(), size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, size), table);
    // The caller owns the buffer and releases it with free, not delete.
    std::free(bytes);

    xnCSVReader reader;
    EXPECT_TRUE(reader.Create(dir.file("t.csv")));
    EXPECT_EQ(reader.FindValue("1", "v"), "2");
}

TEST(CsvFiles, Failures) {
    TempDir dir;
    dir.write("empty.csv", "");
    // Starts at -1 to show that a failed read sets the size to 0.
    int32_t size = -1;
    EXPECT_EQ(xnCSVReader::ReadFile(dir.file("missing.csv").c_str(), size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(xnCSVReader::ReadFile(dir.file("empty.csv").c_str(), size), nullptr);
    // A FIFO is no table and is not opened: opening it would wait for a writer for ever (the child that tries
    // is stopped after a few seconds).
    const std::string fifo = dir.file("fifo.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the read blocks, the alarm's signal kills the child, WIFEXITED is then false and the
        // test fails instead of hanging.
        alarm(5);
        int32_t got = -1;
        // _exit skips destructors and exit handlers, so the child does not remove the temporary
        // folder the parent still uses.
        _exit(xnCSVReader::ReadFile(fifo.c_str(), got) == nullptr && got == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reading a FIFO did not come back";

    xnCSVReader reader;
    EXPECT_FALSE(reader.Create(std::string()));
    EXPECT_FALSE(reader.Create(dir.file("missing.csv")));
    EXPECT_FALSE(reader.Create(dir.file("empty.csv")));

    // Saving refuses a zero size, null bytes and an empty path, and does not create missing
    // folders.
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("x"), "a", 0));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("x"), nullptr, 1));
    EXPECT_FALSE(xnCSVReader::SaveToFile("", "a", 1));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("no/such/folder"), "a", 1));
}

} // namespace
