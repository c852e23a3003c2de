#include "data/PlayerInfo.h"

#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

PlayerInfo* g_player = nullptr;

const char kSaveDataKey[] = "SaveData";
// An earlier version kept the title's sound setting; volumes live in memory only, so a store that still has
// the key loses it at its next save.
const char kOldSoundKey[] = "sound_on";

struct LevelKeys {
    char completed[32];
    char score[32];
    char stars[32];
    char rating[32];
};

LevelKeys KeysFor(int number) {
    LevelKeys keys;
    std::snprintf(keys.completed, sizeof keys.completed, "level_%d_completed", number);
    std::snprintf(keys.score, sizeof keys.score, "level_%d_score", number);
    std::snprintf(keys.stars, sizeof keys.stars, "level_%d_stars", number);
    std::snprintf(keys.rating, sizeof keys.rating, "level_%d_rating", number);
    return keys;
}

int32_t LittleEndian32(const unsigned char* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

} // namespace

bool PlayerInfo::Create() {
    if (!g_player) g_player = new PlayerInfo();
    return true;
}

PlayerInfo* PlayerInfo::share() { return g_player; }

void PlayerInfo::Destroy() {
    delete g_player;
    g_player = nullptr;
}

bool PlayerInfo::Load() {
    sqliteDB* store = sqliteDB::Share();
    m_storedKnown = false;
    m_trusted = true;
    m_dropOldKeys = false;
    const unsigned long failuresBefore = store->failedReads();
    auto readWhole = [&] { return store->failedReads() == failuresBefore; };

    const bool saved = store->getBoolForKey(kSaveDataKey, false);
    if (!readWhole()) {
        // Nothing is known of what the store holds: neither migrate over it nor save over it.
        m_trusted = false;
        return true;
    }
    if (!saved && LoadBin()) Save();

    // One shared lock for all the reads instead of one each.
    bool grouped = store->beginTransaction(false);
    for (int n = 1; n <= kLevelCount && readWhole(); ++n) {
        LevelKeys keys = KeysFor(n);
        LevelRecord& record = records[n - 1];
        record.completed = store->getBoolForKey(keys.completed, false);
        record.score = store->getIntegerForKey(keys.score, 0);
        record.stars = store->getIntegerForKey(keys.stars, 0);
        record.rating = store->getIntegerForKey(keys.rating, 0);
    }
    m_dropOldKeys = readWhole() && store->hasKey(kOldSoundKey);
    if (grouped) store->commitTransaction();
    m_trusted = readWhole();
    // Every save writes all keys until the store is known to hold them: from then on a read is what is stored.
    if (m_trusted && (saved || m_storedKnown)) {
        std::copy(std::begin(records), std::end(records), std::begin(m_stored));
        m_storedKnown = true;
    }
    // Progress saved before the stars were kept gets the stars of its best scores (written at the next save);
    // a level keeps the stars it earned when the thresholds change, and gains those its best score reaches.
    for (int i = 0; i < kLevelCount; ++i) {
        LevelRecord& record = records[i];
        record.rating = record.completed
            ? std::clamp(std::max(record.rating, StarsOfWin(i, record.score)), 1, Level_Data::kMostStars)
            : 0;
    }
    return true;
}

void PlayerInfo::Save() {
    if (!m_trusted) {
        if (!m_toldUntrusted)
            eng::log("%s: progress is not saved: the progress in %s could not be read whole; nothing is saved over it",
                     eng::Application::identity().folder.c_str(), sqliteDB::Share()->path().c_str());
        m_toldUntrusted = true;
        return;
    }
    auto changed = [&](int i) {
        const LevelRecord &now = records[i], &then = m_stored[i];
        return now.completed != then.completed || now.score != then.score || now.stars != then.stars ||
            now.rating != then.rating;
    };
    bool any = !m_storedKnown || m_dropOldKeys;
    for (int i = 0; i < kLevelCount && !any; ++i) any = changed(i);
    if (!any) return;

    // One commit: one sync, and a crash part-way leaves the earlier progress whole. Only keys whose value
    // changed are written: every written page costs an encryption.
    sqliteDB* store = sqliteDB::Share();
    if (!store->beginTransaction(true)) return;
    for (int n = 1; n <= kLevelCount; ++n) {
        LevelKeys keys = KeysFor(n);
        const LevelRecord& record = records[n - 1];
        const LevelRecord& stored = m_stored[n - 1];
        const bool all = !m_storedKnown;
        if (all || record.completed != stored.completed) store->setBoolForKey(keys.completed, record.completed);
        if (all || record.score != stored.score) store->setIntegerForKey(keys.score, record.score);
        if (all || record.stars != stored.stars) store->setIntegerForKey(keys.stars, record.stars);
        if (all || record.rating != stored.rating) store->setIntegerForKey(keys.rating, record.rating);
    }
    if (!m_storedKnown) store->setBoolForKey(kSaveDataKey, true);
    if (m_dropOldKeys) store->removeKey(kOldSoundKey);
    if (!store->commitTransaction()) return; // the next save tries the same again
    std::copy(std::begin(records), std::end(records), std::begin(m_stored));
    m_storedKnown = true;
    m_dropOldKeys = false;
}

bool PlayerInfo::LoadBin() {
    const std::string folder = eng::FileUtils::getInstance()->getWritablePath();
    if (folder.empty()) return false; // no home: nothing of earlier versions either
    const std::string path = folder + "Plumtarn.dat";
    if (!eng::FileUtils::isRegularFile(path)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;

    unsigned char header[28];
    if (std::fread(header, 1, 12, f) != 12 || std::fread(header + 12, 1, 16, f) != 16) {
        std::fclose(f);
        return false;
    }
    for (int i = 0; i < 7; ++i) legacyHeader[i] = LittleEndian32(header + 4 * i);

    // Record k: byte 0 completed, bytes 1-3 unused, then score and stars. Parsed field by field so the
    // result does not depend on this build's struct layout or byte order.
    int read = 0;
    for (; read < kLevelCount; ++read) {
        unsigned char bytes[12];
        if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) break;
        LevelRecord& record = records[read];
        record.completed = bytes[0] != 0;
        record.score = LittleEndian32(bytes + 4);
        record.stars = LittleEndian32(bytes + 8);
    }
    std::fclose(f);
    return read == kLevelCount;
}

int32_t PlayerInfo::StarsOfWin(int levelIndex, int32_t score) {
    const Stage* stage = Stage::shareStage();
    const Level_Data* level = stage ? stage->GetLevel(levelIndex + 1) : nullptr;
    return level ? level->StarsFor(score) : 1;
}

int64_t PlayerInfo::GetTotalScore() const {
    int64_t total = 0;
    for (const LevelRecord& record : records) total += record.score;
    return total;
}

int64_t PlayerInfo::GetTotalStars() const {
    int64_t total = 0;
    for (const LevelRecord& record : records) total += record.stars;
    return total;
}

int32_t PlayerInfo::GetLastLevel() const {
    for (int i = 0; i < kLevelCount; ++i) {
        if (!records[i].completed) return i + 1;
    }
    return kLevelCount;
}
