// plumtarn-anim, run as an artist runs it: the listing, a frame and a contact sheet written to PNG with the
// images of the file's folder (its sheet, or loose files), and its answers to bad input.
#include "AnimKit.h"

#include <sys/wait.h>

#include <cstdio>

using namespace animkit;

namespace {

class PreviewToolTest : public AnimTest {
protected:
    // Runs the tool with `args` (in the fixture's folder); the exit status, stdout and stderr together.
    int Run(const std::string& args, std::string* output = nullptr) {
        const std::string log = m_dir + "/tool.log";
        const std::string command = "cd '" + m_dir + "' && '" PLUMTARN_ANIM_TOOL "' " + args + " > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        if (output) *output = TempDir::ReadFile(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    SDL_Surface* Picture(const std::string& name) {
        SDL_Surface* loaded = IMG_Load((m_dir + "/" + name).c_str());
        if (!loaded) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return rgba;
    }
    static eng::Color4B Pixel(SDL_Surface* s, int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return eng::Color4B(p[0], p[1], p[2], p[3]);
    }
};

TEST_F(PreviewToolTest, ListsEntitiesAnimationsAndMissingImages) {
    Write("sheet.scml", TempDir::ReadFile(std::string(PLUMTARN_SCML_CORPUS) + "/arm.scml"));
    std::string out;
    ASSERT_EQ(Run("sheet.scml", &out), 0) << out;
    EXPECT_NE(out.find("images from the sheet sheet.plist"), std::string::npos) << out;
    EXPECT_NE(out.find("entity 0 \"Arm\": 2 animations"), std::string::npos) << out;
    EXPECT_NE(out.find("0 \"wave\": 1000 ms, looping, 2 mainline keys, 5 timelines, 3 bones\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("missing"), std::string::npos) << out;

    Write("loose.scml", Doc(TwoKey("walk", "", "", "looping=\"false\""), Folder("parts/")) + "\n");
    ASSERT_EQ(Run("loose.scml", &out), 0) << out;
    EXPECT_NE(out.find("images from loose files"), std::string::npos) << out;
    EXPECT_NE(out.find("0 \"walk\": 1000 ms, once, 2 mainline keys, 1 timeline, 0 bones (read pose to pose)"),
              std::string::npos)
        << out;
    Write("gone.scml", Doc(TwoKey("walk", "", ""), Folder("nowhere/")));
    ASSERT_EQ(Run("gone.scml", &out), 0) << out;
    EXPECT_NE(out.find("missing image: folder 0 file 1 \"nowhere/b.png\""), std::string::npos) << out;
}

TEST_F(PreviewToolTest, RendersAFrameFittedToTheDrawing) {
    Write("sheet.scml", TempDir::ReadFile(std::string(PLUMTARN_SCML_CORPUS) + "/arm.scml"));
    std::string out;
    ASSERT_EQ(Run("sheet.scml --animation wave --time 0 --background 000000 --out frame.png", &out), 0) << out;
    EXPECT_NE(out.find("wrote frame.png: 1 frame of \"wave\" (64x112 pixels) at 0 ms"), std::string::npos) << out;
    SDL_Surface* s = Picture("frame.png");
    ASSERT_NE(s, nullptr);
    // The drawing spans x 96 .. 144 and y 36 .. 132 (the body and the raised hand), framed by 8 pixels: the
    // hand stands 48 .. 56 from the left and 8 .. 40 from the top; the body sits at the bottom left.
    EXPECT_EQ(s->w, 64);
    EXPECT_EQ(s->h, 112);
    EXPECT_EQ(Pixel(s, 52, 24), eng::Color4B(200, 100, 50, 255));
    EXPECT_EQ(Pixel(s, 12, 100).a, 255);
    EXPECT_NEAR(Pixel(s, 12, 100).r, 100, 2) << "the body is drawn at half alpha over black";
    EXPECT_EQ(Pixel(s, 30, 30), eng::Color4B(0, 0, 0, 255));
    SDL_FreeSurface(s);
}

TEST_F(PreviewToolTest, ContactSheetOfLooseImages) {
    Write("loose.scml", Doc(TwoKey("walk", "x=\"0\"", "x=\"100\""), Folder("parts/")));
    std::string out;
    ASSERT_EQ(Run("loose.scml --frames 4 --columns 2 --out sheet.png", &out), 0) << out;
    // Four frames at 0, 250, 500, 750 ms: x 0, 50, 100, 50 of a loose 32 x 16 picture hanging from its top-left
    // corner; each cell is the 132 x 16 sweep plus the frame.
    EXPECT_NE(out.find("wrote sheet.png: 4 frames of \"walk\" (296x64 pixels) at 0 250 500 750 ms"), std::string::npos)
        << out;
    SDL_Surface* s = Picture("sheet.png");
    ASSERT_NE(s, nullptr);
    const eng::Color4B part(200, 100, 50, 255);
    EXPECT_EQ(Pixel(s, 8 + 2, 8 + 2), part);            // first cell, x 0
    EXPECT_EQ(Pixel(s, 148 + 8 + 50 + 2, 8 + 2), part); // second cell, x 50
    EXPECT_EQ(Pixel(s, 148 + 8 + 2, 8 + 2).r, 80);      // ... and the background at its x 0
    EXPECT_EQ(Pixel(s, 8 + 100 + 2, 32 + 8 + 2), part); // third cell, x 100
    SDL_FreeSurface(s);
}

TEST_F(PreviewToolTest, BadInput) {
    Write("sheet.scml", TempDir::ReadFile(std::string(PLUMTARN_SCML_CORPUS) + "/arm.scml"));
    Write("broken.scml", "<spriter_data><entity><animation name=\"x\" length=\"nan\">");
    const struct {
        const char* args;
        int status;
        const char* says;
    } cases[] = {
        {"", 2, "no SCML file given"},
        {"sheet.scml --frames 0 --out x.png", 2, "bad option or value: --frames 0"},
        {"sheet.scml --time 5 --frames 3 --out x.png", 2, "exclude each other"},
        {"sheet.scml --background red --out x.png", 2, "bad option"},
        {"sheet.scml --bogus 1", 2, "bad option"},
        {"missing.scml", 1, "cannot read missing.scml"},
        {"sheet.scml --animation run --out x.png", 1, "no animation \"run\""},
        {"sheet.scml --entity 3 --out x.png", 1, "no entity \"3\""},
        {"sheet.scml --scale 64 --frames 400 --out x.png", 1, "try a smaller --scale"},
        {"broken.scml --out x.png", 1, "broken.scml has no entity"},
        {"--help", 0, "usage: plumtarn-anim"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Run(c.args, &out), c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

} // namespace
