#include "EngineFixture.h"
#include "tests/support/TempDir.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/backend/headless/HeadlessHost.h"

#include <SDL.h>
#include <SDL_image.h>

namespace {

using namespace eng;

std::string plist(int format, const std::string& frames) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
        "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
        "</integer><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
}

// A solid-colour PNG of the given size.
void writePng(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

class PictureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setResourceRoot(dir.path());
        writePng(dir.file("sheet.png"), 256, 128, 0, 0, 255);
    }
    TempDir dir;
};

TEST_F(PictureTest, SheetFramesInTheCommonFormats) {
    dir.write("two.plist",
              plist(2,
                    "<key>bird.png</key><dict><key>frame</key><string>{{10,20},{96,90}}</string>"
                    "<key>offset</key><string>{2,-3}</string><key>rotated</key><true/>"
                    "<key>sourceSize</key><string>{100,100}</string></dict>"));
    dir.write("three.plist",
              plist(3,
                    "<key>star.png</key><dict><key>textureRect</key><string>{{0,0},{32,32}}</string>"
                    "<key>spriteOffset</key><string>{0,0}</string><key>textureRotated</key><false/>"
                    "<key>spriteSourceSize</key><string>{40,40}</string></dict>"));
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("two.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("three.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));

    SpriteFrame* bird = cache->spriteFrameByName("bird.png");
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(bird->getRect(), Rect(10, 20, 96, 90));
    EXPECT_TRUE(bird->isRotated());
    EXPECT_EQ(bird->getOffset(), Vec2(2, -3));
    EXPECT_EQ(bird->getOriginalSize(), Size(100, 100));
    SpriteFrame* star = cache->spriteFrameByName("star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getOriginalSize(), Size(40, 40));
    EXPECT_EQ(star->getTexture(), bird->getTexture()); // one texture per file

    Sprite* sprite = Sprite::createWithSpriteFrameName("bird.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(100, 100));
    Vec2 pos[4], uv[4];
    sprite->quadGeometry(pos, uv);
    // Trimmed 96 x 90 inside 100 x 100, moved by (2, -3).
    EXPECT_EQ(pos[0], Vec2(4, 2));
    EXPECT_EQ(pos[3], Vec2(100, 92));
    // Stored turned clockwise: the picture's top-left is the stored block's top-right (x 10 + 90).
    EXPECT_FLOAT_EQ(uv[2].x, 100 / 256.0f);
    EXPECT_FLOAT_EQ(uv[2].y, 20 / 128.0f);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
}

TEST_F(PictureTest, BrokenPicturesAndPlistsAreRefused) {
    dir.write("broken.png", "not a png");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    dir.write("bad.plist", "<plist><dict><key>frames</key>");
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithData("<plist><dict><key>frames</key>", nullptr));
}

// A format that is no small whole number is an unknown format: the sheet is refused. (Huge and non-finite
// numbers were converted to int unchecked, which is undefined; the sanitizer build stops on that.)
TEST_F(PictureTest, PlistFormatOutOfRangeIsAnUnknownFormat) {
    const std::string frame = "<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>";
    auto sheet = [&](const std::string& format) {
        return "<plist><dict><key>frames</key><dict>" + frame +
            "</dict><key>metadata</key><dict><key>format</key>"
            "<real>" +
            format + "</real></dict></dict></plist>";
    };
    Texture2D* texture = TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    auto* cache = SpriteFrameCache::getInstance();
    for (const char* format : {"3e9", "-3e9", "inf", "-inf", "nan", "1e40", "4", "-1", "2147483648"}) {
        EXPECT_FALSE(cache->addSpriteFramesWithData(sheet(format), texture)) << format;
        EXPECT_EQ(cache->spriteFrameByName("a.png"), nullptr) << format;
    }
    EXPECT_TRUE(cache->addSpriteFramesWithData(sheet("2"), texture));
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
}

