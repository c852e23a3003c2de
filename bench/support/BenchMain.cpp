// The main of every benchmark executable: the SDL backend decodes pictures and renders TrueType text for
// benchmarks that run the engine without a host.
#include "engine/backend/sdl/SdlCodecs.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    eng::installSdlCodecs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
