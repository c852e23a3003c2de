// The animation cache's first request (a parse) against later ones (a copy), and one frame of an animation,
// with the heap allocations of each counted through the replaced global operator new. Each benchmark runs on
// two files (the argument):
//   0  the boss: the shipped "Boss.SCML" from the packed archive when it is there, else a generated stand-in of
//      the same shape (ten parts, two animations);
//   1  a generated editor-style character of a few hundred KB: fourteen bones in a tree, sixteen parts on
//      them, a dozen animations whose bones are keyed sparsely with curves, as the editor writes them.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {
// Runs from program start and is never reset, so a measurement is the difference of two reads.
// Relaxed order is enough because the number guards no other data.
std::atomic<unsigned long> g_allocations{0};
}

// A request for 0 bytes asks malloc for 1, because malloc(0) may return null and that would be
// taken for running out of memory. The array form forwards here, so it is counted once.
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
// The replaced operator new takes its memory from malloc, so the delete forms have to be replaced
// along with it and give the memory back with free. The sized forms ignore the size, which free
// does not need.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Source {
    std::string file, sheet, label;
};
// Indexed by the benchmark argument and filled by SetUpOnce, which each benchmark therefore calls
// before it reads an entry.
Source g_sources[2];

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
            // Integer division spaces the keys evenly and leaves a stretch after the last one:
            // "Move" has them at 0, 160, 320, 480 and 640 of 800, "Hurt" at 0, 166 and 333 of 500.
            // The timelines below use the same formula, so their key k falls exactly on mainline
            // key k.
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

// The editor-style character. Bone b is keyed at mainline key 0 and then at every key k with (k + b) even;
// each mainline key names the latest key of every timeline, as the editor does.
const int kBones = 14, kParts = 16, kImages = 8, kAnimations = 12, kMainKeys = 10;
// A parent's index is always lower than the bone's own, so writing the bone_refs in index order
// puts every parent before its children. Keep that when changing the tree.
const int kParent[kBones] = {-1, 0, 1, 1, 3, 4, 1, 6, 7, 0, 9, 0, 11, 0}; // root, torso, head, arms, legs, tail
// The first fourteen parts sit on the bone of the same number; the last two share bones 1 and 2
// with parts 1 and 2.
const int kPartBone[kParts] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2};

