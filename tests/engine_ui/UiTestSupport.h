#pragma once
// Shared pieces of the engine UI tests (and the UI benchmarks): a synthetic bitmap font with known metrics,
// pictures written as PNG, a renderer that records what is drawn, and a running director.
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace uitest {

// --- pictures --------------------------------------------------------------------------------------------------

// Writes a PNG of w × h pixels coloured by fn(x, y) (y from the top).
inline bool writePng(const std::string& path, int w, int h, const std::function<eng::Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = fn(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// --- the test font ---------------------------------------------------------------------------------------------
// Line height 20, base 16. Every glyph is an 8 × 12 box drawn 1 right of the pen and 2 below the line's top,
// advancing 10; 'W' is 12 wide and advances 14; the space advances 5 and draws nothing. Two CJK characters
// (鳥 U+9CE5, 飛 U+98DB) are 18 × 18 boxes advancing 20. The pair A V kerns by -2. 'é' is not in the font.
struct TestFont {
    static constexpr int kLineHeight = 20;
    static constexpr int kAdvance = 10;
    static constexpr int kGlyphW = 8, kGlyphH = 12, kXOffset = 1, kYOffset = 2;
    static constexpr int kWideAdvance = 14, kWideW = 12;
    static constexpr int kSpaceAdvance = 5;
    static constexpr int kCjkAdvance = 20, kCjkSize = 18;
    static constexpr int kKernAV = -2;
    static constexpr int kPage = 256;

    // The .fnt text naming the page file.
    static std::string fntText(const std::string& pageFile) {
        std::ostringstream f;
        f << "info face=\"Test\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
             "padding=0,0,0,0 spacing=1,1\n";
        f << "common lineHeight=" << kLineHeight << " base=16 scaleW=" << kPage << " scaleH=" << kPage
          << " pages=1 packed=0\n";
        f << "page id=0 file=\"" << pageFile << "\"\n";
        f << "chars count=" << (126 - 32 + 1 + 2) << "\n";
        int slot = 0;
        for (int c = 32; c <= 126; ++c, ++slot) {
            int x = (slot % 16) * 16, y = (slot / 16) * 16;
            if (c == ' ') {
                f << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" << kSpaceAdvance
                  << " page=0 chnl=15\n";
            } else if (c == 'W') {
                f << "char id=87 x=" << x << " y=" << y << " width=" << kWideW << " height=" << kGlyphH
                  << " xoffset=" << kXOffset << " yoffset=" << kYOffset << " xadvance=" << kWideAdvance
                  << " page=0 chnl=15\n";
            } else {
                f << "char id=" << c << " x=" << x << " y=" << y << " width=" << kGlyphW << " height=" << kGlyphH
                  << " xoffset=" << kXOffset << " yoffset=" << kYOffset << " xadvance=" << kAdvance
                  << " page=0 chnl=15\n";
            }
        }
        f << "char id=40165 x=0 y=160 width=18 height=18 xoffset=1 yoffset=1 xadvance=" << kCjkAdvance
          << " page=0 chnl=15\n";
        f << "char id=39131 x=32 y=160 width=18 height=18 xoffset=1 yoffset=1 xadvance=" << kCjkAdvance
          << " page=0 chnl=15\n";
        f << "kernings count=1\n";
        f << "kerning first=65 second=86 amount=" << kKernAV << "\n";
        return f.str();
    }

    // Writes folder/name.fnt and folder/name.png (white glyph boxes on transparent) under dir.
    static void write(const TempDir& dir, const std::string& folder, const std::string& name) {
        std::string prefix = folder.empty() ? "" : folder + "/";
        dir.write(prefix + name + ".fnt", fntText(name + ".png"));
        writePng(dir.file(prefix + name + ".png"), kPage, kPage, [](int x, int y) {
            bool inAscii = y < 96 && (x % 16) < 14 && (y % 16) < 14;
            bool inCjk = y >= 160 && y < 178 && ((x >= 0 && x < 18) || (x >= 32 && x < 50));
            return inAscii || inCjk ? eng::Color4B(255, 255, 255, 255) : eng::Color4B(0, 0, 0, 0);
        });
    }
};

// --- drawing ---------------------------------------------------------------------------------------------------

class RecordingRenderer : public eng::Renderer {
public:
    struct Quad {
        eng::Texture2D* texture;
        eng::Vertex v[4];
        eng::BlendFunc blend;
    };
    std::vector<Quad> quads;
    std::vector<eng::Rect> clips; // every pushClip
    int clipDepth = 0;
    int maxClipDepth = 0;

    void beginFrame(const eng::Color4B&) override {
        quads.clear();
        clips.clear();
        clipDepth = maxClipDepth = 0;
    }
    void endFrame() override {}
    void drawQuad(eng::Texture2D* texture, const eng::Vertex v[4], const eng::BlendFunc& blend) override {
        Quad q{texture, {v[0], v[1], v[2], v[3]}, blend};
        quads.push_back(q);
    }
    void fillQuad(const eng::Vec2 corners[4], const eng::Color4B& color, const eng::BlendFunc& blend) override {
        Quad q{nullptr, {}, blend};
        for (int i = 0; i < 4; ++i) q.v[i] = eng::Vertex{corners[i], eng::Vec2(), color};
        quads.push_back(q);
    }
    void pushClip(const eng::Rect& r) override {
        clips.push_back(r);
        maxClipDepth = std::max(maxClipDepth, ++clipDepth);
    }
    void popClip() override { --clipDepth; }

    // Draws a node tree on its own (not through the director).
    void drawTree(eng::Node* root) {
        beginFrame(eng::Color4B(0, 0, 0, 255));
        root->visit(*this, eng::AffineTransform::identity(), 255, eng::Color3B::white());
        endFrame();
    }
};

// --- a running director ----------------------------------------------------------------------------------------

// A director with a 640 × 1136 design area and a running scene; frames are stepped by hand.
class DirectorFixture {
public:
    DirectorFixture() {
        eng::View* view = eng::View::getInstance();
        view->setFrameSize(640, 1136);
        view->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        eng::Director* d = eng::Director::getInstance();
        d->setView(view);
        d->setAnimationInterval(1.0 / 60);
        d->setFixedStepUpdating(true);
        scene = eng::Scene::create();
        d->runWithScene(scene);
        frame();
    }
    ~DirectorFixture() {
        eng::Director::destroyInstance();
        eng::View::destroyInstance();
        eng::AutoreleasePool::drain();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0 / 60);
    }
    void seconds(double s) { frame(static_cast<int>(s * 60 + 0.5)); }

    // One finger.
    void down(float x, float y) {
        touch.reset(new eng::Touch(0, eng::Vec2(x, y)));
        eng::Director::getInstance()->getTouchDispatcher()->touchBegan(touch.get());
    }
    void move(float x, float y) {
        touch->moveTo(eng::Vec2(x, y));
        eng::Director::getInstance()->getTouchDispatcher()->touchMoved(touch.get());
    }
    void up(float x, float y) {
        touch->moveTo(eng::Vec2(x, y));
        eng::Director::getInstance()->getTouchDispatcher()->touchEnded(touch.get());
        touch.reset();
    }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    eng::Scene* scene = nullptr;
    std::unique_ptr<eng::Touch> touch;
};

// A layer that records the touches it is offered (a screen behind a menu).
class ProbeLayer : public eng::Layer {
public:
    static ProbeLayer* create(int priority = 0) {
        ProbeLayer* l = eng::createNode<ProbeLayer>();
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        return l;
    }
    bool ccTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    void ccTouchEnded(eng::Touch*) override { ++ended; }
    int began = 0, ended = 0;
};

} // namespace uitest
