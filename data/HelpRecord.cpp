#include "data/HelpRecord.h"

#include "data/sqliteDB.h"

uint32_t HelpRecord::Load() { return static_cast<uint32_t>(sqliteDB::Share()->getIntegerForKey(kKey, 0)); }

void HelpRecord::MarkSeen(HelpTopic topic) {
    sqliteDB* store = sqliteDB::Share();
    const unsigned long failures = store->failedReads();
    const uint32_t seen = Load();
    // What could not be read is not written over: the other topics stay as they are.
    if (store->failedReads() != failures || Seen(seen, topic)) return;
    store->setIntegerForKey(kKey, static_cast<int32_t>(seen | Bit(topic)));
}

void HelpRecord::ShowAgain() { sqliteDB::Share()->setIntegerForKey(kKey, 0); }
