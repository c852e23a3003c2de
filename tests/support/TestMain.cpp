// The main of every test executable. Tests run the engine without a host as often as with one, so the SDL
// backend's picture decoder and TrueType rasterizer are installed for all of them before GoogleTest runs.
#include "engine/backend/sdl/SdlCodecs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    eng::installSdlCodecs();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