// Prints up to six significant digits without trailing zeros, so 36.5 stays "36.5" where
// std::to_string would give "36.500000" and swell the generated file.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string BonedCharacter() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<spriter_data scml_version=\"1.0\" "
                    "generator=\"BrashMonkey Spriter\" generator_version=\"r11\">\n<folder id=\"0\" name=\"body\">\n";
    for (int i = 0; i < kImages; ++i)
        s += "    <file id=\"" + std::to_string(i) + "\" name=\"body/part" + std::to_string(i) +
            ".png\" width=\"32\" height=\"16\" pivot_x=\"0\" pivot_y=\"0.5\"/>\n";
    s += "</folder>\n<entity id=\"0\" name=\"Hero\">\n";
    for (int b = 0; b < kBones; ++b)
        s += "    <obj_info name=\"bone_" + std::to_string(b) + "\" type=\"bone\" w=\"40\" h=\"10\"/>\n";
    // The first entry adds no curve attributes. Keys pick an entry by (a + line + k) % 3, so all
    // three kinds are mixed within an animation.
    const char* curves[] = {"", " curve_type=\"quadratic\" c1=\"0.3\"", " curve_type=\"cubic\" c1=\"0.1\" c2=\"0.9\""};
    for (int a = 0; a < kAnimations; ++a) {
        // Lengths run from 600 to 1100 in steps of 100 and then repeat. As each is a multiple of
        // kMainKeys, key times are exact: animation 7 is 700 long, with keys at 0, 70, 140 and so
        // on up to 630.
        const int length = 600 + 100 * (a % 6);
        auto keyTime = [&](int k) { return k * length / kMainKeys; };
        // An even line is keyed at 0, 2, 4, 6 and 8, an odd one at 0, 1, 3, 5, 7 and 9. Key 0 is
        // forced so that every line has a key from the start.
        auto keyed = [](int line, int k) { return k == 0 || (k + line) % 2 == 0; };
        // The index, on its timeline, of the latest key at or before mainline key k.
        auto latest = [&](int line, int k) {
            int index = -1;
            for (int j = 0; j <= k; ++j) index += keyed(line, j) ? 1 : 0;
            return index;
        };
        s += "    <animation id=\"" + std::to_string(a) + "\" name=\"anim_" + std::to_string(a) + "\" length=\"" +
            std::to_string(length) + "\" interval=\"100\">\n        <mainline>\n";
        for (int k = 0; k < kMainKeys; ++k) {
            s += "            <key id=\"" + std::to_string(k) + "\" time=\"" + std::to_string(keyTime(k)) + "\">\n";
            for (int b = 0; b < kBones; ++b) {
                s += "                <bone_ref id=\"" + std::to_string(b) + "\"";
                // The root is written without a parent attribute, since -1 is only this table's
                // mark for "none".
                if (kParent[b] >= 0) s += " parent=\"" + std::to_string(kParent[b]) + "\"";
                s += " timeline=\"" + std::to_string(b) + "\" key=\"" + std::to_string(latest(b, k)) + "\"/>\n";
            }
            // Part timelines are numbered after the bones, from kBones on. Since 7 and 16 share no
            // factor, (p * 7) % kParts gives each part its own z_index in a shuffled order: parts
            // 0 to 3 get 0, 7, 14 and 5.
            for (int p = 0; p < kParts; ++p)
                s += "                <object_ref id=\"" + std::to_string(p) + "\" parent=\"" +
                    std::to_string(kPartBone[p]) + "\" timeline=\"" + std::to_string(kBones + p) + "\" key=\"" +
                    std::to_string(latest(kBones + p, k)) + "\" z_index=\"" + std::to_string((p * 7) % kParts) +
                    "\"/>\n";
            s += "            </key>\n";
        }
        s += "        </mainline>\n";
        for (int line = 0; line < kBones + kParts; ++line) {
            const bool bone = line < kBones;
            s += "        <timeline id=\"" + std::to_string(line) + "\" name=\"" + (bone ? "bone_" : "part_") +
                std::to_string(bone ? line : line - kBones) + "\"" + (bone ? " object_type=\"bone\"" : "") + ">\n";
            int id = 0;
            for (int k = 0; k < kMainKeys; ++k) {
                if (!keyed(line, k)) continue;
                // Shifts the sine and cosine values from one animation, line and key to the next,
                // so the keys differ, yet each run generates the same character.
                const double phase = 0.7 * a + 0.4 * line + 0.9 * k;
                s += "            <key id=\"" + std::to_string(id++) + "\" time=\"" + std::to_string(keyTime(k)) +
                    "\" spin=\"" + (std::sin(phase) < 0 ? "-1" : "1") + "\"" + curves[(a + line + k) % 3] + ">";
                if (bone)
                    s += "<bone x=\"" + Num(line == 0 ? 0 : 36 + 4 * std::cos(phase)) + "\" y=\"" +
                        Num(line == 0 ? 10 * std::sin(phase) : 2 * std::sin(phase)) + "\" angle=\"" +
                        Num(std::fmod(360 + 40 * std::sin(phase) + (line % 4) * 90, 360)) + "\" scale_x=\"" +
                        Num(1 + 0.05 * std::cos(phase)) + "\"/>";
                else
                    s += "<object folder=\"0\" file=\"" + std::to_string((line - kBones) % kImages) + "\" x=\"" +
                        Num(2 * std::cos(phase)) + "\" y=\"" + Num(std::sin(phase)) + "\" angle=\"" +
                        Num(std::fmod(360 + 10 * std::sin(phase), 360)) + "\"/>";
                s += "</key>\n";
            }
            s += "        </timeline>\n";
        }
        s += "    </animation>\n";
    }
    return s + "</entity>\n</spriter_data>\n";
}

// A sheet "<name>.plist/.png" whose frames are the given names, all cut from one small picture.
void WriteSheet(const std::string& root, const std::string& name, const std::vector<std::string>& frames) {
    // The frame names must equal the file names written in the animation, as they are the keys of
    // this sheet. All frames share one 32 by 16 rectangle.
    std::string plist = "<plist><dict><key>frames</key><dict>";
    for (const auto& f : frames)
        plist += "<key>" + f + "</key><dict><key>frame</key><string>{{0,0},{32,16}}</string></dict>";
    plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    std::ofstream(root + "/" + name + ".plist") << plist;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(surface, (root + "/" + name + ".png").c_str());
    SDL_FreeSurface(surface);
}

