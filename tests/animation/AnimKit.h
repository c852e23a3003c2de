/*
 * Builds the world one test runs in and turns a drawn node into data the test can compare.
 * AnimTest writes the sheet into its temporary folder, makes that folder the resource root and
 * then starts a scene; the root has to be set before the sheet loads, because files are named
 * relative to it. A test wraps animation text in Doc, hands it to Load, poses or steps the node
 * and calls Draw for the recorded quads. Calls stands apart, for tests of callbacks.
 */
#pragma once
// Shared set-up of the animation tests: a temporary resource folder with a tiny generated sprite sheet
// ("sheet.plist"/"sheet.png", frames a.png 8x8, b.png 16x8, c.png 8x16) and loose copies of the pictures under
// "parts/", a headless director, SCML texts built from small pieces, and a renderer that records every quad.
#include "animation/SprX_Manager.h"
#include "animation/SpriterNode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace animkit {

struct Quad {
    eng::Vertex v[4];
    eng::BlendFunc blend;
    // Which frame of the sheet: 'a', 'b' or 'c' (by where its pixels sit in the texture).
    char frame = '?';
    eng::Color4B color() const { return v[0].color; }
    // Looks at all four corners, since turning or flipping a quad can put a different corner
    // furthest left.
    float minX() const { return std::min(std::min(v[0].pos.x, v[1].pos.x), std::min(v[2].pos.x, v[3].pos.x)); }
    float maxX() const { return std::max(std::max(v[0].pos.x, v[1].pos.x), std::max(v[2].pos.x, v[3].pos.x)); }
};

class RecordingRenderer : public eng::Renderer {
public:
    std::vector<Quad> quads;
    void beginFrame(const eng::Color4B&) override { quads.clear(); }
    void endFrame() override {}
    void drawQuad(eng::Texture2D*, const eng::Vertex v[4], const eng::BlendFunc& blend) override {
        Quad q;
        for (int i = 0; i < 4; ++i) q.v[i] = v[i];
        q.blend = blend;
        // The smallest u is the frame's left edge even when a flip swaps the corners. On the 32
        // pixel wide sheet the frames begin at 0, 8 and 24, so u is 0, 0.25 or 0.75, and the
        // limits 0.125 and 0.5 fall between them.
        float u = std::min(std::min(v[0].uv.x, v[1].uv.x), std::min(v[2].uv.x, v[3].uv.x));
        q.frame = u < 0.125f ? 'a' : u < 0.5f ? 'b' : 'c';
        quads.push_back(q);
    }
    // Plain fills and clips leave no trace, so the length of quads counts textured quads alone,
    // clipped or not.
    void fillQuad(const eng::Vec2[4], const eng::Color4B&, const eng::BlendFunc&) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
};

inline std::vector<Quad> Draw(eng::Node* node, uint8_t parentOpacity = 255) {
    // A fresh recorder per call keeps earlier draws out of the result; the identity transform
    // leaves positions in the space of the node's parent.
    RecordingRenderer r;
    node->visit(r, eng::AffineTransform::identity(), parentOpacity, eng::Color3B::white());
    return r.quads;
}

// --- SCML pieces ---------------------------------------------------------------------------------------------------

// Folder 0 maps files 0, 1, 2 to the frames a.png, b.png, c.png.
inline std::string Folder(const std::string& prefix = "") {
    // The prefix goes in front of the three names: with "parts/" the first file becomes
    // parts/a.png, the name of a loose copy.
    return "<folder id=\"0\" name=\"parts\">"
           "<file id=\"0\" name=\"" +
        prefix +
        "a.png\" width=\"8\" height=\"8\"/>"
        "<file id=\"1\" name=\"" +
        prefix +
        "b.png\" width=\"16\" height=\"8\"/>"
        "<file id=\"2\" name=\"" +
        prefix +
        "c.png\" width=\"8\" height=\"16\"/>"
        "</folder>";
}

inline std::string Doc(const std::string& entityBody, const std::string& folder = Folder()) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<spriter_data scml_version=\"1.0\" generator=\"test\">" +
        folder + "<entity id=\"0\" name=\"E\">" + entityBody + "</entity></spriter_data>";
}

