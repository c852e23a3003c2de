// The stb codecs (the web build's, and any host's without SDL) draw what the SDL codecs draw: every shipped
// picture to the same pixels, and TrueType text in the default font (the one the web build ships) in the same
// box to within a pixel or two, its ink in the same places. (A strongly hinted font such as DejaVu Sans comes
// out a few per cent narrower than FreeType's hinted advances make it.)
#include "engine/Codecs.h"
#include "engine/Image.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "engine/backend/stb/StbCodecs.h"

#include "tests/support/PixelDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Codecs {
    eng::ImageDecoder* decoder;
    eng::FontRasterizer* rasterizer;
};

Codecs Installed(void (*install)()) {
    install();
    return {eng::getImageDecoder(), eng::getFontRasterizer()};
}

const Codecs& Sdl() {
    static Codecs c = Installed(&eng::installSdlCodecs);
    return c;
}
const Codecs& Stb() {
    static Codecs c = Installed(&eng::installStbCodecs);
    return c;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> PngsIn(const std::string& dir) {
    std::vector<std::string> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = dir + "/" + name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) found.push_back(path);
            else if (name.find('.') == std::string::npos) {
                std::vector<std::string> inner = PngsIn(path);
                found.insert(found.end(), inner.begin(), inner.end());
            }
        }
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool Decode(eng::ImageDecoder* decoder, const std::string& bytes, eng::Image& out) {
    return decoder->decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
}

TEST(StbPictures, EveryShippedPictureDecodesToTheSdlPixels) {
    const std::string root = std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources";
    std::vector<std::string> pngs = PngsIn(root + "/Data");
    std::vector<std::string> icons = PngsIn(root + "/icons");
    pngs.insert(pngs.end(), icons.begin(), icons.end());
    ASSERT_GT(pngs.size(), 10u);
    for (const std::string& path : pngs) {
        SCOPED_TRACE(path);
        const std::string bytes = ReadFile(path);
        eng::Image a, b;
        ASSERT_TRUE(Decode(Sdl().decoder, bytes, a));
        ASSERT_TRUE(Decode(Stb().decoder, bytes, b));
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_TRUE(a.pixels == b.pixels);
    }
}