void SetUpOnce() {
    // The flag is kept because the benchmark library may call a benchmark function several times
    // while it settles the iteration count, and each of them starts with this call.
    static bool done = false;
    if (done) return;
    done = true;
    // Static because mkdtemp writes the final name into this array and the exit handler, which
    // captures nothing, still reads it when the process ends.
    static char dir[] = "/tmp/plumtarn-bench-XXXXXX";
    if (!mkdtemp(dir)) return;
    const std::string root(dir);
    std::atexit([] {
        // rmdir removes only an empty directory, so a new file written by the set-up has to be
        // added to this list. Names that were not written in this run just make unlink fail, which
        // is ignored.
        for (const char* f :
             {"/StandIn.scml", "/StandIn.plist", "/StandIn.png", "/Boned.scml", "/Boned.plist", "/Boned.png"})
            unlink((std::string(dir) + f).c_str());
        rmdir(dir);
    });
    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath("Data");
    files->setResourceRoot(root); // looked at before the archive
    // The shipped boss is used only when the archive opens and holds both the animation and its
    // sheet; otherwise the generated pair takes slot 0, and the label tells which one was
    // measured.
    if (files->addArchive(PLUMTARN_RESOURCES_ZIP, PLUMTARN_ARCHIVE_PASSWORD) && files->isFileExist("Boss.SCML") &&
        files->isFileExist("Boss.plist")) {
        g_sources[0] = {"Boss.SCML", "Boss", "shipped Boss.SCML"};
    } else {
        // The temporary stream is closed at the end of the statement, so the whole file is written
        // before anything loads it.
        std::ofstream(root + "/StandIn.scml") << StandInBoss();
        std::vector<std::string> frames;
        for (int f = 0; f < 10; ++f) frames.push_back("part" + std::to_string(f) + ".png");
        WriteSheet(root, "StandIn", frames);
        g_sources[0] = {"StandIn.scml", "StandIn", "stand-in boss"};
    }
    const std::string boned = BonedCharacter();
    std::ofstream(root + "/Boned.scml") << boned;
    std::vector<std::string> frames;
    for (int i = 0; i < kImages; ++i) frames.push_back("body/part" + std::to_string(i) + ".png");
    WriteSheet(root, "Boned", frames);
    g_sources[1] = {"Boned.scml", "Boned", "boned, " + std::to_string(boned.size() / 1024) + " KB"};
    eng::Director::getInstance();
    SprX_Manager::Create();
}

SpriterNode* Request(const Source& source) {
    return SprX_Manager::Share()->GetSprX(source.file.c_str(), source.sheet.c_str());
}

// The loop shared by the parse and copy benchmarks, which differ only in what `before` does. That
// step runs ahead of both the allocation count and the clock, so its cost appears in neither
// figure.
template <class F>
void TimeRequests(benchmark::State& state, F before) {
    const Source& source = g_sources[state.range(0)];
    unsigned long allocations = 0;
    for (auto _ : state) {
        before();
        unsigned long a0 = g_allocations.load();
        auto t0 = std::chrono::steady_clock::now();
        SpriterNode* node = Request(source);
        auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations.load() - a0;
        benchmark::DoNotOptimize(node);
        if (!node) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the animation cannot be loaded");
            break;
        }
        // Releases what the request left in the autorelease pool, once per iteration and after the
        // clock has stopped, so that nothing piles up over a long run.
        eng::AutoreleasePool::drain();
        // This time is what gets reported, because both users of the loop are registered with
        // UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetLabel(source.label);
    state.counters["allocs_per_request"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

// The first GetSprX of the file: read, parse, make every sprite, then copy.
void BM_SprXParse(benchmark::State& state) {
    SetUpOnce();
    // Cleaning before every request, untimed, makes each iteration a first request rather than
    // just the first one.
    TimeRequests(state, [] { SprX_Manager::Share()->Clean(); });
}
BENCHMARK(BM_SprXParse)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every later GetSprX: one copy of the cached prototype.
void BM_SprXCopy(benchmark::State& state) {
    SetUpOnce();
    // This request comes before the timed loop and takes the parse upon itself, so that the loop
    // meets only copies.
    eng::RefPtr<SpriterNode> warm(Request(g_sources[state.range(0)]));
    TimeRequests(state, [] {});
}
BENCHMARK(BM_SprXCopy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the first animation: the per-frame update (and, separately, its draw) must not touch the heap.
void BM_SpriterUpdate(benchmark::State& state) {
    SetUpOnce();
    const Source& source = g_sources[state.range(0)];
    eng::RefPtr<SpriterNode> node(Request(source));
    if (!node) {
        state.SkipWithError("the animation cannot be loaded");
        return;
    }
    node->Play(0);
    node->Blink(1e9f, 0.1f);
    node->SetBlend();
    for (int i = 0; i < 120; ++i) node->update(1.0f / 60); // past the first loops
    unsigned long a0 = g_allocations.load();
    for (auto _ : state) node->update(1.0f / 60);
    // Read straight after the loop, before the renderer below exists, so that only updates are
    // counted.
    unsigned long updates = g_allocations.load() - a0;

    eng::CountingRenderer renderer;
    // Taken anew once the renderer is built, which keeps the renderer's own construction out of
    // the draw count.
    a0 = g_allocations.load();
    // A fixed hundred draws outside the benchmark loop: they add to the counters but not to the
    // reported time, which covers updates alone.
    for (int i = 0; i < 100; ++i) node->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
    unsigned long draws = g_allocations.load() - a0;

    state.SetLabel(source.label);
    state.counters["allocs_per_update"] = benchmark::Counter(double(updates), benchmark::Counter::kAvgIterations);
    // The undivided total shows a rare allocation that the average hides: one in a million updates
    // would print as almost zero per update, but as 1 here.
    state.counters["allocs_total"] = double(updates);
    state.counters["allocs_per_draw"] = double(draws) / 100;
    state.counters["quads_per_draw"] = double(renderer.stats().quads) / 100;
}
BENCHMARK(BM_SpriterUpdate)->Arg(0)->Arg(1);

} // namespace
