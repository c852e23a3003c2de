#pragma once
// The rows of the level list: one per level the player has reached, each with the level number, its goal in
// words and, once completed, the best score with the level's stars beside it. Rows read the progress each time
// they are built.
#include "engine/TableView.h"

#include <string>

class LevelListViewSource : public eng::TableViewDataSource {
public:
    static constexpr float kCellHeight = 140;
    static constexpr float kBoxHeight = 130;
    // Between the number's square at the left of a row and its texts, and between the texts and the right end.
    static constexpr float kTextMargin = 12;
    static constexpr int kLockedTag = 0;
    static constexpr int kPlayableTag = 1;
    // Inside a completed row's box: the holder of its three stars, left to right, each tagged 1 when earned.
    static constexpr int kStarsTag = 1000;
    static constexpr float kStarSize = 30, kStarGap = 12;

    enum RowState { kRowCompleted, kRowOpen, kRowLocked };
    // The state of the row of 0-based level index i, from the progress.
    static RowState StateOfRow(int i);
    static const char* PictureOfState(RowState state);
    // The goal of a level in words: up to two lines (the second empty when there is none). False when the level
    // has no goal text. bossLine: a boss level's single line.
    static bool GoalLines(int levelIndex, std::string& line1, std::string& line2, bool& bossLine);

    eng::Size cellSizeForTable(eng::TableView* table) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(eng::TableView* table) override;
};
