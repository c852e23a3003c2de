/*
 * Loads the level table and the star layouts from CSV files into two maps keyed by id and hands
 * out pointers into them. Create makes the single Stage and runs Init, which reads level.csv first
 * and then one file for each listed star id, stopping with a message box at the first failure.
 * Until Create has run, shareStage gives null. The maps own their entries, so pointers from the
 * getters are good only until Uninit or Destroy.
 */
#include "data/Stage.h"

#include "data/xnCSVReader.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

Stage* g_stage = nullptr;

const char kFailTitle[] = "Load Failed";
const char kFailText[] = "Load level.csv failed";

// Decimal with leading spaces and a sign; stops at the first other character; no digits give 0.
int32_t ToInt(const std::string& text) {
    // Going through unsigned types keeps the low 32 bits: where long has 64 bits, "2147483648"
    // becomes -2147483648.
    long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(v)));
}

float ToFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// Reads a table through the file utility, so loose folders and the archive are both found.
std::unique_ptr<xnCSVReader> ParseTable(const char* name) {
    auto* files = eng::FileUtils::getInstance();
    std::string path = files->fullPathForFilename(name);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(path.c_str(), "r", &size);
    auto reader = std::make_unique<xnCSVReader>();
    reader->SetType(xnCSVReader::XNCSV_TYPE_COMMA);
    // The size is tested before it is narrowed, so Create never gets a length that wrapped.
    bool ok =
        size <= INT32_MAX && reader->Create(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), path);
    // The buffer belongs to this function and is released whether or not parsing worked; it is
    // gone before a caller sees the first row.
    delete[] data;
    if (!ok) return nullptr;
    return reader;
}

} // namespace

const int32_t Stage::kStarTableIds[Stage::kStarTableCount] = {2,  4,  7,  9,  12, 14, 17, 19, 22, 24,
                                                              27, 29, 32, 34, 37, 39, 42, 44, 47, 49};

bool Stage::Create() {
    // False also means that a Stage already exists; nothing is reloaded then. After a failed Init
    // the object stays, with what it had loaded, until Destroy.
    if (g_stage) return false;
    g_stage = new Stage();
    return g_stage->Init();
}

Stage* Stage::shareStage() { return g_stage; }

void Stage::Destroy() {
    if (!g_stage) return;
    g_stage->Uninit();
    delete g_stage;
    g_stage = nullptr;
}

// With thresholds 1000 and 3000, a score of 999 gives 1, 1000 gives 2 and 3000 gives 3. When
// two_stars is 0 or less, three_stars is not looked at and the result is 1.
int32_t Level_Data::StarsFor(int32_t score) const {
    if (two_stars <= 0 || score < two_stars) return 1;
    if (three_stars <= 0 || score < three_stars) return 2;
    return kMostStars;
}

Stage::~Stage() { Uninit(); }

bool Stage::Init() {
    if (!LoadLevels()) {
        eng::messageBox(kFailText, kFailTitle);
        return false;
    }
    for (int32_t id : kStarTableIds) {
        if (!LoadStars(id)) {
            eng::messageBox(kFailText, kFailTitle);
            return false;
        }
    }
    return true;
}

bool Stage::LoadLevels() {
    std::unique_ptr<xnCSVReader> reader = ParseTable("level.csv");
    if (!reader) return false;
    // Each column is looked up by name once, not once a row: a modder's table can hold many rows.
    auto column = [&](const char* name) {
        // An absent column becomes -1, which cell() turns into an empty text, so its number fields
        // read as 0.
        auto it = reader->columns.find(name);
        return it == reader->columns.end() ? -1 : it->second;
    };
    const int32_t cId = column("id"), cBubbles = column("bubbles"), cSpecial = column("special"),
                  cInitFunc = column("init_func"), cCheckFunc = column("check_func"),
                  cBubbleBase = column("bubble_base"), cInterval = column("interval"), cAddCount = column("add_count"),
                  cMinAdd = column("min_add"), cMaxAdd = column("max_add"), cOverflow = column("overflow"),
                  cCollect = column("collect"), cStarLevel = column("star_level"), cDeadSec = column("dead_sec"),
                  cHp = column("hp"), cName = column("name"), cTwoStars = column("two_stars"),
                  cThreeStars = column("three_stars");
    // Declared outside the lambda because cell() returns a reference to it, also for rows too
    // short to have the column.
    const std::string missing;
    for (const xnCSV_DATA* row : reader->rows) {
        auto cell = [&](int32_t c) -> const std::string& {
            return c >= 0 && static_cast<size_t>(c) < row->values.size() ? row->values[c] : missing;
        };
        int32_t id = ToInt(cell(cId));
        // A reference to the map's slot: a new id starts as null and gets an object, while a
        // repeated id reuses its object and the later row overwrites every field.
        Level_Data*& level = levels[id];
        if (!level) level = new Level_Data;
        level->id = id;
        level->bubbles = ToInt(cell(cBubbles));
        level->special = ToInt(cell(cSpecial));
        level->init_func = ToInt(cell(cInitFunc));
        level->check_func = ToInt(cell(cCheckFunc));
        level->bubble_base = ToInt(cell(cBubbleBase));
        level->interval = ToFloat(cell(cInterval));
        level->add_count = ToInt(cell(cAddCount));
        level->min_add = ToInt(cell(cMinAdd));
        level->max_add = ToInt(cell(cMaxAdd));
        level->overflow = ToInt(cell(cOverflow));
        level->collect = ToInt(cell(cCollect));
        level->star_level = ToInt(cell(cStarLevel));
        level->dead_sec = ToInt(cell(cDeadSec));
        level->hp = ToInt(cell(cHp));
        level->name = cell(cName);
        level->two_stars = ToInt(cell(cTwoStars));
        level->three_stars = ToInt(cell(cThreeStars));
    }
    reader->Destroy();
    return true;
}

bool Stage::LoadStars(int32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "star_lv%d.csv", static_cast<int>(id));
    std::unique_ptr<xnCSVReader> reader = ParseTable(name);
    if (!reader) return false;
    Stars*& stars = starLevels[id];
    if (!stars) {
        stars = new Stars;
        stars->id = id;
    }
    for (size_t i = 0; i < reader->rows.size(); ++i) {
        // Column 0 of the file is skipped and columns 1 to 20 are stored as 0 to 19. Only empty
        // cells are left out; a "0" is kept as a cell of value 0.
        for (int32_t c = 1; c <= 20; ++c) {
            std::string cell = reader->FindValue(static_cast<int32_t>(i), c);
            if (cell.empty()) continue;
            stars->cells.push_back(StarCell{ToInt(cell), c - 1, static_cast<int32_t>(i)});
        }
    }
    reader->Destroy();
    return true;
}

Level_Data* Stage::GetLevel(int id) const {
    // Ids are expected to run from 1 without gaps: with entries 1, 2 and 10 the size is 3, so 10
    // gives null.
    if (id <= 0 || static_cast<size_t>(id) > levels.size()) return nullptr;
    auto it = levels.find(id);
    return it == levels.end() ? nullptr : it->second;
}

Stars* Stage::GetStarLevel(int id) const {
    auto it = starLevels.find(id);
    return it == starLevels.end() ? nullptr : it->second;
}

// Clearing the maps makes a second call harmless, which Destroy relies on: it calls this and then
// the destructor calls it again.
void Stage::Uninit() {
    for (auto& entry : levels) delete entry.second;
    levels.clear();
    for (auto& entry : starLevels) delete entry.second;
    starLevels.clear();
}
