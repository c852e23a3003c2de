// libFuzzer target: the sprite-sheet plist reader over arbitrary text, then sprites and nine-slice sprites made
// from every frame the text names and drawn, so that whatever the reader accepts is also used.
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

eng::Texture2D* g_texture = nullptr;

void Use(eng::SpriteFrame* frame, eng::Renderer& renderer) {
    if (eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frame)) {
        sprite->setScale(1.5f);
        sprite->setFlipX(true);
        sprite->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
    }
    if (eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrame(frame)) {
        box->setPreferredSize(eng::Size(120.5f, 33.3f));
        box->visit(renderer, eng::AffineTransform::identity(), 200, eng::Color3B::white());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_texture = eng::Texture2D::createWithImage(eng::Image(256, 256, eng::Color4B(255, 255, 255, 255)));
    g_texture->retain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithData(text, g_texture);
    // The frames are named by the <key> elements of the text.
    eng::CountingRenderer renderer;
    renderer.beginFrame(eng::Color4B());
    int used = 0;
    for (size_t at = text.find("<key>"); at != std::string::npos && used < 64; at = text.find("<key>", at + 5)) {
        const size_t end = text.find("</key>", at);
        if (end == std::string::npos) break;
        if (eng::SpriteFrame* frame = cache->spriteFrameByName(text.substr(at + 5, end - at - 5))) {
            Use(frame, renderer);
            ++used;
        }
    }
    renderer.endFrame();
    cache->removeSpriteFrames();
    eng::AutoreleasePool::drain();
    return 0;
}
