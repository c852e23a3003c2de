// libFuzzer target: the archive reader with its cipher, over an archive given as bytes: every entry it lists is
// decrypted with the build's password and inflated.
#include "engine/ZipArchive.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto archive =
        eng::ZipArchive::fromBytes(std::string(reinterpret_cast<const char*>(data), size), PLUMTARN_ARCHIVE_PASSWORD);
    if (!archive->isOpen()) return 0;
    std::string out;
    int read = 0;
    for (const std::string& name : archive->entryNames()) {
        if (++read > 64) break;
        archive->contains(name);
        archive->readHead(name, 64, out);
        archive->read(name, out);
    }
    archive->read("Data/level.csv", out);
    return 0;
}
