/*
 * Fills an alert dialog with the player's scores. Show guards against a second dialog and passes
 * the name to create, which runs initBoard. That first lets the AlertLayer base build a dialog
 * carrying the total, then adds a heading and the score rows to the base's menu node, so they
 * belong to the dialog's content. Everything is read once from PlayerInfo; an open board does not
 * follow later changes.
 */
#include "screens/LocalBoard.h"

#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "platform/ObjCalls.h"

#include <vector>

namespace {

const float kHeadingSize = 40;
const float kRowSize = 28;
const float kRowHeight = 34;
const eng::Color3B kLevelColour(255, 214, 120);

// The text with its first "%s" or "%d" replaced by value. Table texts are not used as printf formats, so a
// broken table cannot misuse the arguments.
std::string Fill(const char* pattern, const std::string& value) {
    // "%s" is looked for first and "%d" only if that is absent. One replacement is made and the
    // result is not scanned again, so a player name that itself contains "%d" stays as it is. A
    // text with neither token is returned unchanged and a null one as empty.
    std::string text = pattern ? pattern : "";
    for (const char* token : {"%s", "%d"}) {
        const size_t at = text.find(token);
        if (at != std::string::npos) return text.replace(at, 2, value);
    }
    return text;
}

const char* Text(const char* key) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetString(key) : "";
}

const char* PlainFont() {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetFont(true) : "";
}

eng::LabelTTF* Label(const std::string& text, float size, eng::TextAlignment alignment, const eng::Vec2& anchor) {
    eng::LabelTTF* label = eng::LabelTTF::create(text.c_str(), PlainFont(), size);
    label->setHorizontalAlignment(alignment);
    label->setAnchorPoint(anchor);
    return label;
}

} // namespace

void LocalBoard::Show() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // The tag lookup is what keeps the board single, so the dialog has to be added to the scene
    // under the same tag.
    if (!scene || scene->getChildByTag(kTag)) return;
    const char* name = ObjCalls::GetPlayerName();
    if (LocalBoard* board = create(name ? name : "")) scene->addChild(board, 100, kTag);
}

LocalBoard* LocalBoard::create(const std::string& playerName) {
    return eng::createWith<LocalBoard>(&LocalBoard::initBoard, playerName);
}

bool LocalBoard::initBoard(const std::string& playerName) {
    const PlayerInfo* player = PlayerInfo::share();
    // Without a player object the board still opens, with a total of 0 and the text for no
    // completed levels.
    const long long total = player ? player->GetTotalScore() : 0;
    // The dialog answers itself: OK only closes it.
    if (!init("", Fill(Text("LocalBoardTotal"), std::to_string(total)).c_str(), kTag, this, ALERT_OK,
              eng::TextAlignment::Left))
        return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // This node is made by the base's init, so it can be fetched only after that call succeeded.
    eng::Node* content = getChildByTag(kMenuTag);
    if (!content) return false;

    // A player without a name (no account name, or the superuser's) is "Player".
    const std::string heading =
        Fill(Text("LocalBoardTitle"), playerName.empty() ? std::string(Text("LocalBoardPlayer")) : playerName);
    eng::LabelTTF* title = Label(heading, kHeadingSize, eng::TextAlignment::Center, eng::Vec2(0.5f, 0.5f));
    title->setPosition(win.width / 2, win.height - 150);
    content->addChild(title, 0, kHeadingTag);

    // Completed levels in up to three columns, top to bottom, then left to right, the columns in use centred;
    // each row a level number and its best score.
    eng::Node* rows = eng::Node::create();
    content->addChild(rows, 0, kRowsTag);
    // The indices are gathered first because the number of columns, and with it the left edge,
    // must be known before the first row is placed.
    std::vector<int> completed;
    for (int i = 0; player && i < PlayerInfo::kLevelCount; ++i)
        if (player->records[i].completed) completed.push_back(i);
    const float top = win.height - 240;
    const float columnWidth = (win.width - 60) / kColumns;
    // Both divisions round up. The column height comes from the count of all levels, so a column
    // is filled to the same depth however many are completed. With 100 levels it would be 102 / 3
    // = 34 rows, and 40 completed levels would need (40 + 33) / 34 = 2 columns.
    const int perColumn = (PlayerInfo::kLevelCount + kColumns - 1) / kColumns;
    const int columns = (int(completed.size()) + perColumn - 1) / perColumn;
    const float left = (win.width - columnWidth * float(columns)) / 2;
    for (size_t k = 0; k < completed.size(); ++k) {
        const int i = completed[k];
        // The quotient picks the column and the remainder the row: with 34 per column, entry 35
        // lands in the second column, second row.
        const float x = left + columnWidth * float(int(k) / perColumn);
        const float y = top - kRowHeight * float(int(k) % perColumn);
        eng::LabelTTF* level = Label(std::to_string(i + 1), kRowSize, eng::TextAlignment::Right, eng::Vec2(1, 0.5f));
        // Level numbers and scores are anchored at their right edges, so digits line up within a
        // column whatever their length.
        level->setPosition(x + 50, y);
        level->setColor(kLevelColour);
        rows->addChild(level);
        eng::LabelTTF* score =
            Label(std::to_string(player->records[i].score), kRowSize, eng::TextAlignment::Right, eng::Vec2(1, 0.5f));
        score->setPosition(x + columnWidth - 16, y);
        rows->addChild(score);
    }
    if (completed.empty()) {
        eng::LabelTTF* none = Label(Text("LocalBoardEmpty"), kRowSize, eng::TextAlignment::Center, eng::Vec2(0.5f, 1));
        none->setPosition(win.width / 2, top);
        rows->addChild(none);
    }
    return true;
}
