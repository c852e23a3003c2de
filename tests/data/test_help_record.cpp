// Which first-time help has been shown, in the encrypted store beside the progress: kept across starts, one
// topic at a time, cleared on request, and never written over what could not be read.
#include "DirectDb.h"
#include "LockingPeer.h"
#include "data/HelpRecord.h"
#include "data/PlayerInfo.h"
#include "data/sqliteDB.h"
#include "engine/FileUtils.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const char kPassword[] = PLUMTARN_DB_PASSWORD;

struct HelpRecordTest : ::testing::Test {
    void SetUp() override { eng::FileUtils::getInstance()->setWritablePath(dir.path()); }
    void TearDown() override { ReleaseGameWorld(); }
    // What a new process finds.
    static uint32_t Restarted() {
        PlayerInfo::Destroy();
        sqliteDB::Destroy();
        return HelpRecord::Load();
    }
    std::map<std::string, std::string> Stored() {
        sqliteDB::Destroy();
        return DirectDb(dir.file("UserData.db"), kPassword).values();
    }
    TempDir dir;
};

TEST_F(HelpRecordTest, TopicsAreKeptAcrossStartsBesideTheProgressAndClearedOnRequest) {
    EXPECT_EQ(HelpRecord::Load(), 0u) << "a new player has seen nothing";
    HelpRecord::MarkSeen(HelpTopic::Stars);
    HelpRecord::MarkSeen(HelpTopic::Drag);
    HelpRecord::MarkSeen(HelpTopic::Stars);
    uint32_t seen = Restarted();
    EXPECT_TRUE(HelpRecord::Seen(seen, HelpTopic::Drag));
    EXPECT_TRUE(HelpRecord::Seen(seen, HelpTopic::Stars));
    EXPECT_FALSE(HelpRecord::Seen(seen, HelpTopic::Boss));

    // A save of the progress keeps the topics, and the topics change no progress.
    PlayerInfo::Create();
    PlayerInfo* player = PlayerInfo::share();
    ASSERT_TRUE(player->Load());
    player->records[0] = LevelRecord{true, 470, 0};
    player->Save();
    HelpRecord::MarkSeen(HelpTopic::Gauge);
    std::map<std::string, std::string> stored = Stored();
    EXPECT_EQ(stored[HelpRecord::kKey],
              std::to_string(HelpRecord::Bit(HelpTopic::Drag) | HelpRecord::Bit(HelpTopic::Stars) |
                             HelpRecord::Bit(HelpTopic::Gauge)));
    EXPECT_EQ(stored["level_1_score"], "470");

    HelpRecord::ShowAgain();
    EXPECT_EQ(Restarted(), 0u);
    PlayerInfo::Create();
    ASSERT_TRUE(PlayerInfo::share()->Load());
    EXPECT_EQ(PlayerInfo::share()->records[0].score, 470);
}

// Another copy of the game holds the store longer than it waits: the topic shows once more rather than the
// others being written over.
TEST_F(HelpRecordTest, WhatCouldNotBeReadIsNotWrittenOver) {
    HelpRecord::MarkSeen(HelpTopic::Boss);
    Stored();
    sqliteDB::Share()->setBusyTimeout(50);
    {
        LockingPeer peer(dir.file("UserData.db"), kPassword, 0);
        ASSERT_TRUE(peer.locked());
        HelpRecord::MarkSeen(HelpTopic::Timed);
        EXPECT_EQ(peer.finish(), 0);
    }
    const uint32_t seen = Restarted();
    EXPECT_TRUE(HelpRecord::Seen(seen, HelpTopic::Boss));
    EXPECT_FALSE(HelpRecord::Seen(seen, HelpTopic::Timed));
}

} // namespace
