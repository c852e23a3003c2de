#pragma once
// A player who has seen every first-time help: the store in `dataDir` says so before the game starts (the help
// reads it when a level is set up).
#include "data/HelpRecord.h"
#include "data/sqliteDB.h"
#include "engine/FileUtils.h"

#include <string>

inline void SeeAllHelp(const std::string& dataDir) {
    eng::FileUtils::getInstance()->setWritablePath(dataDir);
    for (int t = 0; t <= static_cast<int>(HelpTopic::Gauge); ++t) HelpRecord::MarkSeen(static_cast<HelpTopic>(t));
    sqliteDB::Destroy();
}
