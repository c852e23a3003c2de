/*
 * Brings up the engine and the game's shared objects so that a test can drive the title screens.
 * SetUp boots them at 640 x 1136, and a test may release the world and boot again in another shape
 * or language. Run hands a scene to the director, and after that time passes only as frames are
 * stepped. Down, Move and Up send one finger through the touch dispatcher, in that order.
 */
#pragma once
// A headless director over the packed content archive (English), the shipped level table, progress in a
// temporary folder, and helpers to tap, drag and step the title screens frame by frame.
#include "animation/SprX_Manager.h"
#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/Stage.h"
#include "data/sqliteDB.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "tests/support/GameWorld.h"
#include "tests/support/RecordedAudio.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The archive path is split at its last slash: "a/b/c.zip" gives the folder "a/b" here and the
// name "c.zip" in ArchiveName.
inline std::string ArchiveFolder() {
    const std::string zip = PLUMTARN_RESOURCES_ZIP;
    return zip.substr(0, zip.find_last_of('/'));
}

inline std::string ArchiveName() {
    const std::string zip = PLUMTARN_RESOURCES_ZIP;
    return zip.substr(zip.find_last_of('/') + 1);
}

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override { Boot(640, 1136); }
    void TearDown() override {
        // This runs before the fixture's members are destroyed, so the temporary folder outlives
        // the game world that writes to it.
        touch.reset();
        ReleaseGameWorld();
    }

    // A fresh process state for a window of w x h design points, in the device language `language`.
    void Boot(float w, float h, const char* language = "en_US") {
        eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
        eng::Application::setLanguageCode(language);
        auto* files = eng::FileUtils::getInstance();
        files->setArchiveDirectory(ArchiveFolder());
        files->addSearchPath("Data");
        files->addArchive(ArchiveName(), PLUMTARN_ARCHIVE_PASSWORD);
        LocalizedString::Create();
        // The language's folder name comes from the string table, so the table has to be created
        // before this path can be added.
        files->addSearchPath(std::string("Data/") + LocalizedString::Share()->GetResourcesPath());
        files->setWritablePath(tmp.path());

        eng::View::getInstance()->setFrameSize(w, h);
        director = eng::Director::getInstance();
        director->setView(eng::View::getInstance());
        eng::View::getInstance()->setDesignResolutionSize(w, h, eng::ResolutionPolicy::ShowAll);
        // The same step that frame() passes to mainLoop.
        director->setAnimationInterval(1.0 / 60);
        director->setFixedStepUpdating(true);
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist");
        Stage::Create();
        PlayerInfo::Create();
        SprX_Manager::Create();
        StopMusic();
        SetMusVol(1);
        SetSfxVol(1);
        // Calls recorded while booting are dropped, so a test counts only its own.
        audio()->clear();
    }

    // Progress with levels 1 to n completed, level k with score 100 * k.
    static void Complete(int n) {
        // Stops at kLevelCount, so a larger n cannot write past the records. Complete(3) gives
        // scores 100, 200 and 300.
        for (int i = 0; i < n && i < PlayerInfo::kLevelCount; ++i) {
            PlayerInfo::share()->records[i].completed = true;
            PlayerInfo::share()->records[i].score = 100 * (i + 1);
        }
    }

    void Run(eng::Scene* scene) {
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        frame();
    }
    void frame() { director->mainLoop(1.0 / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The half rounds to the nearest frame, so 0.4 seconds is 24 frames even if the float product
    // falls just short.
    void seconds(float s) { frames(int(s * 60 + 0.5f)); }

    void Down(const eng::Vec2& p) {
        // Move and Up dereference this touch, so each needs a Down before it. Up drops it only
        // after the dispatcher has returned.
        touch.reset(new eng::Touch(0, p));
        director->getTouchDispatcher()->touchBegan(touch.get());
    }
    void Move(const eng::Vec2& p) {
        touch->moveTo(p);
        director->getTouchDispatcher()->touchMoved(touch.get());
    }
    void Up() {
        director->getTouchDispatcher()->touchEnded(touch.get());
        touch.reset();
    }
    void Tap(const eng::Vec2& p) {
        // No frame passes between press and release.
        Down(p);
        Up();
    }
    // The world position of a node's centre.
    static eng::Vec2 Centre(const eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    static eng::RecordingAudioBackend* audio() { return RecordedAudio(); }

    TempDir tmp;
    eng::Director* director = nullptr;
    std::unique_ptr<eng::Touch> touch;
};
