/*
 * Builds the cells of the level list from two sources: the player's progress decides how many rows
 * there are and which state each has, and the level table supplies the goal. tableCellAtIndex does
 * the assembly, taking the state from StateOfRow, the picture from PictureOfState and the words
 * from GoalLines. Goal texts pass through a format check before numbers are filled in, and
 * AddLabel shrinks whatever is too wide. Nothing is cached between calls, so a rebuilt row shows
 * the progress of that moment.
 */
#include "screens/LevelListViewSource.h"

#include "app/UIHelpers.h"
#include "data/GoalType.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A null from the table becomes an empty text, so callers can build strings from the result.
const char* Text(const char* key) {
    const char* text = LocalizedString::Share()->GetString(key);
    return text ? text : "";
}

const char* RowFont() {
    const char* font = LocalizedString::Share()->GetFont(false);
    return font ? font : "";
}

// The string tables are data: a format is filled only when it asks for nothing but (at most two) integers, so
// a broken table shows its text as it is instead of reading arguments that are not there.
// A text that asks for anything but at most two numbers is shown as it is.
bool TakesOnlyInts(const char* format) {
    // Steps over flags, width and precision of each conversion, then looks at its letter.
    // "%02d:%d" passes with two conversions and "%%" counts as none, while "%s", "%ld", "%*d" and
    // a third number are refused.
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The test for the end of the text must come first: strchr also finds the terminating
        // zero, so a lone "%" at the end would pass as a conversion and the loop would step beyond
        // the string.
        if (!*p || !std::strchr("diuxXo", *p)) return false;
        if (++conversions > 2) return false;
    }
    return true;
}

// Both values are handed on even when the text uses fewer, which is why one-number texts can leave
// b at 0 and texts without numbers are called with a dummy 0.
std::string Fill(const char* format, int a, int b = 0) {
    if (!format) return std::string();
    if (!TakesOnlyInts(format)) return format;
    const int values[] = {a, b};
    return FormatNumbers(format, values, 2);
}

// Returns null outside the record array, so StateOfRow can ask for the row before the first one.
const LevelRecord* Record(int i) {
    const PlayerInfo* player = PlayerInfo::share();
    if (!player || i < 0 || i >= PlayerInfo::kLevelCount) return nullptr;
    return &player->records[i];
}

int LevelCount() {
    const Stage* stage = Stage::shareStage();
    return stage ? int(stage->levels.size()) : 0;
}

// The width the glyphs of a label cover, outlines included, at scale 1.
float InkWidth(const eng::LabelBMFont* label) {
    // Takes the outermost left and right edges over all glyphs, as the first and last quad need
    // not hold the extremes. A label without glyphs has width 0.
    const auto& quads = label->glyphQuads();
    if (quads.empty()) return 0;
    float left = quads[0].rect.getMinX(), right = quads[0].rect.getMaxX();
    for (const auto& q : quads) {
        left = std::min(left, q.rect.getMinX());
        right = std::max(right, q.rect.getMaxX());
    }
    return right - left;
}

// A label centred at (x, y) at the given scale, or smaller when its glyphs would be wider than maxWidth.
eng::LabelBMFont* AddLabel(eng::Node* box, const std::string& text, float x, float y, float scale, float maxWidth) {
    eng::LabelBMFont* label = eng::LabelBMFont::create(text.c_str(), RowFont());
    label->setPosition(x, y);
    const float ink = InkWidth(label);
    // The ink is measured before the label is scaled. With ink 500, scale 0.6 and room for 240,
    // the 300 needed is too much and the scale drops to 240 / 500 = 0.48. Ink of 0 is excluded
    // from the division.
    if (ink * scale > maxWidth && ink > 0) scale = maxWidth / ink;
    label->setScale(scale);
    box->addChild(label);
    return label;
}

} // namespace

// A row is open when the level before it is completed, and the first needs no predecessor. With
// levels 0 to 4 completed, row 5 is open and row 6 locked. Completion is tested first, so a
// completed row stays so whatever precedes it.
LevelListViewSource::RowState LevelListViewSource::StateOfRow(int i) {
    const LevelRecord* rec = Record(i);
    if (rec && rec->completed) return kRowCompleted;
    const LevelRecord* before = Record(i - 1);
    if (i == 0 || (before && before->completed)) return kRowOpen;
    return kRowLocked;
}

const char* LevelListViewSource::PictureOfState(RowState state) {
    switch (state) {
    case kRowCompleted: return "Stage_Type_01.png";
    case kRowOpen: return "Stage_Type_02.png";
    default: return "Stage_Type_03.png";
    }
}

bool LevelListViewSource::GoalLines(int levelIndex, std::string& line1, std::string& line2, bool& bossLine) {
    // The outputs are cleared before any exit, so a false result leaves no text of an earlier row
    // behind.
    line1.clear();
    line2.clear();
    bossLine = false;
    const Stage* stage = Stage::shareStage();
    // The index is 0-based here but GetLevel takes the 1-based number.
    const Level_Data* level = stage ? stage->GetLevel(levelIndex + 1) : nullptr;
    if (!level) return false;
    int stars = 0;
    if (const Stars* layout = stage->GetStarLevel(level->star_level)) stars = int(layout->cells.size());
    // A limit of 150 seconds becomes 2 minutes and 30 seconds, the two numbers offered to the time
    // text.
    const int minutes = level->dead_sec / 60, seconds = level->dead_sec % 60;
    switch (GoalTypeOf(level->check_func)) {
    case GoalType::Birds:
        line1 = Fill(Text("target1"), level->collect);
        line2 = Fill(Text("target2"), 0);
        return true;
    case GoalType::Stars:
        line1 = Fill(Text("target5"), stars);
        line2 = Fill(Text("target2"), 0);
        return true;
    case GoalType::TimedBirds:
        line1 = Fill(Text("target1"), level->collect);
        line2 = Fill(Text("target3"), minutes, seconds);
        return true;
    case GoalType::TimedStars:
        line1 = Fill(Text("target5"), stars);
        line2 = Fill(Text("target3"), minutes, seconds);
        return true;
    case GoalType::Boss1:
    case GoalType::Boss2:
    case GoalType::Boss3:
    case GoalType::StarBoss:
    case GoalType::Boss5:
        line1 = Fill(Text("target4"), 0);
        bossLine = true;
        return true;
    case GoalType::None: return false;
    }
    // Reached when the goal type matches no case of the switch; the level then counts as having no
    // goal text.
    return false;
}

