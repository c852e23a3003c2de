// The play-testing lab's costs, through the real executable and its archive, as the lab pays them (figures:
// bench/README.md). PLUMTARN_BENCH_EXE names another build of the game to measure instead (an older one, for a
// before-and-after).
//
// BM_FirstFrame: a headless process from its start to the end of its first frame of level 1 (then it exits), on
// a fresh data folder: process start, launch, archive, pictures, the new store and its key, the level scene.
// BM_LabSlice/0: a fixed slice of lab runs (levels 1, 10, 25, 40 and 50; the three bots; two seeds: 30 runs,
// the table's kinds of level and its long and short runs) as one process per run, as the lab ran them before;
// BM_LabSlice/1: the same runs in one process (--runs), as the lab runs a batch now.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Exe() {
    const char* other = std::getenv("PLUMTARN_BENCH_EXE");
    return other && *other ? other : PLUMTARN_EXE;
}

std::string Scratch() {
    char pattern[] = "/tmp/plumtarn-bench-lab-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// Runs the game with these arguments and waits; true when it exited with status 0.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FirstFrame(benchmark::State& state) {
    const std::string scratch = Scratch();
    const std::string data = scratch + "/data";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
        if (!Run({Exe(), "--headless", "--level", "1", "--frames", "1", "--data-dir", data})) {
            state.SkipWithError("the game failed");
            break;
        }
    }
    std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

struct LabRun {
    int level;
    const char* bot;
    int seed;
};

std::vector<LabRun> Slice() {
    std::vector<LabRun> runs;
    for (int level : {50, 40, 25, 10, 1})
        for (const char* bot : {"greedy", "random", "human"})
            for (int seed : {1, 2}) runs.push_back({level, bot, seed});
    return runs;
}

void BM_LabSlice(benchmark::State& state) {
    const bool together = state.range(0) != 0;
    const std::string scratch = Scratch();
    const std::vector<LabRun> runs = Slice();
    const std::string list = scratch + "/runs.txt";
    {
        std::ofstream out(list);
        for (size_t i = 0; i < runs.size(); ++i)
            out << runs[i].level << " " << runs[i].bot << " " << runs[i].seed << " " << scratch << "/r" << i
                << ".json\n";
    }
    for (auto _ : state) {
        bool ok = true;
        if (together) {
            ok = Run({Exe(), "--runs", list, "--frames", "36120", "--data-dir", scratch + "/data"});
        } else {
            for (size_t i = 0; ok && i < runs.size(); ++i) {
                const std::string name = scratch + "/r" + std::to_string(i);
                ok = Run({Exe(), "--headless", "--level", std::to_string(runs[i].level), "--seed",
                          std::to_string(runs[i].seed), "--bot", runs[i].bot, "--rounds", "1", "--frames", "36120",
                          "--data-dir", name + ".data", "--report", name + ".json"});
                state.PauseTiming();
                std::filesystem::remove_all(name + ".data");
                state.ResumeTiming();
            }
        }
        if (!ok) {
            state.SkipWithError("the game failed");
            break;
        }
    }
    state.counters["runs"] = double(runs.size());
    // Wall time per run, in seconds.
    state.counters["per_run"] = benchmark::Counter(
        double(runs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(together ? "one process" : "a process per run");
    std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_LabSlice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
