// Data and persistence: saving progress after a win (one level's record changed), saving every value (one
// commit against one commit per value), single writes, loading, opening the store, loading the level tables
// and parsing the level table.
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "data/xnCSVReader.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Databases go to a real disk folder so every commit pays its sync (PLUMTARN_BENCH_DIR, else /var/tmp).
struct BenchDir {
    BenchDir() {
        const char* base = std::getenv("PLUMTARN_BENCH_DIR");
        std::string pattern = std::string(base && *base ? base : "/var/tmp") + "/plumtarn-bench-XXXXXX";
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~BenchDir() {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") unlink((path + "/" + name).c_str());
            }
            closedir(d);
        }
        rmdir(path.c_str());
    }
    std::string path;
};

BenchDir& Dir() {
    static BenchDir dir;
    return dir;
}

std::string DbPath() { return Dir().path + "/UserData.db"; }

PlayerInfo* FreshProgress() {
    PlayerInfo::Destroy();
    PlayerInfo::Create();
    PlayerInfo* p = PlayerInfo::share();
    for (int i = 0; i < PlayerInfo::kLevelCount; ++i) p->records[i] = LevelRecord{i < 30, 1000 + i * 37, i % 3};
    return p;
}

void OpenStore() {
    sqliteDB::Destroy();
    sqliteDB::Create(DbPath());
}

// A win: one level's record changed since the progress was loaded. The goal is about one commit, at most 1.5
// times BM_SingleKeyWrite.
void BM_ProgressSave(benchmark::State& state) {
    OpenStore();
    PlayerInfo* p = FreshProgress();
    p->Save();
    p->Load();
    for (auto _ : state) {
        ++p->records[7].score;
        p->Save();
    }
    if (!sqliteDB::Share()->ready) state.SkipWithError("store not ready");
}
BENCHMARK(BM_ProgressSave)->Unit(benchmark::kMillisecond);

// Every one of the 151 values changed, in one commit.
void BM_ProgressSaveAllValues(benchmark::State& state) {
    OpenStore();
    PlayerInfo* p = FreshProgress();
    p->Save();
    p->Load();
    for (auto _ : state) {
        for (LevelRecord& r : p->records) {
            r.completed = !r.completed;
            ++r.score;
            ++r.stars;
        }
        p->Save();
    }
    if (!sqliteDB::Share()->ready) state.SkipWithError("store not ready");
}
BENCHMARK(BM_ProgressSaveAllValues)->Unit(benchmark::kMillisecond);

// The same 151 values, each in its own implicit transaction: kept only to compare with the save above.
void BM_ProgressSaveAutocommit(benchmark::State& state) {
    OpenStore();
    PlayerInfo* p = FreshProgress();
    sqliteDB* store = sqliteDB::Share();
    char key[32];
    for (auto _ : state) {
        ++p->records[0].score;
        for (int n = 1; n <= PlayerInfo::kLevelCount; ++n) {
            const LevelRecord& r = p->records[n - 1];
            std::snprintf(key, sizeof key, "level_%d_completed", n);
            store->setBoolForKey(key, r.completed);
            std::snprintf(key, sizeof key, "level_%d_score", n);
            store->setIntegerForKey(key, r.score);
            std::snprintf(key, sizeof key, "level_%d_stars", n);
            store->setIntegerForKey(key, r.stars);
        }
        store->setBoolForKey("SaveData", true);
    }
}
BENCHMARK(BM_ProgressSaveAutocommit)->Unit(benchmark::kMillisecond);

void BM_SingleKeyWrite(benchmark::State& state) {
    OpenStore();
    sqliteDB* store = sqliteDB::Share();
    int32_t v = 0;
    for (auto _ : state) store->setIntegerForKey("level_1_score", ++v);
}
BENCHMARK(BM_SingleKeyWrite)->Unit(benchmark::kMillisecond);

void BM_ProgressLoad(benchmark::State& state) {
    OpenStore();
    FreshProgress()->Save();
    PlayerInfo* p = PlayerInfo::share();
    for (auto _ : state) benchmark::DoNotOptimize(p->Load());
    if (p->records[1].score != 1037) state.SkipWithError("progress did not load");
}
BENCHMARK(BM_ProgressLoad)->Unit(benchmark::kMillisecond);

// Opening, keying and the first statement, where the key derivation is paid.
void BM_StoreOpen(benchmark::State& state) {
    OpenStore();
    sqliteDB::Destroy();
    for (auto _ : state) {
        sqliteDB::Create(DbPath());
        benchmark::DoNotOptimize(sqliteDB::Share()->ready);
        state.PauseTiming();
        sqliteDB::Destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);

// The shipped archive when it has the tables, else the benchmark's own.
bool UseStageArchive(benchmark::State& state) {
    static int chosen = -1;
    auto* files = eng::FileUtils::getInstance();
    if (chosen < 0) {
        files->setSearchPaths({"Data"});
        files->removeAllArchives();
        chosen = 0;
        if (files->addArchive(PLUMTARN_RESOURCES_ZIP, PLUMTARN_ARCHIVE_PASSWORD) && files->isFileExist("level.csv") &&
            files->isFileExist("star_lv49.csv")) {
            chosen = 1;
        } else {
            files->removeAllArchives();
            if (files->addArchive(PLUMTARN_BENCH_STAGE_ZIP, PLUMTARN_ARCHIVE_PASSWORD)) chosen = 2;
        }
    }
    state.SetLabel(chosen == 1 ? "Resources.zip" : "bench tables");
    return chosen > 0;
}

void BM_StageInit(benchmark::State& state) {
    if (!UseStageArchive(state)) {
        state.SkipWithError("no archive");
        return;
    }
    eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
    for (auto _ : state) {
        bool ok = Stage::Create();
        if (!ok) state.SkipWithError("tables did not load");
        Stage::Destroy();
    }
}
BENCHMARK(BM_StageInit)->Unit(benchmark::kMicrosecond);

void BM_CsvParse(benchmark::State& state, const char* name) {
    if (!UseStageArchive(state)) {
        state.SkipWithError("no archive");
        return;
    }
    bool ok = false;
    const std::string table = eng::FileUtils::getInstance()->getContents(name, &ok);
    if (!ok) {
        state.SkipWithError("no table");
        return;
    }
    for (auto _ : state) {
        xnCSVReader reader;
        reader.Create(table.data(), static_cast<int32_t>(table.size()), name);
        benchmark::DoNotOptimize(reader.rows.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK_CAPTURE(BM_CsvParse, level, "level.csv")->Unit(benchmark::kMicrosecond);

} // namespace