eng::Size LevelListViewSource::cellSizeForTable(eng::TableView*) {
    return eng::Size(eng::Director::getInstance()->getWinSize().width - 100, kCellHeight);
}

// The count comes from the progress and not from the level table, so tableCellAtIndex has to cope
// with an index the table does not cover.
unsigned LevelListViewSource::numberOfCellsInTableView(eng::TableView*) {
    const PlayerInfo* player = PlayerInfo::share();
    return player ? unsigned(player->GetLastLevel()) : 0u;
}

eng::TableViewCell* LevelListViewSource::tableCellAtIndex(eng::TableView* table, unsigned idx) {
    eng::TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    // A recycled cell still carries the box of the row it showed before, which must go before new
    // content is added.
    if (cell) cell->removeAllChildrenWithCleanup(true);
    else cell = eng::TableViewCell::create();
    // Tagged locked until the row proves playable, so the early return for an index past the level
    // table leaves an empty, locked cell and not the tag of its former row.
    cell->setTag(kLockedTag);
    const int i = int(idx);
    if (idx >= unsigned(LevelCount())) return cell;

    const RowState state = StateOfRow(i);
    const int playable = state == kRowLocked ? kLockedTag : kPlayableTag;
    const float winW = eng::Director::getInstance()->getWinSize().width;
    eng::Scale9Sprite* box = Create9Box(PictureOfState(state), int(winW - 100), int(kBoxHeight), true);
    cell->setTag(playable);
    if (!box) return cell;
    box->setPosition((winW - 100) / 2, 70);
    const eng::Size boxSize = box->boundingBox().size;
    const float boxW = boxSize.width, boxH = boxSize.height;

    // The number in a square at the left end of the box; the texts centred in the rest of it, shrunk when a
    // text is too wide for that place, so that number and text never meet.
    char number[16];
    std::snprintf(number, sizeof number, "%d", i + 1);
    AddLabel(box, number, boxH / 2, boxH / 2, 1.8f, boxH - kTextMargin);
    // For a box of 540 by 130 the number takes the left 130, the texts run from 142 to 528 (386
    // wide), and their centre is at 335, 95.
    const float textLeft = boxH + kTextMargin, textRight = boxW - kTextMargin;
    const float textWidth = std::max(textRight - textLeft, 0.0f);
    const int cx = int((textLeft + textRight) / 2), cy = int(boxH / 2 + 30);

    std::string line1, line2;
    bool boss = false;
    if (GoalLines(i, line1, line2, boss)) {
        if (boss) {
            AddLabel(box, line1, float(cx), float(cy - 15), 1.0f, textWidth);
        } else {
            AddLabel(box, line1, float(cx), float(cy), 0.6f, textWidth);
            AddLabel(box, line2, float(cx), float(cy - 30), 0.6f, textWidth);
        }
    }
    if (state == kRowCompleted) {
        char best[128];
        // Record(i) cannot be null here, since StateOfRow reports a row as completed only after
        // finding its record.
        std::snprintf(best, sizeof best, "%s : %d", Text("HighScore"), Record(i)->score);
        // The stars to the right of the best score; the two move left together where they would pass the text's
        // right end.
        const float starsWidth = Level_Data::kMostStars * kStarSize;
        eng::LabelBMFont* label =
            AddLabel(box, best, float(cx), boxH / 2 - 30, 0.6f, std::max(textWidth - starsWidth - kStarGap, 0.0f));
        // Uses the scale the label ended up with, as AddLabel may have reduced it. In the 540-wide
        // box with three stars, a half width of 60 gives 335 + 60 + 12 + 90 - 528 = -31, so
        // nothing moves; the widest label, half width 142, shifts 51 left, which puts its left
        // edge exactly at 142.
        const float half = InkWidth(label) * label->getScale() / 2;
        const float shift = std::max(float(cx) + half + kStarGap + starsWidth - textRight, 0.0f);
        label->setPositionX(float(cx) - shift);
        eng::Node* stars = eng::Node::create();
        stars->setPosition(float(cx) - shift + half + kStarGap, boxH / 2 - 30);
        box->addChild(stars, 0, kStarsTag);
        for (int k = 0; k < Level_Data::kMostStars; ++k) {
            const bool on = k < Record(i)->rating;
            if (eng::Sprite* star = CreateSpriteA(on ? "List_Star.png" : "List_Star_Off.png", false)) {
                // The half step centres each star in its 30-wide slot, at 15, 45, 75.
                star->setPosition(kStarSize * (float(k) + 0.5f), 0);
                stars->addChild(star, 0, on ? 1 : 0);
            }
        }
    }
    // The box is tagged with the 0-based level index, while the cell's own tag says whether the
    // row is playable.
    cell->addChild(box, 0, i);
    return cell;
}
