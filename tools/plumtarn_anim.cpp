// plumtarn-anim: the animation preview for artists. Lists what an SCML file holds (entities, animations and
// their lengths, bones, images that cannot be found), and renders an animation headless to PNG, one frame or a
// contact sheet of evenly spaced frames, with the images of the file's folder: the frames of the sprite sheet
// named like the file (Boss.SCML -> Boss.plist) when there is one, else the loose image files the SCML names.
#include "animation/SpriterNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "engine/backend/sdl/SdlRenderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kept in step with ParseOptions by hand: a new option needs a branch there and a mention here.
const char kUsage[] =
    "usage: plumtarn-anim FILE.scml [--entity E] [--animation A] [--out FILE.png] [--time MS | --frames N]\n"
    "                     [--columns C] [--scale S] [--background RRGGBB[AA]] [--sheet FILE.plist] [--help]\n"
    "  Without --out: lists the file's entities and animations. With --out: renders animation A (index or\n"
    "  name; default 0) of entity E at --time MS (default 0), or a contact sheet of N frames over its length.";

// Pictures larger than this on a side are refused: a broken file's huge numbers would ask for gigabytes.
const int kMaxPixels = 8192;
// Applied on both sides, so a cell is 16 pixels wider and higher than the drawing.
const int kMargin = 8; // around each frame, in pixels

// The defaults carry meaning: an empty out asks for the listing, an empty entity or animation
// picks the first, frames of 0 means a single picture at timeMs, and columns of 0 lets Render
// choose the grid.
struct Options {
    std::string file, out, sheet, entity, animation;
    float timeMs = 0;
    // Tells an explicit "--time 0" from the default, so that it still clashes with --frames.
    bool timeGiven = false;
    int frames = 0, columns = 0;
    float scale = 1;
    eng::Color4B background = eng::Color4B(80, 80, 80, 255);
};

// The whole text has to be a number: "12x" and the empty string fail, and so do "inf", "nan" and
// values too large for a double. The output is written even on failure, so use it only after a
// true result.
bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return *text && !*end && std::isfinite(out);
}

bool ParseColour(const std::string& text, eng::Color4B& out) {
    if (text.size() != 6 && text.size() != 8) return false;
    // Needed because strtoul would also take signs, spaces and a "0x" prefix, which the length
    // check alone lets through.
    if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    // Six digits get full opacity: 505050 becomes 505050ff, that is 80, 80, 80, 255.
    if (text.size() == 6) v = (v << 8) | 0xff;
    out = eng::Color4B(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    return true;
}

// False with a message for anything that is not a known option with a good value.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Ends the parsing at once, so help works without a file and whatever follows it is
            // not checked.
            help = true;
            return true;
        }
        // Anything that does not begin with two dashes is the file, including a word with a single
        // dash.
        if (arg.rfind("--", 0) != 0) {
            if (!o.file.empty()) return error = "more than one file: " + arg, false;
            o.file = arg;
            continue;
        }
        if (i + 1 >= argc) return error = arg + " needs a value", false;
        // Taken as it stands, even when it looks like an option itself.
        const char* value = argv[++i];
        double n = 0;
        // A known option with a bad value fails its own condition and falls through to the last
        // branch, so "--frames 2.5" and an unknown option end in the same error. The background's
        // branch is empty because ParseColour has already stored the colour.
        if (arg == "--out") o.out = value;
        else if (arg == "--sheet") o.sheet = value;
        else if (arg == "--entity") o.entity = value;
        else if (arg == "--animation") o.animation = value;
        else if (arg == "--time" && ParseNumber(value, n) && n >= 0) o.timeMs = float(n), o.timeGiven = true;
        else if (arg == "--frames" && ParseNumber(value, n) && n >= 1 && n <= 400 && n == std::floor(n))
            o.frames = int(n);
        else if (arg == "--columns" && ParseNumber(value, n) && n >= 1 && n <= 400 && n == std::floor(n))
            o.columns = int(n);
        else if (arg == "--scale" && ParseNumber(value, n) && n > 0 && n <= 64) o.scale = float(n);
        else if (arg == "--background" && ParseColour(value, o.background)) {
        } else return error = "bad option or value: " + arg + " " + value, false;
    }
    if (o.file.empty()) return error = "no SCML file given", false;
    // Checked after the loop, so the order of the two options does not matter.
    if (o.timeGiven && o.frames > 0) return error = "--time and --frames exclude each other", false;
    return true;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Picks by index ("2") or by exact name; -1 when nothing matches.