// Pictures are PNG. Other formats the image library knows are refused before any decoder sees them (an XCF
// header once took 35 s and 13 GB; an SVG leaked), and so is a PNG header claiming a size beyond any picture.
TEST_F(PictureTest, OnlyPngOfSaneSizeIsDecoded) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SaveBMP(s, dir.file("bitmap.png").c_str());
    SDL_FreeSurface(s);
    const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto header = [&](uint32_t w, uint32_t h) {
        std::string bytes(reinterpret_cast<const char*>(kPng), 8);
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xFF);
        return bytes + std::string("\x08\x06\0\0\0", 5) + std::string(64, '\0');
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"xcf.png", std::string("gimp xcf file\0\0\0\x10\0\0\0\x10\0\0\0\0\0", 26)},
        {"svg.png", "<svg>"},
        {"huge.png", header(100000, 100000)},
        {"wide.png", header(1u << 31, 1)},
        {"empty.png", header(0, 16)},
        {"cut.png", header(16, 16)},
    };
    for (const auto& c : cases) dir.write(c.name, c.bytes);
    // A whole picture cut short: its closing chunk is missing, or a chunk claims more bytes than there are.
    const std::string whole = TempDir::ReadFile(dir.file("sheet.png"));
    dir.write("no-end.png", whole.substr(0, whole.size() - 12));
    std::string longChunk = whole;
    longChunk[33] = '\x7f'; // the first chunk after IHDR claims 2 GB
    dir.write("long-chunk.png", longChunk);
    for (const char* name : {"bitmap.png", "xcf.png", "svg.png", "huge.png", "wide.png", "empty.png", "cut.png",
                             "no-end.png", "long-chunk.png"})
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr) << name;
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getContentSize(), Size(256, 128));
    EXPECT_EQ(sheet->pixelAt(3, 3), Color4B(0, 0, 255, 255));
}

// A picture is decoded when its pixels are first wanted, not when it is loaded: its size comes from the header
// (which is all a layout needs, and all a headless run that never draws ever reads). A picture whose header is
// whole but whose pixels are damaged loads with its size and draws as nothing.
TEST_F(PictureTest, PixelsAreDecodedWhenFirstWanted) {
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isDecoded());
    Sprite* sprite = Sprite::createWithTexture(sheet);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(256, 128));
    EXPECT_FALSE(sheet->isDecoded());
    EXPECT_EQ(sheet->pixelAt(3, 3), Color4B(0, 0, 255, 255));
    EXPECT_TRUE(sheet->isDecoded());

    std::string bytes = TempDir::ReadFile(dir.file("sheet.png"));
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    bytes[data + 8] = char(bytes[data + 8] ^ 0x55); // the checksum no longer matches
    dir.write("damaged.png", bytes);
    Texture2D* damaged = TextureCache::getInstance()->addImage("damaged.png");
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->getContentSize(), Size(256, 128));
    EXPECT_TRUE(damaged->getImage().empty());
    EXPECT_TRUE(damaged->isDecoded());
    EXPECT_EQ(damaged->pixelAt(3, 3), Color4B(0, 0, 0, 0));
}

// Shows a red left half and a green sprite on a blue-textured sheet.
class PictureApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setView(View::getInstance());
        View::getInstance()->setDesignResolutionSize(640, 1136, ResolutionPolicy::ShowAll);
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 320, 1136));
        Sprite* sprite = Sprite::create("sheet.png");
        sprite->setPosition(480, 568);
        sprite->setColor(Color3B(0, 255, 255)); // tint: blue × cyan stays blue
        s->addChild(sprite);
        d->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST_F(PictureTest, HeadlessScreenshotHasRealPixels) {
    eng::Director::destroyInstance();
    HostOptions options;
    options.headless = true;
    options.width = 1136; // wider than tall: letterboxed left and right
    options.height = 1136;
    HeadlessHost host(options);
    PictureApp app;
    ASSERT_TRUE(host.launch(app));
    host.frame();
    std::string shot = dir.file("shot.png");
    ASSERT_TRUE(host.screenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto pixel = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(img->pixels) + y * img->pitch + x * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(pixel(100, 568), Color4B(0, 0, 0, 255));         // border
    EXPECT_EQ(pixel(248 + 100, 568), Color4B(255, 0, 0, 255)); // red half
    EXPECT_EQ(pixel(248 + 480, 568), Color4B(0, 0, 255, 255)); // the sprite
    EXPECT_EQ(pixel(248 + 630, 100), Color4B(0, 0, 0, 255));   // nothing drawn there
    SDL_FreeSurface(img);
}

} // namespace
