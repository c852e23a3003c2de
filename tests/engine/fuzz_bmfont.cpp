// libFuzzer target: the bitmap-font (.fnt) reader over arbitrary text, found through the file utility like the
// game's fonts, then labels laid out with it (wrapped and not, Latin, CJK and line breaks) and drawn.
#include "engine/BMFont.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "tests/support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
TempDir g_folder; // the font under test and the shipped page pictures; removed when the fuzzer exits
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The shipped fonts' pages, so that seeds drawn from them find their pictures.
    const std::string data = std::string(PLUMTARN_SOURCE_DIR) + "/resources/Data/";
    for (const char* page : {"EN/berlin_en.png", "EN/berlin_en_o.png", "TC/plumtarn_cn.png", "TC/plumtarn_cn_o.png"}) {
        const std::string name = page;
        g_folder.write(name.substr(3), TempDir::ReadFile(data + name));
    }
    eng::FileUtils::getInstance()->setResourceRoot(g_folder.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folder.write("fuzz.fnt", std::string(reinterpret_cast<const char*>(data), size));
    eng::BMFontConfiguration::purgeCache();
    eng::CountingRenderer renderer;
    renderer.beginFrame(eng::Color4B());
    const struct {
        const char* text;
        float width;
        eng::TextAlignment alignment;
    } labels[] = {{"Stage 12\nFree 30 birds", 0, eng::TextAlignment::Center},
                  {"Link 3 or more of one colour, as fast as you can", 180, eng::TextAlignment::Left},
                  {"\xe9\x97\x9c\xe5\x8d\xa1 3 \xe9\x80\xa3\xe6\x8e\xa5", 40, eng::TextAlignment::Right},
                  {"  \n\n x", 1, eng::TextAlignment::Center}};
    for (const auto& l : labels) {
        eng::LabelBMFont* label = eng::LabelBMFont::create(l.text, "fuzz.fnt", l.width, l.alignment);
        label->visit(renderer, eng::AffineTransform::identity(), 255, eng::Color3B::white());
    }
    renderer.endFrame();
    eng::BMFontConfiguration::purgeCache();
    eng::AutoreleasePool::drain();
    return 0;
}
