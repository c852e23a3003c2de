/*
 * Passes sound requests from the game to a replaceable backend and supplies the default one, which
 * plays nothing and writes each request down as a line of text. The engine is a single object made
 * on first use, and it owns its backend. That pointer is never null, since the constructor creates
 * a recorder and setBackend refuses null, so the forwarding methods use it unchecked. The recorder
 * also tracks music and volume, so the state queries give answers without a sound device.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace eng {

namespace {
AudioEngine* g_audio = nullptr;

// %g drops trailing zeros, so 0.5 is recorded as "0.5" and 1 as "1", where std::to_string would
// write "0.500000".
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// 1.5 becomes 1 and -0.2 becomes 0. The argument order matters for NaN: std::min then keeps 1.0f,
// so the result is 1.
float clampVolume(float v) { return std::max(0.0f, std::min(1.0f, v)); }
} // namespace

// --- recording -------------------------------------------------------------------------------------------------

void RecordingAudioBackend::record(std::string call) {
    // A long headless run (a soak, a fuzzer) plays sounds without end: the oldest half goes once the record is
    // twice what it keeps, so each call still costs a constant on average.
    if (m_calls.size() >= 2 * kKeptCalls) m_calls.erase(m_calls.begin(), m_calls.begin() + kKeptCalls);
    // At the limit of 8192 lines the oldest 4096 have just been dropped, and this line makes 4097.
    // Positions in calls() therefore shift, so do not hold an index across calls.
    m_calls.push_back(std::move(call));
}

void RecordingAudioBackend::preloadEffect(const std::string& path) { record("preloadEffect " + path); }
void RecordingAudioBackend::unloadEffect(const std::string& path) { record("unloadEffect " + path); }

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop) {
    record("playEffect " + path + (loop ? " 1" : " 0"));
    // Ids start at 1, which keeps them apart from the 0 that means nothing plays. Each call gets a
    // new one, even for the same file.
    return m_nextId++;
}

void RecordingAudioBackend::stopEffect(unsigned id) { record("stopEffect " + std::to_string(id)); }
void RecordingAudioBackend::stopAllEffects() { record("stopAllEffects"); }
void RecordingAudioBackend::pauseAllEffects() { record("pauseAllEffects"); }
void RecordingAudioBackend::resumeAllEffects() { record("resumeAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    // Clamped before recording, so the line shows the volume in force: a request for 1.5 is
    // written as "setEffectsVolume 1".
    m_effectsVolume = clampVolume(volume);
    record("setEffectsVolume " + number(m_effectsVolume));
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic " + path);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic " + path + (loop ? " 1" : " 0"));
    // A non-empty path is what marks music as present, so playing an empty one leaves
    // isBackgroundMusicPlaying false.
    m_music = path;
    m_musicLoop = loop;
    // A new piece starts unpaused even if the one it replaces was paused.
    m_musicPaused = false;
}

// releaseData only shows up in the record; the state changes the same way for both values.
void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    record(std::string("stopBackgroundMusic ") + (releaseData ? "1" : "0"));
    m_music.clear();
    m_musicPaused = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Without music the call is recorded but there is nothing to mark as paused.
    if (!m_music.empty()) m_musicPaused = true;
}

// Resuming after a stop does not bring the music back, because stopping cleared its path.
void RecordingAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    m_musicPaused = false;
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    record("setBackgroundMusicVolume " + number(m_musicVolume));
}

// --- engine ----------------------------------------------------------------------------------------------------

AudioEngine* AudioEngine::getInstance() {
    if (!g_audio) g_audio = new AudioEngine();
    return g_audio;
}

// The backend goes with the engine. A later getInstance starts again with a recorder, so a playing
// backend has to be set anew.
void AudioEngine::destroyInstance() {
    delete g_audio;
    g_audio = nullptr;
}

AudioEngine::AudioEngine() : m_backend(new RecordingAudioBackend()) {}
AudioEngine::~AudioEngine() { delete m_backend; }

void AudioEngine::setBackend(AudioBackend* backend) {
    // Setting the current backend again must return early, or the delete below would free the very
    // object being kept.
    if (!backend || backend == m_backend) return;
    delete m_backend;
    // Nothing is carried over: volumes, current music and effect ids belong to the backend that
    // was replaced.
    m_backend = backend;
}

namespace {
// Building a std::string from a null pointer is undefined, so null becomes an empty name.
std::string s(const char* p) { return p ? p : ""; }
} // namespace

void AudioEngine::preloadEffect(const char* file) { m_backend->preloadEffect(s(file)); }
void AudioEngine::unloadEffect(const char* file) { m_backend->unloadEffect(s(file)); }
// The id comes from the backend and means something only to that backend.
unsigned AudioEngine::playEffect(const char* file, bool loop) { return m_backend->playEffect(s(file), loop); }
void AudioEngine::stopEffect(unsigned id) { m_backend->stopEffect(id); }
void AudioEngine::stopAllEffects() { m_backend->stopAllEffects(); }
void AudioEngine::pauseAllEffects() { m_backend->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { m_backend->resumeAllEffects(); }
void AudioEngine::setEffectsVolume(float v) { m_backend->setEffectsVolume(v); }
float AudioEngine::getEffectsVolume() const { return m_backend->getEffectsVolume(); }
void AudioEngine::preloadBackgroundMusic(const char* file) { m_backend->preloadBackgroundMusic(s(file)); }
void AudioEngine::playBackgroundMusic(const char* file, bool loop) { m_backend->playBackgroundMusic(s(file), loop); }
void AudioEngine::stopBackgroundMusic(bool releaseData) { m_backend->stopBackgroundMusic(releaseData); }
void AudioEngine::pauseBackgroundMusic() { m_backend->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { m_backend->resumeBackgroundMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return m_backend->isBackgroundMusicPlaying(); }
void AudioEngine::setBackgroundMusicVolume(float v) { m_backend->setBackgroundMusicVolume(v); }
float AudioEngine::getBackgroundMusicVolume() const { return m_backend->getBackgroundMusicVolume(); }

} // namespace eng
