// libFuzzer target: picture loading from bytes, as the texture cache does it for every file it is given (the
// installed decoder reads PNG only and refuses absurd sizes), then the picture drawn as a sprite.
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/sdl/SdlCodecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::installSdlCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (eng::Texture2D* texture = eng::Texture2D::createWithData(data, size)) {
        // Whatever decodes must be a whole picture of the size it claims.
        const eng::Image& image = texture->getImage();
        if (image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) __builtin_trap();
        (void)texture->pixelAt(image.width - 1, image.height - 1);
        eng::CountingRenderer renderer;
        renderer.beginFrame(eng::Color4B());
        if (eng::Sprite* sprite = eng::Sprite::createWithTexture(texture))
            sprite->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
    }
    eng::AutoreleasePool::drain();
    return 0;
}