// A looping animation of 1000 ms with mainline keys at 0 and 500 ms that move one object (file 0) between the
// timeline keys `k0` and `k1` (attribute texts of the two objects).
inline std::string TwoKey(const std::string& name, const std::string& k0, const std::string& k1,
                          const std::string& animAttrs = "", const std::string& key0Attrs = "") {
    // k0 and k1 land inside the object tags after folder and file, so they hold text such as
    // x="20". animAttrs extends the animation tag and key0Attrs the first timeline key, the place
    // for a spin or curve. The id is fixed at 0, so two of these in one Doc share it.
    return "<animation id=\"0\" name=\"" + name + "\" length=\"1000\" " + animAttrs +
        ">"
        "<mainline>"
        "<key id=\"0\"><object_ref id=\"0\" timeline=\"0\" key=\"0\"/></key>"
        "<key id=\"1\" time=\"500\"><object_ref id=\"0\" timeline=\"0\" key=\"1\"/></key>"
        "</mainline>"
        "<timeline id=\"0\">"
        "<key id=\"0\" " +
        key0Attrs + "><object folder=\"0\" file=\"0\" " + k0 +
        "/></key>"
        "<key id=\"1\" time=\"500\"><object folder=\"0\" file=\"0\" " +
        k1 +
        "/></key>"
        "</timeline></animation>";
}

// --- fixture -------------------------------------------------------------------------------------------------------

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_tmp.path().empty());
        m_dir = m_tmp.path();
        WriteSheet();
        eng::FileUtils::getInstance()->setResourceRoot(m_dir);
        LoadSheet();
        eng::View::getInstance()->setFrameSize(640, 1136);
        auto* d = eng::Director::getInstance();
        d->setView(eng::View::getInstance());
        m_scene = eng::Scene::create();
        d->runWithScene(m_scene);
        d->mainLoop(1.0 / 60);
    }

    // Runs before the members are destroyed, so the temporary folder still exists while the world
    // is released.
    void TearDown() override { ReleaseGameWorld(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::string path = m_dir + "/" + name;
        // The joined path has at least one slash, so the search can't fail. The mkdir below makes
        // a single level and its result is ignored, so a folder that already exists does no harm;
        // x/y/z.png would need x made beforehand.
        auto slash = path.find_last_of('/');
        ::mkdir(path.substr(0, slash).c_str(), 0755);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Writes `text` to a fresh file and loads it with SpriterNode::create (frames from the sheet by default).
    eng::RefPtr<SpriterNode> Load(const std::string& text, bool useFrameCache = true) {
        // The counter gives doc0.scml, doc1.scml and so on, so a second document in the same test
        // doesn't overwrite the first.
        std::string name = "doc" + std::to_string(m_docs++) + ".scml";
        Write(name, text);
        return eng::RefPtr<SpriterNode>(SpriterNode::create(name.c_str(), useFrameCache));
    }

    void LoadSheet() const { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"); }

    TempDir m_tmp;
    std::string m_dir;
    eng::Scene* m_scene = nullptr;
    int m_docs = 0;

private:
    void WriteSheet() const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        ASSERT_EQ(IMG_SavePNG(s, (m_dir + "/sheet.png").c_str()), 0);
        ::mkdir((m_dir + "/parts").c_str(), 0755);
        // Each loose copy is the full 32x16 picture, not one cut to the size that Folder states
        // for its name.
        for (const char* n : {"a", "b", "c"}) IMG_SavePNG(s, (m_dir + "/parts/" + n + ".png").c_str());
        SDL_FreeSurface(s);
        auto frame = [](const char* name, const char* rect, const char* size) {
            return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
                "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                "<key>sourceSize</key><string>" +
                size + "</string></dict>";
        };
        Write("sheet.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                  frame("a.png", "{{0,0},{8,8}}", "{8,8}") + frame("b.png", "{{8,0},{16,8}}", "{16,8}") +
                  frame("c.png", "{{24,0},{8,16}}", "{8,16}") +
                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
    }
};

// Records every call of an animation callback.
struct Calls {
    std::vector<float> steps;
    void* a = nullptr;
    void* b = nullptr;
    // The Calls object is found through a, so a callback must be registered with its address
    // there; a null would be dereferenced. steps grows with each call, while a and b keep the last
    // pointers received.
    static void Record(float dt, void* a, void* b) {
        auto* c = static_cast<Calls*>(a);
        c->steps.push_back(dt);
        c->a = a;
        c->b = b;
    }
    size_t count() const { return steps.size(); }
};

} // namespace animkit
