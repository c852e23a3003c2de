/*
 * Gives the content tests tables of resource names and a fixture that points the file utility at
 * one zip. The path and password of that zip come in as macros, and a build without them stops at
 * the #error lines. The path is split in two because the utility takes a directory first and then
 * an archive by name. A test hands a name to the fixture; a resolved path that begins with "zip:"
 * shows that the archive supplied it, and the bytes are then read through that path. The tables
 * are statics inside inline functions, so several test sources share one copy.
 */
#pragma once
// Shared set-up of the content tests: the file utility reads the packed Resources.zip of the build and nothing
// else (no loose resource folder), with the game's search paths; the lists of every resource the game names.
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef PLUMTARN_RESOURCES_ZIP
#error "PLUMTARN_RESOURCES_ZIP is a build setting"
#endif
#ifndef PLUMTARN_ARCHIVE_PASSWORD
#error "PLUMTARN_ARCHIVE_PASSWORD is a build setting"
#endif

namespace content {

inline std::string ArchivePath() { return PLUMTARN_RESOURCES_ZIP; }
// The part before the last slash: "out/pkg/Resources.zip" gives "out/pkg". A bare file name has no
// folder and gives ".", the current directory. The macro has to use forward slashes, since no
// other separator is looked for.
inline std::string ArchiveFolder() {
    std::string p = ArchivePath();
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
// The counterpart of ArchiveFolder(): "out/pkg/Resources.zip" gives "Resources.zip", and a bare
// name passes through whole. addArchive() gets this short name because the directory has been set
// separately.
inline std::string ArchiveName() {
    std::string p = ArchivePath();
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Pictures the screens take from the sheet "plumtarn.plist", besides the birds of g_bubbleFrameNames and their
// "b_" blink variants (those come from the game's own table).
inline const std::vector<std::string>& SheetFrames() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names = {"star.png",
                                                   "Bird_Bar.png",
                                                   "Bird_Bar_Pannel.png",
                                                   "HP_Bar.png",
                                                   "HP_Bar_Pannel.png",
                                                   "Button_Back_to_Menu.png",
                                                   "Button_Cancel.png",
                                                   "Button_Exit.png",
                                                   "Button_MoreGame.png",
                                                   "Button_OK.png",
                                                   "Button_Pause.png",
                                                   "Button_Play.png",
                                                   "Button_Ranking.png",
                                                   "Button_Restart.png",
                                                   "Button_Sound_Off.png",
                                                   "Button_Sound_On.png",
                                                   "Cloud_01.png",
                                                   "Cloud_02.png",
                                                   "Go.png",
                                                   "Land.png",
                                                   "Logo.png",
                                                   "Lose.png",
                                                   "Lose_Bird.png",
                                                   "Mark_Bird.png",
                                                   "Mark_Star.png",
                                                   "Mark_Time.png",
                                                   "Mask.png",
                                                   "Mask3.png",
                                                   "Pause.png",
                                                   "Selet_Bird_01a.png",
                                                   "Selet_Bird_01b.png",
                                                   "Selet_Bird_01c.png",
                                                   "Selet_Bird_02.png",
                                                   "Sky.png",
                                                   "Stage_Select.png",
                                                   "Stage_Type_01.png",
                                                   "Stage_Type_02.png",
                                                   "Stage_Type_03.png",
                                                   "Velmora.png",
                                                   "Win.png",
                                                   "Win_Bird.png",
                                                   "Tittle_Bird_01.png",
                                                   "Tittle_Bird_02.png",
                                                   "Tittle_Bird_03.png",
                                                   "Tittle_Bird_04.png",
                                                   "Tittle_Bird_05.png",
                                                   "Tittle_Bird_06.png"};
    return names;
}

// Pictures loaded as textures of their own; a size of 0 is not fixed by the code that cuts them.
struct LoosePicture {
    const char* name;
    // Pixels of the whole picture, not of one frame: a strip of five frames 32 wide is 5 x 32 =
    // 160.
    int width, height;
};
inline const std::vector<LoosePicture>& LoosePictures() {
    // The three Stage_Type pictures also stand in SheetFrames(), so they are expected twice: as
    // frames of the sheet and as files of their own.
    static const std::vector<LoosePicture> pictures = {
        {"Anim_Elect.png", 1000, 32}, // ten frames of 100 x 32 side by side
        {"Anim_flash.png", 160, 128}, // five frames of 32 x 128
        {"vr_slider_bg.png", 0, 0},
        {"vr_slider.png", 0, 0},
        {"Stage_Type_01.png", 0, 0},
        {"Stage_Type_02.png", 0, 0},
        {"Stage_Type_03.png", 0, 0},
        // the help and feedback of play
        {"Help_Hand.png", 80, 96},
        {"Help_Panel.png", 64, 64},
        {"Button_Help.png", 72, 72},
        {"Bird_Bar_Limit.png", 16, 36}};
    return pictures;
}

// What one language needs. The folder goes in front of a font page's name, as in "EN/" plus the
// page file, which is then a path below the search path "Data"; the table and the two fonts are
// looked up by bare name.
struct FontPair {
    const char* folder;
    const char* table;
    const char* plain;
    const char* outlined;
};
inline const std::vector<FontPair>& Languages() {
    // The folders match the search paths "Data/EN" and "Data/TC" of ArchiveTest::SetUp(). A
    // further language in a folder of its own needs its path added there too, or its table and
    // fonts are not found by bare name.
    static const std::vector<FontPair> languages = {{"EN", "StringEN.txt", "berlin_en.fnt", "berlin_en_o.fnt"},
                                                    {"TC", "StringTC.txt", "plumtarn_cn.fnt", "plumtarn_cn_o.fnt"}};
    return languages;
}

// A sound packed into the archive has to be listed here or in Musics(): the shipping test reports
// an entry that none of its name lists covers.
inline const std::vector<std::string>& Effects() {
    static const std::vector<std::string> names = {
        "bird01.mp3", "bird02.mp3", "bird03.mp3", "click.mp3", "game-win.mp3", "game-fail.mp3",
        // the ticks of a growing chain
        "link01.mp3", "link02.mp3", "link03.mp3", "link04.mp3", "link05.mp3", "link06.mp3", "link07.mp3", "link08.mp3",
        "link09.mp3", "link10.mp3"};
    return names;
}
inline const std::vector<std::string>& Musics() {
    static const std::vector<std::string> names = {"main_music.mp3", "game_scene_bg.mp3"};
    return names;
}

struct Animation {
    const char* scml;
    // Base name without extension: "Boss" stands for both Boss.plist and Boss.png.
    const char* sheet;
};
inline const std::vector<Animation>& Animations() {
    // The two extensions differ in case, so the scml name is written out in full and cannot be
    // formed from the sheet name.
    static const std::vector<Animation> files = {{"Boss.SCML", "Boss"}, {"Ready_Go.scml", "Ready_Go"}};
    return files;
}

// The file utility as the game sets it up, but over the build's archive alone.
class ArchiveTest : public ::testing::Test {
protected:
    // The order matters. The old instance is destroyed first, so that archives and search paths of
    // an earlier test do not carry over, and the directory is set before addArchive(), which gets
    // a bare file name. If the archive does not open, ASSERT_TRUE leaves SetUp() at once and gtest
    // skips the test body.
    void SetUp() override {
        // Message boxes are recorded as text instead of being shown. The lambda holds this
        // fixture's pointer, so the handler is good just for the fixture's lifetime.
        eng::setMessageBoxHandler(
            [this](const std::string& m, const std::string& t) { boxes.push_back(t + ": " + m); });
        eng::FileUtils::destroyInstance();
        auto* files = eng::FileUtils::getInstance();
        files->setResourceRoot("");
        files->setArchiveDirectory(ArchiveFolder());
        files->addSearchPath("Data");
        ASSERT_TRUE(files->addArchive(ArchiveName(), PLUMTARN_ARCHIVE_PASSWORD)) << ArchivePath();
        files->addSearchPath("Data/EN");
        files->addSearchPath("Data/TC");
    }
    // gtest calls this even after a failed assertion in SetUp(), so the release has to cope with a
    // world that was set up halfway.
    void TearDown() override { ReleaseGameWorld(); }

    // The resource is found in the archive (not on disk) and can be read; its bytes.
    static std::string ReadFromArchive(const std::string& name) {
        auto* files = eng::FileUtils::getInstance();
        std::string full = files->fullPathForFilename(name);
        // compare() clips the range to the string's length, so an empty or short path counts as a
        // mismatch and does not throw. The checks are EXPECT because gtest's ASSERT cannot be used
        // in a function that returns a value; after a failure the caller still gets whatever bytes
        // came back, perhaps none.
        EXPECT_EQ(full.compare(0, 4, "zip:"), 0) << name << " resolves to " << full << ", not to an archive entry";
        bool ok = false;
        std::string bytes = files->getContents(full, &ok);
        EXPECT_TRUE(ok && !bytes.empty()) << name << " cannot be read from the archive";
        return bytes;
    }
    // The same prefix test as in ReadFromArchive(), but without recording a failure, so the caller
    // decides what an absent name means.
    static bool InArchive(const std::string& name) {
        return eng::FileUtils::getInstance()->fullPathForFilename(name).compare(0, 4, "zip:") == 0;
    }

    // One "title: message" string per box, in the order they came up. A test that expects a quiet
    // load checks that this is empty.
    std::vector<std::string> boxes;
};

} // namespace content
