// libFuzzer target: the SCML loader over arbitrary bytes, then a copy, some playback and a draw of both, so that
// whatever the loader accepts is also exercised by the code that follows its references.
#include "animation/SpriterNode.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The frames our fixtures and content name, all cut from one small texture.
void AddFrames() {
    eng::Texture2D* texture = eng::Texture2D::createWithImage(eng::Image(32, 16));
    if (!texture) return;
    std::string plist = "<plist><dict><key>frames</key><dict>";
    // Each name gets the same 8x8 corner of the texture: the names decide whether a lookup
    // succeeds, and the pixels do not matter here.
    for (const char* name : {"a.png", "b.png", "c.png", "parts/a.png", "BossPart_Body.png", "BossPart_Crown.png",
                             "BossPart_Eye_L.png", "BossPart_Wing_R.png", "ReadyGo_1.png", "ReadyGo_Ring.png"})
        plist += std::string("<key>") + name + "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>";
    plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithData(plist, texture);
    eng::AutoreleasePool::drain();
}

void Exercise(SpriterNode* node, eng::Renderer& renderer) {
    static int calls = 0;
    auto count = [](float, void*, void*) { ++calls; };
    node->SetCallbackFunc(count, nullptr, nullptr);
    node->SetTimeCallbackFunc(count, 0.0f, nullptr, nullptr);
    node->SetActionEndCallbackFunc(count, nullptr, nullptr);
    // Three indices are tried whatever the document holds, so with a single animation Play(1) and
    // Play(2) also ask for numbers past the end.
    for (int a = 0; a < 3; ++a) {
        node->Play(a);
        for (float dt : {0.0f, 0.016f, 0.3f, 1.7f, 0.05f}) {
            node->update(dt);
            node->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
        }
        // Besides an ordinary time, these ask for a pose far past the end and one before the
        // start.
        for (float t : {0.37f, 1e30f, -1.0f}) {
            node->PoseAt(t);
            node->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
        }
    }
    node->Blink(0.5f, 0.1f);
    node->setFlipX(true);
    node->SetBlend();
    node->PlayNext();
    node->update(0.02f);
    node->visit(renderer, eng::AffineTransform::identity(), 128, eng::Color3B::white());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AddFrames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::CountingRenderer renderer;
    {
        auto* node = new SpriterNode();
        // Has to be set before loading, so that images are looked up among the frames AddFrames
        // registered.
        node->useFrameCache = true;
        // The result is not looked at, so Exercise also runs on a node whose loading failed; the
        // methods it calls must cope with an empty or partly filled one.
        node->initWithData(reinterpret_cast<const char*>(data), size, "fuzz.scml");
        Exercise(node, renderer);
        // The copy is taken after the original has been played, flipped and set blinking, and is
        // used while the original still lives.
        if (SpriterNode* copy = SpriterNode::createFromBase(node)) Exercise(copy, renderer);
        node->release();
    }
    // Empties the pool between inputs; otherwise autoreleased objects would pile up over a long
    // run.
    eng::AutoreleasePool::drain();
    return 0;
}
