/*
 * Keeps the two volume settings and the name of the looping music in file-level variables, and
 * turns sound requests into calls on the one engine audio object. The play functions look at the
 * volumes first: an effect asked for while effects are off never reaches the engine, while a music
 * request still does. Bare file names get the "Data/" prefix on the way out. ResumeMusic relies on
 * what PlayMusic recorded, and StopMusic erases that record.
 */
#include "app/Sound.h"

#include "engine/Audio.h"

#include <algorithm>
#include <string>

namespace {

float g_sfxVolume = 1.0f;
float g_musicVolume = 1.0f;
// Holds the bare name of the looping music, and is empty when none is current or the last music
// started was a one-shot.
std::string g_currentMusic;
bool g_musicLoop = false;

// A volume of 0.1 or less counts as off. Compared in float: widened to double, a stored 0.1f would be a hair
// above 0.1 and a player's "0.1" would not be off.
bool isOff(float volume) { return volume <= 0.1f; }

std::string dataPath(const char* name) { return std::string("Data/") + (name ? name : ""); }

eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }

} // namespace

float GetSfxVol() { return g_sfxVolume; }
float GetMusVol() { return g_musicVolume; }

void SetSfxVol(float v) {
    // Caps the top only: 1.5 is stored as 1, while zero and negative values are kept as given and
    // count as off.
    g_sfxVolume = std::min(v, 1.0f);
    if (isOff(g_sfxVolume)) audio()->stopAllEffects();
    else audio()->setEffectsVolume(g_sfxVolume);
}

void SetMusVol(float v) {
    g_musicVolume = std::min(v, 1.0f);
    audio()->setBackgroundMusicVolume(g_musicVolume);
    if (isOff(g_musicVolume)) audio()->pauseBackgroundMusic();
    else if (!g_currentMusic.empty()) audio()->resumeBackgroundMusic();
}

void PreloadSfx() {
    // The link ticks play with every bird a finger adds to a chain.
    static const char* const kPreloaded[] = {"bird01.mp3",    "bird02.mp3",   "bird03.mp3", "click.mp3",
                                             "game-fail.mp3", "game-win.mp3", "link01.mp3", "link02.mp3",
                                             "link03.mp3",    "link04.mp3",   "link05.mp3", "link06.mp3",
                                             "link07.mp3",    "link08.mp3",   "link09.mp3", "link10.mp3"};
    for (const char* name : kPreloaded) audio()->preloadEffect(dataPath(name).c_str());
    audio()->setBackgroundMusicVolume(g_musicVolume);
    audio()->setEffectsVolume(g_sfxVolume);
}

unsigned int PlayEffect(const char* name) {
    if (isOff(g_sfxVolume)) return static_cast<unsigned int>(-1);
    return audio()->playEffect(dataPath(name).c_str(), false);
}

void PlayMusic(const char* name, bool loop) {
    if (isOff(g_musicVolume)) audio()->pauseBackgroundMusic();
    else audio()->setBackgroundMusicVolume(g_musicVolume);
    std::string requested = name ? name : "";
    // The looping music already current is not restarted.
    if (requested == g_currentMusic) return;
    // A one-shot leaves the name empty, so asking for the same one-shot again starts it again, and
    // ResumeMusic has nothing to bring back.
    g_currentMusic = loop ? requested : std::string();
    g_musicLoop = loop;
    audio()->playBackgroundMusic(dataPath(name).c_str(), loop);
}

void ResumeMusic() {
    if (audio()->isBackgroundMusicPlaying()) return;
    if (g_currentMusic.empty() || !g_musicLoop) return;
    audio()->stopBackgroundMusic(false);
    if (isOff(g_musicVolume)) audio()->pauseBackgroundMusic();
    else audio()->setBackgroundMusicVolume(g_musicVolume);
    audio()->playBackgroundMusic(dataPath(g_currentMusic.c_str()).c_str(), g_musicLoop);
}

void StopMusic() {
    g_currentMusic.clear();
    audio()->stopBackgroundMusic(false);
}

void ResetSound() {
    g_sfxVolume = g_musicVolume = 1.0f;
    g_currentMusic.clear();
    g_musicLoop = false;
}