TEST(StbPictures, RefusesWhatTheSdlDecoderRefuses) {
    const std::string good = ReadFile(std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources/Data/vr_slider.png");
    const std::string chunkPastEnd =
        ReadFile(std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../engine/seeds/picture-chunk-past-the-end.png");
    std::string huge = good;
    huge[16] = 0x7f; // a width of two thousand million pixels
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not a picture", "GIF89a not a png at all, long enough to hold a header"},
        {"cut after the header", good.substr(0, 40)},
        {"a chunk past the end", chunkPastEnd},
        {"an absurd size", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        eng::Image a, b;
        EXPECT_FALSE(Decode(Sdl().decoder, c.second, a));
        EXPECT_FALSE(Decode(Stb().decoder, c.second, b));
        EXPECT_TRUE(b.empty());
    }
}

struct TextCase {
    const char* font;
    int size;
    const char* text;
    int wrap;
    eng::TextAlignment alignment;
};

// The ink of a rendered text (its alpha channel), each pixel averaged with its neighbours: two font engines put
// a thin stroke a fraction of a pixel apart, which this forgives, but not a glyph in another place.
std::vector<uint8_t> Ink(const eng::Image& image, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += image.at(x + dx, y + dy).a;
            out[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = uint8_t(sum / 9);
        }
    return out;
}

TEST(StbText, TextLandsInTheSdlBoxWithItsInkInTheSamePlaces) {
    const char* wqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    const std::vector<TextCase> cases = {
        {wqy, 40, "More games", 0, eng::TextAlignment::Center},
        {wqy, 24, "Level 12  best 4,210", 0, eng::TextAlignment::Left},
        {wqy, 40, "更多遊戲", 0, eng::TextAlignment::Center},
        {wqy, 30, "Free 40 birds before the container overflows", 300, eng::TextAlignment::Center},
        {wqy, 30, "Two lines\nof text", 0, eng::TextAlignment::Right},
        {wqy, 32, "消除四十隻小鳥在籠子滿出來之前完成", 240, eng::TextAlignment::Left},
        {wqy, 30, "Short", 300, eng::TextAlignment::Center},
        {wqy, 30, "Short  words wrap", 150, eng::TextAlignment::Left},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = ReadFile(c.font);
        ASSERT_FALSE(bytes.empty()) << c.font;
        std::unique_ptr<eng::RasterFont> sdl = Sdl().rasterizer->open(bytes, c.size);
        std::unique_ptr<eng::RasterFont> stb = Stb().rasterizer->open(bytes, c.size);
        ASSERT_TRUE(sdl && stb);
        eng::Image a, b;
        ASSERT_TRUE(sdl->render(c.text, c.wrap, c.alignment, a));
        ASSERT_TRUE(stb->render(c.text, c.wrap, c.alignment, b));
        // The same box, to within a pixel or two (the engines round glyph edges their own ways).
        EXPECT_NEAR(a.width, b.width, 2);
        EXPECT_EQ(a.height, b.height);
        const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
        PixelDiff d = ComparePixels(Ink(a, w, h), Ink(b, w, h), w, h);
        EXPECT_LT(d.mean[3], 14.0);
        EXPECT_LT(d.differing, 0.16);
    }
}

// Every text of the string tables, with its numbers filled in, and every printable ASCII character.
std::vector<std::string> GameTexts() {
    std::vector<std::string> texts;
    std::string ascii;
    for (char c = 0x20; c < 0x7f; ++c) ascii += c;
    texts.push_back(ascii);
    for (const char* table : {"EN/StringEN.txt", "TC/StringTC.txt"}) {
        std::istringstream lines(ReadFile(std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources/Data/" + table));
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
            std::string text = line.substr(eq + 1);
            for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                     {"\\n", "\n"}, {"%02d", "07"}, {"%d", "12"}, {"%s", "Ann"}})
                for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
            texts.push_back(text);
        }
    }
    return texts;
}

// The web build ships the labels' font cut down to what the game draws: it draws all of that, the Traditional
// Chinese texts among it, to exactly the pixels of the full font, at the sizes and wrapping the labels use.
TEST(StbText, TheWebBuildsCutFontDrawsEveryTextAsTheFullFont) {
    const std::string full = ReadFile(PLUMTARN_LABEL_FONT_SOURCE), cut = ReadFile(PLUMTARN_LABEL_FONT);
    ASSERT_FALSE(full.empty());
    ASSERT_FALSE(cut.empty());
    EXPECT_LT(cut.size(), full.size() / 50);
    const std::vector<std::string> texts = GameTexts();
    ASSERT_GT(texts.size(), 30u);
    for (const auto& [size, wrap] : std::vector<std::pair<int, int>>{{28, 0}, {40, 0}, {40, 600}}) {
        std::unique_ptr<eng::RasterFont> a = Stb().rasterizer->open(full, size);
        std::unique_ptr<eng::RasterFont> b = Stb().rasterizer->open(cut, size);
        ASSERT_TRUE(a && b);
        for (const std::string& text : texts) {
            SCOPED_TRACE(text + " at " + std::to_string(size));
            eng::Image want, got;
            ASSERT_TRUE(a->render(text, wrap, eng::TextAlignment::Left, want));
            ASSERT_TRUE(b->render(text, wrap, eng::TextAlignment::Left, got));
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            EXPECT_TRUE(got.pixels == want.pixels);
        }
    }
}

TEST(StbText, NothingToDrawAndNotAFont) {
    const std::string bytes = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::unique_ptr<eng::RasterFont> font = Stb().rasterizer->open(bytes, 20);
    ASSERT_TRUE(font);
    eng::Image out;
    EXPECT_FALSE(font->render("", 0, eng::TextAlignment::Left, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Stb().rasterizer->open("", 20));
    EXPECT_FALSE(Stb().rasterizer->open(std::string(64, 'x'), 20));
    EXPECT_FALSE(Stb().rasterizer->open(bytes, 0));
}

} // namespace
