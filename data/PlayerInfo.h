#pragma once
// The player's progress: a plain record the screens read and change directly, restored from the store once
// and written back on every win (what changed since it was last loaded or saved, in one commit).
#include <cstdint>

struct LevelRecord {
    bool completed = false;
    int32_t score = 0;  // best score
    int32_t stars = 0;  // a win sets it to 0
    int32_t rating = 0; // the most stars a win earned, 1 to 3; 0 while the level is not completed
};

class PlayerInfo {
public:
    static constexpr int kLevelCount = 50;
    static constexpr long kLegacyFileSize = 28 + 12 * kLevelCount; // 628 bytes

    static bool Create();
    static PlayerInfo* share(); // never creates
    static void Destroy();

    // Progress that could not be read whole (a read failed with an error, not for want of a key) is kept from
    // the file: it is never saved over it, and the legacy file is not migrated over it.
    bool Load();
    // What changed since the last load or save, in one commit: either the whole new progress is stored or the
    // earlier one stays. Everything when the store's contents are not known (before a load, or never saved).
    void Save();
    // The legacy "Plumtarn.dat" of earlier versions; true only when the whole file was read.
    bool LoadBin();

    // The stars (1 to 3) of a win of the level with that 0-based index and that score, by the level table's
    // thresholds; 1 without a table.
    static int32_t StarsOfWin(int levelIndex, int32_t score);

    int64_t GetTotalScore() const;
    int64_t GetTotalStars() const;
    // The 1-based number of the first level not completed, or 50 when all are.
    int32_t GetLastLevel() const;

    int32_t curLevel = 0; // 0-based level being played; not stored
    int32_t legacyHeader[7] = {};
    LevelRecord records[kLevelCount] = {};

private:
    // What the store holds, as last loaded or saved; valid while m_storedKnown.
    LevelRecord m_stored[kLevelCount] = {};
    bool m_storedKnown = false;
    // The store holds a key that is no longer kept; the next save takes it away.
    bool m_dropOldKeys = false;
    bool m_trusted = true;
    bool m_toldUntrusted = false;
};
