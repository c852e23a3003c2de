// Audio: the engine's calls through the recording backend, and real decoding and playing through SDL_mixer
// with the dummy audio driver (an MP3 made at test time with lame), from loose files and from the archive.
#include "UiTestSupport.h"

#include "engine/Audio.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace eng;

namespace {

// --- recording -------------------------------------------------------------------------------------------------

TEST(AudioRecording, TheEngineForwardsEveryCallWithItsArguments) {
    // Drops an engine left over from earlier, so the test starts on a new instance with nothing
    // played or set.
    AudioEngine::destroyInstance();
    AudioEngine* audio = AudioEngine::getInstance();
    auto* rec = new RecordingAudioBackend();
    // The engine owns the backend from here on and frees it in destroyInstance. The raw pointer is
    // kept to read the record, so its last use has to come before that call.
    audio->setBackend(rec);
    audio->preloadEffect("click.mp3");
    unsigned id1 = audio->playEffect("click.mp3");
    unsigned id2 = audio->playEffect("bird01.mp3", true);
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id1, id2);
    audio->stopEffect(id2);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    // 1.5 is cut to 1 before it is forwarded, which is why the record below reads
    // "setEffectsVolume 1" and not 1.5.
    audio->setEffectsVolume(1.5f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->playBackgroundMusic("main_music.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(rec->isMusicLooping());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The record holds commands, in call order, with flags written as 0 or 1. The getters and
    // isBackgroundMusicPlaying queries made in between leave no entry. The id in "stopEffect" is
    // the one the engine handed out for the looping sound.
    EXPECT_EQ(rec->calls(),
              (std::vector<std::string>{"preloadEffect click.mp3", "playEffect click.mp3 0", "playEffect bird01.mp3 1",
                                        "stopEffect " + std::to_string(id2), "pauseAllEffects", "resumeAllEffects",
                                        "stopAllEffects", "setEffectsVolume 1", "playBackgroundMusic main_music.mp3 1",
                                        "pauseBackgroundMusic", "resumeBackgroundMusic",
                                        "setBackgroundMusicVolume 0.25", "stopBackgroundMusic 1"}));
    AudioEngine::destroyInstance();
}

// A long headless run plays sounds without end: the record keeps its latest calls, in order, and no more.
TEST(AudioRecording, ARecordOfALongRunKeepsItsLatestCalls) {
    RecordingAudioBackend rec;
    // Well past the limit and not a multiple of it, so the run ends partway between two round
    // counts. The loop index doubles as the effect id, which gives each entry its own text.
    const unsigned total = 5 * RecordingAudioBackend::kKeptCalls + 7;
    for (unsigned i = 0; i < total; ++i) rec.stopEffect(i);
    const std::vector<std::string>& calls = rec.calls();
    // The size may lie between kKeptCalls and twice that, which leaves the backend free to drop
    // old entries in blocks instead of one per call.
    ASSERT_GE(calls.size(), RecordingAudioBackend::kKeptCalls);
    EXPECT_LE(calls.size(), 2 * RecordingAudioBackend::kKeptCalls);
    // Ids run from 0 to total - 1, so if n calls are left and none is missing, the oldest is total
    // - n. With 507 calls and 107 kept, the front would be 400 and the back 506.
    EXPECT_EQ(calls.front(), "stopEffect " + std::to_string(total - calls.size()));
    EXPECT_EQ(calls.back(), "stopEffect " + std::to_string(total - 1));
}

// --- SDL_mixer -------------------------------------------------------------------------------------------------

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// Low half first, as WAV headers need: 0x00010002 becomes the bytes 02 00 01 00.
std::string le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

// A mono 16-bit WAV of a 440 Hz tone.
std::string toneWav(double seconds) {
    // Half a second gives 11025 samples, or 22050 bytes of sound data at two bytes each.
    const int rate = 22050;
    int n = int(seconds * rate);
    std::string pcm;
    for (int i = 0; i < n; ++i) pcm += le16(int(8000 * std::sin(2 * 3.14159265 * 440 * i / rate)));
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header adds 36 to the data
    // size. The format fields say PCM, one channel, rate × 2 bytes per second, 2 bytes per sample
    // frame and 16 bits; they must agree with the samples built above or the tone is misread.
    return "RIFF" + le32(uint32_t(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
        le32(rate * 2) + le16(2) + le16(16) + "data" + le32(uint32_t(pcm.size())) + pcm;
}

// Runs the real mixer backend on files made for each test: a half-second tone as WAV and MP3, and
// a text file named like an MP3. The tests call the backend directly, apart from the last one,
// which goes through AudioEngine.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, with backend
        // null.
        if (std::system("command -v lame > /dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
        dir.write("Data/tone.wav", toneWav(0.5));
        std::string cmd = "lame --quiet -b 64 " + dir.file("Data/tone.wav") + " " + dir.file("Data/tone.mp3");
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The file exists, so a failure to play it comes from decoding and not from the lookup.
        dir.write("Data/broken.mp3", "this is not a sound at all, just some text pretending to be one");
        std::string error;
        backend.reset(MixerAudioBackend::open(error));
        ASSERT_NE(backend, nullptr) << error; // SDL_AUDIODRIVER=dummy always opens
        // With this root and search path the tests can name "tone.mp3" without its folder.
        FileUtils::getInstance()->setResourceRoot(dir.path());
        FileUtils::getInstance()->addSearchPath("Data");
    }
    void TearDown() override {
        // The backend goes first, while the engine state that ReleaseEngineWorld clears is still
        // there.
        backend.reset();
        ReleaseEngineWorld();
    }
    TempDir dir;
    std::unique_ptr<MixerAudioBackend> backend;
};

TEST_F(Mixer, DecodesAndPlaysAnMp3Effect) {
    backend->preloadEffect("tone.mp3");
    EXPECT_TRUE(backend->isEffectLoaded("tone.mp3"));
    unsigned id = backend->playEffect("tone.mp3", false);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(backend->isEffectPlaying(id));
    // The same file played twice takes two ids, so the looping copy can be stopped without
    // touching the other.
    unsigned loop = backend->playEffect("tone.mp3", true);
    EXPECT_NE(loop, id);
    EXPECT_EQ(backend->playingEffectCount(), 2);
    backend->stopEffect(loop);
    EXPECT_FALSE(backend->isEffectPlaying(loop));
    backend->stopAllEffects();
    EXPECT_EQ(backend->playingEffectCount(), 0);
    // Unloading comes after stopAllEffects, when no channel is playing the sound any more.
    backend->unloadEffect("tone.mp3");
    EXPECT_FALSE(backend->isEffectLoaded("tone.mp3"));
    // This file was not preloaded, so playEffect has to load it on demand.
    EXPECT_NE(backend->playEffect("tone.wav", false), 0u); // WAV too
}

TEST_F(Mixer, MissingOrUndecodableFilesPlayNothing) {
    // Id 0 means that nothing was started; a missing file, an undecodable one and an empty name
    // give the same answer.
    EXPECT_EQ(backend->playEffect("nothing.mp3", false), 0u);
    EXPECT_EQ(backend->playEffect("broken.mp3", false), 0u);
    EXPECT_EQ(backend->playEffect("", false), 0u);
    backend->playBackgroundMusic("nothing.mp3", true);
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    backend->playBackgroundMusic("broken.mp3", true);
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    // A failed start also leaves no music behind as loaded.
    EXPECT_FALSE(backend->isMusicLoaded());
    backend->stopEffect(12345); // unknown ids are ignored
}

TEST_F(Mixer, BackgroundMusicStartsPausesResumesAndStops) {
    backend->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(backend->isMusicLoaded());
    backend->pauseBackgroundMusic();
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    backend->resumeBackgroundMusic();
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    // The flag decides whether the music is released: false stops it but keeps it loaded, true
    // below unloads it as well.
    backend->stopBackgroundMusic(false);
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(backend->isMusicLoaded()); // kept for the next start
    backend->playBackgroundMusic("tone.mp3", false);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->stopBackgroundMusic(true);
    EXPECT_FALSE(backend->isMusicLoaded());
}

TEST_F(Mixer, VolumesAreKeptWithinZeroAndOne) {
    backend->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(backend->getEffectsVolume(), 0.5f);
    // Out-of-range values are cut to the nearest end: -1 becomes 0 here, and 2 becomes 1 for the
    // music.
    backend->setEffectsVolume(-1);
    EXPECT_FLOAT_EQ(backend->getEffectsVolume(), 0);
    backend->setBackgroundMusicVolume(2);
    EXPECT_FLOAT_EQ(backend->getBackgroundMusicVolume(), 1);
    // Effects started at volume 0 still get an id (they play silently).
    EXPECT_NE(backend->playEffect("tone.mp3", false), 0u);
}

TEST_F(Mixer, PausingEffectsKeepsThemForResume) {
    // Looped, so the half-second tone cannot run out by itself and be taken for a lost channel.
    unsigned id = backend->playEffect("tone.mp3", true);
    backend->pauseAllEffects();
    EXPECT_TRUE(backend->isEffectPlaying(id)); // paused channels still hold their sound
    backend->resumeAllEffects();
    EXPECT_TRUE(backend->isEffectPlaying(id));
}

TEST_F(Mixer, ReadsSoundsFromThePasswordProtectedArchive) {
#ifdef PLUMTARN_PACKZIP
    // The archive is written to a second folder, so the packer does not find its own output among
    // the files it packs.
    TempDir packed;
    std::string zip = packed.file("sounds.zip");
    std::string cmd = std::string(PLUMTARN_PACKZIP) + " " + dir.path() + " " + zip + " Pass1234 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // SetUp pointed the old FileUtils at the loose files. The new one is given no such root, so
    // the tone has to come from the archive, as the "zip:" path confirms.
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath("Data");
    ASSERT_TRUE(files->addArchive(zip, "Pass1234"));
    ASSERT_EQ(files->fullPathForFilename("tone.mp3"), "zip:Data/tone.mp3");
    EXPECT_NE(backend->playEffect("tone.mp3", false), 0u);
    backend->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    EXPECT_EQ(backend->loadedMusicPath(), "zip:Data/tone.mp3");
    // The music streams from bytes the backend keeps: let the mixer pull some of them.
    SDL_Delay(50);
    // 50 ms is well inside the half-second tone, which also loops, so a stop here would mean that
    // streaming broke.
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
#else
    GTEST_SKIP() << "packzip not available";
#endif
}

TEST_F(Mixer, TheEngineCanPlayThroughIt) {
    AudioEngine::destroyInstance();
    // release() hands the backend to the engine and leaves the fixture's pointer null, so TearDown
    // does not free it a second time.
    AudioEngine::getInstance()->setBackend(backend.release());
    EXPECT_NE(AudioEngine::getInstance()->playEffect("tone.mp3"), 0u);
    AudioEngine::getInstance()->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    AudioEngine::destroyInstance(); // closes the device
}

} // namespace
