// libFuzzer target: the legacy progress file "Plumtarn.dat" of earlier versions, as the game finds it in its
// writable folder, read by the progress record.
#include "data/PlayerInfo.h"
#include "engine/FileUtils.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
TempDir g_folder; // removed when the fuzzer exits
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::FileUtils::getInstance()->setWritablePath(g_folder.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folder.write("Plumtarn.dat", std::string(reinterpret_cast<const char*>(data), size));
    PlayerInfo::Create();
    PlayerInfo* player = PlayerInfo::share();
    player->LoadBin();
    volatile int64_t seen = player->GetTotalScore() + player->GetTotalStars() + player->GetLastLevel();
    (void)seen;
    PlayerInfo::Destroy();
    return 0;
}
