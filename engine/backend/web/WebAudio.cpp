/*
 * Plays the engine's sounds by forwarding each request to JavaScript functions on the page, with
 * file paths serving as the keys on both sides. Both play calls and both preloads go through one
 * delivery step, which reads a file and hands its bytes over unless its path is already recorded
 * as delivered. Effects and music share that record, while stop, pause, resume and volume calls go
 * straight to the page.
 */
#include "engine/backend/web/WebAudio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <emscripten.h>

#include <algorithm>

// The page's side: web_host.js, Module.webHost.audio.
// clang-format off
EM_JS(void, web_audio_add, (const char* name, const unsigned char* bytes, int size), {
    Module.webHost.audio.add(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size).buffer);
});
EM_JS(void, web_audio_remove, (const char* name), { Module.webHost.audio.remove(UTF8ToString(name)); });
EM_JS(int, web_audio_play_effect, (const char* name, int loop), {
    return Module.webHost.audio.playEffect(UTF8ToString(name), !!loop);
});
EM_JS(void, web_audio_stop_effect, (int id), { Module.webHost.audio.stopEffect(id); });
EM_JS(void, web_audio_effects, (int action), { Module.webHost.audio.effects(action); });
EM_JS(void, web_audio_play_music, (const char* name, int loop), {
    Module.webHost.audio.playMusic(UTF8ToString(name), !!loop);
});
EM_JS(void, web_audio_music, (int action), { Module.webHost.audio.music(action); });
EM_JS(int, web_audio_music_playing, (), { return Module.webHost.audio.musicPlaying() ? 1 : 0; });
EM_JS(void, web_audio_volume, (int music, double volume), { Module.webHost.audio.volume(!!music, volume); });
// clang-format on

namespace eng {

namespace {
// These numbers cross into JavaScript unchanged, for effects and music alike, so the page has to
// agree on them.
enum Action { Stop = 0, Pause = 1, Resume = 2 };
// Limits a volume to 0..1: 1.5 becomes 1 and -0.2 becomes 0.
float clampVolume(float v) { return std::max(0.0f, std::min(1.0f, v)); }
} // namespace

// An empty file counts as unreadable. A failure is not recorded, so the next request for that path
// reads the file again.
bool WebAudioBackend::deliver(const std::string& path) {
    if (path.empty()) return false;
    if (m_delivered.count(path)) return true;
    bool read = false;
    std::string bytes = FileUtils::getInstance()->getContents(path, &read);
    if (!read || bytes.empty()) {
        debugLog("Audio: cannot read %s", path.c_str());
        return false;
    }
    // The slice in web_audio_add copies the bytes out of the heap, so this string may be freed on
    // return.
    web_audio_add(path.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    m_delivered.insert(path);
    return true;
}

void WebAudioBackend::preloadEffect(const std::string& path) { deliver(path); }

void WebAudioBackend::unloadEffect(const std::string& path) {
    // Forgetting the path makes a later play or preload deliver the file anew; a path not on
    // record never reaches the page.
    if (!m_delivered.erase(path)) return;
    web_audio_remove(path.c_str());
}

unsigned WebAudioBackend::playEffect(const std::string& path, bool loop) {
    // 0 tells the caller that nothing was started; otherwise the id is the page's own, which
    // stopEffect hands back.
    if (!deliver(path)) return 0;
    return unsigned(web_audio_play_effect(path.c_str(), loop ? 1 : 0));
}

void WebAudioBackend::stopEffect(unsigned id) { web_audio_stop_effect(int(id)); }
void WebAudioBackend::stopAllEffects() { web_audio_effects(Stop); }
void WebAudioBackend::pauseAllEffects() { web_audio_effects(Pause); }
void WebAudioBackend::resumeAllEffects() { web_audio_effects(Resume); }

void WebAudioBackend::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    web_audio_volume(0, m_effectsVolume);
}

void WebAudioBackend::preloadBackgroundMusic(const std::string& path) { deliver(path); }

void WebAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    if (!deliver(path)) return;
    web_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::stopBackgroundMusic(bool) {
    web_audio_music(Stop);
    // The page keeps the decoded music either way: a replay would decode it again otherwise.
}

void WebAudioBackend::pauseBackgroundMusic() { web_audio_music(Pause); }
void WebAudioBackend::resumeBackgroundMusic() { web_audio_music(Resume); }
bool WebAudioBackend::isBackgroundMusicPlaying() const { return web_audio_music_playing() != 0; }

void WebAudioBackend::setBackgroundMusicVolume(float volume) {
    // The clamped value is kept, so the getter answers without asking the page.
    m_musicVolume = clampVolume(volume);
    web_audio_volume(1, m_musicVolume);
}

} // namespace eng