template <class List, class Name>
int Pick(const std::string& wanted, const List& list, Name name) {
    // Nothing asked for means the first item, or -1 when the list is empty.
    if (wanted.empty()) return list.Count() > 0 ? 0 : -1;
    // Digits alone are read as an index, never as a name: "2" in a list of two items gives -1 even
    // if one of them is called "2".
    if (wanted.find_first_not_of("0123456789") == std::string::npos) {
        int i = std::atoi(wanted.c_str());
        return i < list.Count() ? i : -1;
    }
    // Where names repeat, the first one wins; the others can be reached by index.
    for (int i = 0; i < list.Count(); ++i)
        if (name(list.At(i)) == wanted) return i;
    return -1;
}

// Where the drawing of one frame goes, in design points (y up).
class BoundsRenderer : public eng::Renderer {
public:
    // The box starts inside out, so the first corner sets all four sides, and a box that is still
    // inverted means nothing was drawn.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    bool empty() const { return minX > maxX; }
    void beginFrame(const eng::Color4B&) override {}
    void endFrame() override {}
    // All four corners count, since on a turned picture any of them may be the outermost. The
    // texture is ignored, so transparent borders widen the box too.
    void drawQuad(eng::Texture2D*, const eng::Vertex v[4], const eng::BlendFunc&) override {
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, v[i].pos.x);
            maxX = std::max(maxX, v[i].pos.x);
            minY = std::min(minY, v[i].pos.y);
            maxY = std::max(maxY, v[i].pos.y);
        }
    }
    // Fills and clips leave the box alone: only pictures are measured.
    void fillQuad(const eng::Vec2[4], const eng::Color4B&, const eng::BlendFunc&) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
};

