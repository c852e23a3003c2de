/*
 * Checks the sound helpers through the calls they make on the audio engine. The fixture installs a
 * recording backend, the tests call the helpers, and the recorded strings are compared as whole
 * lists, so an extra, missing or reordered call fails. Some tests clear the recording midway to
 * look at later calls alone, and finishMusic() puts the backend in the state where no piece is
 * playing.
 */
#include "app/Sound.h"
#include "engine/Audio.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Every test starts at full volume with no music and a fresh recording of the audio calls.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = new eng::RecordingAudioBackend();
        // The backend must be in place before the helpers below run, and clear() comes last so
        // that their setup calls stay out of the lists the tests compare.
        eng::AudioEngine::getInstance()->setBackend(audio);
        StopMusic();
        SetSfxVol(1);
        SetMusVol(1);
        audio->clear();
    }
    void TearDown() override { ReleaseGameWorld(); }
    eng::RecordingAudioBackend* audio = nullptr;
};

TEST_F(SoundTest, EffectVolumeIsCappedAndLowMeansOff) {
    SetSfxVol(1.5f);
    EXPECT_EQ(GetSfxVol(), 1.0f);
    EXPECT_NE(PlayEffect("click.mp3"), ~0u);
    SetSfxVol(0.1f);
    EXPECT_EQ(GetSfxVol(), 0.1f);
    EXPECT_EQ(PlayEffect("click.mp3"), ~0u);
    SetSfxVol(-1);
    EXPECT_EQ(GetSfxVol(), -1.0f);
    // 1.5 reaches the engine as 1. At 0.1 and at -1 the helper stops all effects instead of
    // setting a volume, and the refused PlayEffect leaves no call.
    EXPECT_EQ(audio->calls(),
              (Calls{"setEffectsVolume 1", "playEffect Data/click.mp3 0", "stopAllEffects", "stopAllEffects"}));
    // Just above the cut-off: 0.1 itself still counts as off, 0.11 plays.
    SetSfxVol(0.11f);
    EXPECT_NE(PlayEffect("click.mp3"), ~0u);
}

TEST_F(SoundTest, LoopingMusicIsNotRestarted) {
    PlayMusic("game_scene_bg.mp3", true);
    // Asking for the loop that is already playing only sets the volume again.
    PlayMusic("game_scene_bg.mp3", true);
    EXPECT_EQ(audio->calls(),
              (Calls{"setBackgroundMusicVolume 1", "playBackgroundMusic Data/game_scene_bg.mp3 1",
                     "setBackgroundMusicVolume 1"}));
}

TEST_F(SoundTest, OneShotMusicPlaysEveryTimeAndIsNotResumed) {
    PlayMusic("game-win.mp3", false);
    PlayMusic("game-win.mp3", false);
    audio->finishMusic(); // the piece ended
    audio->clear();
    ResumeMusic();
    EXPECT_TRUE(audio->calls().empty());
}

TEST_F(SoundTest, ResumeRestartsTheCurrentLoopOnlyWhenNothingPlays) {
    PlayMusic("main_music.mp3", true);
    audio->clear();
    ResumeMusic(); // still playing: nothing to do
    EXPECT_TRUE(audio->calls().empty());
    audio->finishMusic(); // the host lost it while in the background
    ResumeMusic();
    EXPECT_EQ(
        audio->calls(),
        (Calls{"stopBackgroundMusic 0", "setBackgroundMusicVolume 1", "playBackgroundMusic Data/main_music.mp3 1"}));
}

TEST_F(SoundTest, MusicVolumePausesAndResumes) {
    SetMusVol(0);
    EXPECT_EQ(audio->calls(), (Calls{"setBackgroundMusicVolume 0", "pauseBackgroundMusic"}));
    audio->clear();
    SetMusVol(1); // no looping music current: nothing to resume
    EXPECT_EQ(audio->calls(), (Calls{"setBackgroundMusicVolume 1"}));
    PlayMusic("main_music.mp3", true);
    audio->clear();
    SetMusVol(1);
    EXPECT_EQ(audio->calls(), (Calls{"setBackgroundMusicVolume 1", "resumeBackgroundMusic"}));
}

TEST_F(SoundTest, StopForgetsTheMusic) {
    PlayMusic("main_music.mp3", true);
    StopMusic();
    // Without this the backend would still count as playing, and ResumeMusic() could stay silent
    // for that reason rather than because the track was forgotten.
    audio->finishMusic();
    audio->clear();
    ResumeMusic();
    EXPECT_TRUE(audio->calls().empty());
    PlayMusic("main_music.mp3", true);
    EXPECT_EQ(audio->calls().back(), "playBackgroundMusic Data/main_music.mp3 1");
}

TEST_F(SoundTest, PreloadsTheEffectsInOrder) {
    PreloadSfx();
    Calls expected{"preloadEffect Data/bird01.mp3",    "preloadEffect Data/bird02.mp3",
                   "preloadEffect Data/bird03.mp3",    "preloadEffect Data/click.mp3",
                   "preloadEffect Data/game-fail.mp3", "preloadEffect Data/game-win.mp3"};
    // The ticks of a growing chain, one for each of its first ten birds.
    for (int n = 1; n <= 10; ++n)
        expected.push_back("preloadEffect Data/link" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".mp3");
    // The two volumes follow the sixteen preloads, with the value 1 that SetUp gave them.
    expected.push_back("setBackgroundMusicVolume 1");
    expected.push_back("setEffectsVolume 1");
    EXPECT_EQ(audio->calls(), expected);
}

} // namespace
