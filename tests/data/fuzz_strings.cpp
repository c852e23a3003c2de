// libFuzzer target: a string table over arbitrary bytes, then the game's own keys (in other letter cases too)
// and every key the table holds.
#include "data/xnExtstrMini.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xnExtstrMini* table = xnExtstrMini::ImportFromMemory(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"StageNumber", "Stagenumber", "StageMsg", "target1", "target2", "target3", "target4",
                            "target5", "HighScore", "scoreTitle", "MsgExit", "msg_moregames", "", "="}) {
        const char* text = table->GetString(key);
        volatile size_t length = text ? std::string(text).size() : 0;
        (void)length;
    }
    std::vector<std::string> keys;
    for (const auto& entry : table->entries) keys.push_back(entry.first);
    for (const std::string& key : keys) table->GetString(key.c_str());
    table->Free();
    return 0;
}
