// The animation cache's first request (a parse) against later ones (a copy), and one frame of the boss
// animation, with the heap allocations of each counted through the replaced global operator new.
//
// The boss is the shipped "Boss.SCML" from the packed archive when it is there, else a generated stand-in of
// the same shape (ten parts, two animations) with an in-memory sheet.
#include "animation/SprX_Manager.h"
#include "animation/SpriterNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace {
std::atomic<unsigned long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* kBossFile = "Boss.SCML";
const char* kBossSheet = "Boss";
std::string g_source;

// Ten parts on ten timelines, a looping "Move" with five keys and a one-shot "Hurt" with three.
std::string StandInBoss() {
    std::string s = "<spriter_data><folder id=\"0\" name=\"boss\">";
    for (int f = 0; f < 10; ++f)
        s += "<file id=\"" + std::to_string(f) + "\" name=\"part" + std::to_string(f) + ".png\"/>";
    s += "</folder><entity id=\"0\" name=\"Boss\">";
    const struct {
        const char* name;
        int keys;
        int length;
        const char* loop;
    } anims[] = {{"Move", 5, 800, "true"}, {"Hurt", 3, 500, "false"}};
    for (const auto& a : anims) {
        s += std::string("<animation name=\"") + a.name + "\" length=\"" + std::to_string(a.length) + "\" looping=\"" +
            a.loop + "\"><mainline>";
        for (int k = 0; k < a.keys; ++k) {
            s += "<key id=\"" + std::to_string(k) + "\" time=\"" + std::to_string(k * a.length / a.keys) + "\">";
            for (int t = 0; t < 10; ++t)
                s += "<object_ref timeline=\"" + std::to_string(t) + "\" key=\"" + std::to_string(k) + "\"/>";
            s += "</key>";
        }
        s += "</mainline>";
        for (int t = 0; t < 10; ++t) {
            s += "<timeline id=\"" + std::to_string(t) + "\">";
            for (int k = 0; k < a.keys; ++k)
                s += "<key time=\"" + std::to_string(k * a.length / a.keys) + "\"><object file=\"" + std::to_string(t) +
                    "\" x=\"" + std::to_string(t * 10 + k) + "\" angle=\"" + std::to_string(k * 30) +
                    "\" pivot_x=\"0.5\" pivot_y=\"0.5\"/></key>";
            s += "</timeline>";
        }
        s += "</animation>";
    }
    return s + "</entity></spriter_data>";
}

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath("Data");
    if (files->addArchive(PLUMTARN_RESOURCES_ZIP, PLUMTARN_ARCHIVE_PASSWORD) && files->isFileExist(kBossFile) &&
        files->isFileExist(std::string(kBossSheet) + ".plist")) {
        g_source = "shipped Boss.SCML";
    } else {
        static char dir[] = "/tmp/plumtarn-bench-XXXXXX";
        if (!mkdtemp(dir)) return;
        const std::string root(dir);
        std::ofstream(root + "/StandIn.scml") << StandInBoss();
        std::string plist = "<plist><dict><key>frames</key><dict>";
        for (int f = 0; f < 10; ++f)
            plist += "<key>part" + std::to_string(f) +
                ".png</key><dict><key>frame</key><string>{{0,0},{16,16}}"
                "</string></dict>";
        plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
        std::ofstream(root + "/StandIn.plist") << plist;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(surface, (root + "/StandIn.png").c_str());
        SDL_FreeSurface(surface);
        std::atexit([] {
            for (const char* f : {"/StandIn.scml", "/StandIn.plist", "/StandIn.png"})
                unlink((std::string(dir) + f).c_str());
            rmdir(dir);
        });
        files->setResourceRoot(root);
        kBossFile = "StandIn.scml";
        kBossSheet = "StandIn";
        g_source = "stand-in boss";
    }
    eng::Director::getInstance();
    SprX_Manager::Create();
}

SpriterNode* Request() { return SprX_Manager::Share()->GetSprX(kBossFile, kBossSheet); }

template <class F>
void TimeRequests(benchmark::State& state, F before) {
    unsigned long allocations = 0;
    for (auto _ : state) {
        before();
        unsigned long a0 = g_allocations.load();
        auto t0 = std::chrono::steady_clock::now();
        SpriterNode* node = Request();
        auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations.load() - a0;
        benchmark::DoNotOptimize(node);
        if (!node) {
            state.SkipWithError("the boss animation cannot be loaded");
            break;
        }
        eng::AutoreleasePool::drain();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetLabel(g_source);
    state.counters["allocs_per_request"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

// The first GetSprX of the file: read, parse, make every sprite, then copy.
void BM_SprXParse(benchmark::State& state) {
    SetUpOnce();
    TimeRequests(state, [] { SprX_Manager::Share()->Clean(); });
}
BENCHMARK(BM_SprXParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every later GetSprX: one copy of the cached prototype.
void BM_SprXCopy(benchmark::State& state) {
    SetUpOnce();
    eng::RefPtr<SpriterNode> warm(Request());
    TimeRequests(state, [] {});
}
BENCHMARK(BM_SprXCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the boss: the per-frame update (and, separately, its draw) must not touch the heap.
void BM_SpriterUpdate(benchmark::State& state) {
    SetUpOnce();
    eng::RefPtr<SpriterNode> boss(Request());
    if (!boss) {
        state.SkipWithError("the boss animation cannot be loaded");
        return;
    }
    boss->Play(0);
    boss->Blink(1e9f, 0.1f);
    boss->SetBlend();
    for (int i = 0; i < 120; ++i) boss->update(1.0f / 60); // past the first loops
    unsigned long a0 = g_allocations.load();
    for (auto _ : state) boss->update(1.0f / 60);
    unsigned long updates = g_allocations.load() - a0;

    eng::CountingRenderer renderer;
    a0 = g_allocations.load();
    for (int i = 0; i < 100; ++i) boss->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
    unsigned long draws = g_allocations.load() - a0;

    state.SetLabel(g_source);
    state.counters["allocs_per_update"] = benchmark::Counter(double(updates), benchmark::Counter::kAvgIterations);
    state.counters["allocs_total"] = double(updates);
    state.counters["allocs_per_draw"] = double(draws) / 100;
    state.counters["quads_per_draw"] = double(renderer.stats().quads) / 100;
}
BENCHMARK(BM_SpriterUpdate);

} // namespace