std::string Count(int n, const char* thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

void PrintContents(const SpriterNode& node, const std::string& file, const std::string& images) {
    std::printf("%s: %d entit%s, images %s\n", file.c_str(), node.entities.Count(),
                node.entities.Count() == 1 ? "y" : "ies", images.c_str());
    int missing = 0;
    for (int f = 0; f < node.folders.Count(); ++f) {
        const SCMLHelper::Folder* folder = node.folders.At(f);
        for (int i = 0; i < folder->GetFileCount(); ++i) {
            const SCMLHelper::File* image = folder->GetFile(i);
            // A file without a sprite is one whose image was not found; entries without a name are
            // not reported.
            if (image->sprite || image->name.empty()) continue;
            // Every missing image is counted but only the first twenty are printed; the line after
            // the loops then gives the total.
            if (missing++ < 20) std::printf("  missing image: folder %d file %d \"%s\"\n", f, i, image->name.c_str());
        }
    }
    if (missing > 20) std::printf("  ... %d missing images in all\n", missing);
    for (int e = 0; e < node.entities.Count(); ++e) {
        const SCMLHelper::Entity* entity = node.entities.At(e);
        std::printf("entity %d \"%s\": %d animation%s\n", e, entity->name.c_str(), entity->animations.Count(),
                    entity->animations.Count() == 1 ? "" : "s");
        for (int a = 0; a < entity->animations.Count(); ++a) {
            const SCMLHelper::Animation* anim = entity->animations.At(a);
            // May be null, which is then listed as no keys and no bones.
            const SCMLHelper::Timeline* main = anim->mainline;
            // Keys can refer to different numbers of bones, so the largest number found in one key
            // is shown.
            size_t bones = 0;
            for (int k = 0; main && k < main->GetKeyframeCount(); ++k)
                bones = std::max(bones, main->GetKeyframe(k)->boneRefs.size());
            std::printf("  %d \"%s\": %.0f ms, %s, %s, %s, %s%s\n", a, anim->name.c_str(), anim->length * 1000.0,
                        anim->looping ? "looping" : "once",
                        Count(main ? main->GetKeyframeCount() : 0, "mainline key").c_str(),
                        Count(anim->timelines.Count(), "timeline").c_str(), Count(int(bones), "bone").c_str(),
                        anim->followTimelines ? "" : " (read pose to pose)");
        }
    }
}

// Works in two passes over the same times. The first only measures and gathers one box around all
// the frames; the second draws each frame into a cell of that size. Sharing the box keeps the
// figure in the same place in every cell, so its movement can be compared from one to the next.
// Returns the exit status.
int Render(SpriterNode& node, const Options& o, int entityIndex, int animationIndex) {
    node.currentEntity = entityIndex;
    node.Play(animationIndex);
    const SCMLHelper::Animation* anim = node.GetEntity()->CurrentAnimation();
    // Evenly spaced over the length; a single pass ends on its last pose.
    std::vector<float> times;
    if (o.frames > 0) {
        // Four frames of a looping second fall at 0, 250, 500 and 750 ms, as 1000 would repeat the
        // first pose. Played once, they fall at 0, 333, 667 and 1000 ms. The lower bound of 1
        // avoids a division by zero for a single frame.
        const int steps = anim->looping ? o.frames : std::max(1, o.frames - 1);
        for (int i = 0; i < o.frames; ++i) times.push_back(anim->length * float(i) / float(steps));
    } else {
        times.push_back(o.timeMs / 1000.0f);
    }

    // Scaled but not moved, so the box is measured from the node's origin, and the drawing pass
    // has only to add a shift.
    const eng::AffineTransform scaled{o.scale, 0, 0, o.scale, 0, 0};
    BoundsRenderer bounds;
    for (float t : times) {
        node.PoseAt(t);
        node.visit(bounds, scaled, 255, eng::Color3B::white());
    }
    if (bounds.empty() || !std::isfinite(bounds.minX + bounds.maxX + bounds.minY + bounds.maxY)) {
        std::fprintf(stderr, "plumtarn-anim: nothing of \"%s\" is drawn (are its images missing?)\n",
                     anim->name.c_str());
        bounds.minX = bounds.minY = -32;
        bounds.maxX = bounds.maxY = 32;
    }
    // Kept as doubles until the size limit has been checked, because a huge value would not fit an
    // int.
    const double cellW = std::ceil(double(bounds.maxX) - bounds.minX) + 2 * kMargin;
    const double cellH = std::ceil(double(bounds.maxY) - bounds.minY) + 2 * kMargin;
    const int n = int(times.size());
    // Without --columns the grid is close to square: 10 frames give 4 columns and 3 rows. Asking
    // for more columns than frames leaves no empty ones.
    const int columns = std::min(n, o.columns > 0 ? o.columns : int(std::ceil(std::sqrt(double(n)))));
    const int rows = (n + columns - 1) / columns;
    if (cellW * columns > kMaxPixels || cellH * rows > kMaxPixels) {
        std::fprintf(stderr, "plumtarn-anim: the picture would be %.0f x %.0f pixels; try a smaller --scale\n",
                     cellW * columns, cellH * rows);
        return 1;
    }
    const int width = int(cellW) * columns, height = int(cellH) * rows;
    std::unique_ptr<eng::SdlRenderer> target(eng::SdlRenderer::createOffscreen(width, height));
    if (!target) {
        std::fprintf(stderr, "plumtarn-anim: cannot make a %d x %d picture\n", width, height);
        return 1;
    }
    target->setView(1, 0, 0, float(height));
    target->beginFrame(o.background);
    for (int i = 0; i < n; ++i) {
        // Row 0 is the top row; design points run up from the bottom of the picture.
        const float left = float((i % columns) * int(cellW)), bottom = float(height - (i / columns + 1) * int(cellH));
        eng::AffineTransform place = scaled;
        // Puts the shared box's lower left corner just inside the margin: with a minX of -20 the
        // node's origin lands 28 pixels right of the cell's edge.
        place.tx = left + kMargin - bounds.minX;
        place.ty = bottom + kMargin - bounds.minY;
        // The node holds one pose at a time, and measuring left it on the last one, so each frame
        // is posed again.
        node.PoseAt(times[size_t(i)]);
        node.visit(*target, place, 255, eng::Color3B::white());
    }
    target->endFrame();
    if (!target->saveScreenshot(o.out.c_str())) {
        std::fprintf(stderr, "plumtarn-anim: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("wrote %s: %d frame%s of \"%s\" (%dx%d pixels) at", o.out.c_str(), n, n == 1 ? "" : "s",
                anim->name.c_str(), width, height);
    // The times are listed in the order of the cells, row by row from the top left.
    for (float t : times) std::printf(" %.0f", t * 1000.0);
    std::printf(" ms\n");
    return 0;
}

int Run(const Options& o) {
    if (!IsFile(o.file)) {
        std::fprintf(stderr, "plumtarn-anim: cannot read %s\n", o.file.c_str());
        return 1;
    }
    // Everything the file names is found relative to its folder.
    const size_t slash = o.file.find_last_of('/');
    // "art/Boss.scml" gives the folder "art" and the name "Boss.scml"; a bare name uses the
    // current folder.
    const std::string folder = slash == std::string::npos ? "." : o.file.substr(0, slash);
    const std::string name = slash == std::string::npos ? o.file : o.file.substr(slash + 1);
    eng::FileUtils::getInstance()->setResourceRoot(folder);

    std::string sheet = o.sheet;
    if (sheet.empty()) {
        const size_t dot = name.find_last_of('.');
        // A name without a dot is kept whole, since the missing position then means the entire
        // string.
        const std::string candidate = name.substr(0, dot) + ".plist";
        if (IsFile(folder + "/" + candidate)) sheet = candidate;
    }
    bool useSheet = false;
    if (!sheet.empty()) {
        // The sheet may be given with or without its ending. The picture is expected under the
        // same base name, so "Boss.plist" goes with "Boss.png".
        const std::string base = sheet.size() > 6 && sheet.compare(sheet.size() - 6, 6, ".plist") == 0
            ? sheet.substr(0, sheet.size() - 6)
            : sheet;
        useSheet = eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", base + ".png");
        // An unreadable sheet does not end the run: the node is created for loose images instead.
        if (!useSheet)
            std::fprintf(stderr, "plumtarn-anim: cannot read the sheet %s; using loose images\n", sheet.c_str());
    }
    const std::string images = useSheet ? "from the sheet " + sheet : "from loose files in " + folder;

    eng::Director::getInstance(); // the node schedules its updates there
    // The reference keeps the node through listing or rendering and lets it go when Run returns,
    // before main destroys the director.
    eng::RefPtr<SpriterNode> node(SpriterNode::create(name.c_str(), useSheet));
    if (!node) {
        std::fprintf(stderr, "plumtarn-anim: cannot read %s\n", o.file.c_str());
        return 1;
    }
    // Listing comes before the checks below, so a file without any entity can still be inspected.
    if (o.out.empty()) {
        PrintContents(*node, o.file, images);
        return 0;
    }
    if (node->entities.Count() == 0) {
        std::fprintf(stderr, "plumtarn-anim: %s has no entity\n", o.file.c_str());
        return 1;
    }
    const int e = Pick(o.entity, node->entities, [](const SCMLHelper::Entity* x) { return x->name; });
    if (e < 0) {
        std::fprintf(stderr, "plumtarn-anim: no entity \"%s\" in %s\n", o.entity.c_str(), o.file.c_str());
        return 1;
    }
    // Tested before the pick, so that an entity with nothing to play gets its own message rather
    // than one about an unknown name.
    if (node->entities.At(e)->animations.Count() == 0) {
        std::fprintf(stderr, "plumtarn-anim: entity %d has no animation\n", e);
        return 1;
    }
    const int a =
        Pick(o.animation, node->entities.At(e)->animations, [](const SCMLHelper::Animation* x) { return x->name; });
    if (a < 0) {
        std::fprintf(stderr, "plumtarn-anim: no animation \"%s\" in entity %d\n", o.animation.c_str(), e);
        return 1;
    }
    return Render(*node, o, e, a);
}

} // namespace

// Exit status 2 means a bad command line, 1 a failure in Run, and 0 success or help.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    bool help = false;
    if (!ParseOptions(argc, argv, options, error, help)) {
        std::fprintf(stderr, "plumtarn-anim: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    if (help) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    eng::installSdlCodecs(); // pictures are decoded by the SDL backend
    const int status = Run(options);
    // The order matters. Objects still waiting in the pool go first, while the director and the
    // caches exist. The second drain frees anything their teardown put into the pool, and the file
    // access goes last.
    eng::AutoreleasePool::drain();
    eng::Director::destroyInstance();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    eng::AutoreleasePool::drain();
    eng::FileUtils::destroyInstance();
    return status;
}
