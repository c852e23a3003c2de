/*
 * Plays effects and music through SDL_mixer. Effects are looked up by full path in m_chunks,
 * decoded on first use and started on a free mixer channel; m_channelIds ties that channel to the
 * id handed to the caller, which later calls translate back. Music has a single slot made of the
 * decoder, its path and its file bytes, replaced and freed as one. A backend comes from open, and
 * its destructor releases the sounds before closing the device.
 */
#include "engine/backend/sdl/MixerAudio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {
// Maps 0 to 1 onto the mixer's integer scale, whose maximum is 128: 0.5 gives 64, and 0.3 gives
// 38.4, rounded to 38.
int mixVolume(float v) { return static_cast<int>(std::lround(std::max(0.0f, std::min(1.0f, v)) * MIX_MAX_VOLUME)); }

// The ALSA library writes its own error lines to stderr ("ALSA lib pcm.c:... Unknown PCM default") while SDL
// probes for a device. They go to the debug log instead: the player sees the game's one "no sound" line.
void alsaErrorToDebugLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // ALSA reports errors as negative errno values, so -2 is turned into 2 for strerror; an err of
    // 0 adds no text.
    debugLog("ALSA lib %s:%d:(%s) %s%s%s", file, line, function, text, err ? ": " : "",
             err ? std::strerror(err < 0 ? -err : err) : "");
}

void quietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The library SDL loads for its ALSA driver; without it there is nothing to quieten. It stays loaded.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NODELETE);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&alsaErrorToDebugLog);
}
} // namespace

MixerAudioBackend* MixerAudioBackend::open(std::string& error) {
    // Has to precede the audio start below, because that is when the device is probed and ALSA
    // would print.
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG); // decoders that are missing only fail their own files
    // The buffer of 1024 sample frames at 44100 Hz lasts about 23 ms, which bounds how promptly a
    // started effect is heard. On failure the two earlier steps are undone in reverse order.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    auto* backend = new MixerAudioBackend();
    // Sized to the channel count, so a channel number below kChannels is a valid index.
    backend->m_channelIds.assign(kChannels, 0);
    Mix_Volume(-1, MIX_MAX_VOLUME);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback stops before the chunks and music it reads from are freed, and both are freed while
    // the device is still open.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& e : m_chunks)
        if (e.second) Mix_FreeChunk(e.second);
    m_chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- effects ---------------------------------------------------------------------------------------------------

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path) {
    if (path.empty()) return nullptr;
    // The full path is the key, so different names that resolve to the same file share one decoded
    // chunk.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = m_chunks.find(full);
    if (it != m_chunks.end()) return it->second;
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(full.c_str(), "rb", &size);
    Mix_Chunk* c = nullptr;
    if (data && size > 0) {
        // The effect is decoded whole here; the file's bytes are not needed afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        // The 1 makes the mixer close rw, whether or not decoding works. The byte array is not
        // owned by rw and is deleted separately below.
        c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!c) debugLog("Audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
    }
    delete[] data;
    m_chunks[full] = c; // remembered even when missing, so a missing sound is not looked for every time
    return c;
}

void MixerAudioBackend::preloadEffect(const std::string& path) { chunk(path); }

void MixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = m_chunks.find(FileUtils::getInstance()->fullPathForFilename(path));
    if (it == m_chunks.end()) return;
    if (it->second) {
        for (int ch = 0; ch < kChannels; ++ch) {
            // Channels that use this chunk are halted and lose their ids before its memory goes
            // away. A remembered null has no channels to stop, but its entry is still erased, so
            // the file is looked for again next time.
            if (Mix_GetChunk(ch) == it->second) {
                Mix_HaltChannel(ch);
                m_channelIds[size_t(ch)] = 0;
            }
        }
        Mix_FreeChunk(it->second);
    }
    m_chunks.erase(it);
}

unsigned MixerAudioBackend::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // -1 picks the first free channel. The last argument counts repeats: -1 loops without end, 0
    // plays once.
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return 0; // every channel busy
    Mix_Volume(ch, mixVolume(m_effectsVolume));
    unsigned id = m_nextId++;
    // 0 is reserved for "no effect", so the counter skips it when it wraps: after 4294967295 comes
    // 1.
    if (m_nextId == 0) m_nextId = 1;
    // Overwrites the id of whatever finished on this channel earlier, so stopping that old id
    // cannot cut off the new sound.
    m_channelIds[size_t(ch)] = id;
    return id;
}

int MixerAudioBackend::channelOf(unsigned id) const {
    // 0 marks unused entries in m_channelIds and would otherwise match the first of them.
    if (id == 0) return -1;
    for (int ch = 0; ch < kChannels; ++ch)
        if (m_channelIds[size_t(ch)] == id) return ch;
    return -1;
}

bool MixerAudioBackend::isEffectPlaying(unsigned id) const {
    int ch = channelOf(id);
    // An effect that ends by itself leaves its id in place, so the mixer must be asked as well. A
    // paused channel counts as playing.
    return ch >= 0 && Mix_Playing(ch);
}

void MixerAudioBackend::stopEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    m_channelIds[size_t(ch)] = 0;
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(m_channelIds.begin(), m_channelIds.end(), 0u);
}

void MixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }
void MixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudioBackend::setEffectsVolume(float volume) {
    m_effectsVolume = std::max(0.0f, std::min(1.0f, volume));
    // Channel -1 means all of them, so effects already sounding change too.
    Mix_Volume(-1, mixVolume(m_effectsVolume));
}

bool MixerAudioBackend::isEffectLoaded(const std::string& path) const {
    auto it = m_chunks.find(FileUtils::getInstance()->fullPathForFilename(path));
    return it != m_chunks.end() && it->second;
}

int MixerAudioBackend::playingEffectCount() const { return Mix_Playing(-1); }

// --- music -----------------------------------------------------------------------------------------------------

void MixerAudioBackend::freeMusic() {
    // The music is freed before its bytes are, since the decoder reads from them.
    if (m_music) {
        Mix_HaltMusic();
        Mix_FreeMusic(m_music);
        m_music = nullptr;
    }
    m_musicData.clear();
    m_musicData.shrink_to_fit();
    m_musicPath.clear();
}

bool MixerAudioBackend::loadMusic(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // The same piece is kept as it is, without reading the file again.
    if (m_music && full == m_musicPath) return true;
    // The old piece goes even if the new one then fails to load, so a false result leaves no music
    // loaded.
    freeMusic();
    if (path.empty()) return false;
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(full.c_str(), "rb", &size);
    if (!data || size == 0) {
        delete[] data;
        return false;
    }
    // SDL_mixer streams the music from these bytes while it plays: they stay until the music is freed.
    m_musicData.assign(data, data + size);
    delete[] data;
    SDL_RWops* rw = SDL_RWFromConstMem(m_musicData.data(), static_cast<int>(m_musicData.size()));
    m_music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!m_music) {
        debugLog("Audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
        m_musicData.clear();
        return false;
    }
    m_musicPath = full;
    return true;
}

void MixerAudioBackend::preloadBackgroundMusic(const std::string& path) {
    // Loading would free the current piece, so a preload during playback does nothing. Paused
    // music counts as playing here.
    if (!Mix_PlayingMusic()) loadMusic(path);
}

void MixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    // Halting first means a piece that is already loaded starts from the beginning, and an
    // unreadable one leaves silence.
    Mix_HaltMusic();
    if (!loadMusic(path)) return;
    // Unlike the effect call, this argument counts plays, so 1 plays the piece once.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        debugLog("Audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(m_musicVolume));
}

void MixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    // If it is not released, the piece stays loaded and can be played again without reading its
    // file.
    if (releaseData) freeMusic();
}

void MixerAudioBackend::pauseBackgroundMusic() {
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void MixerAudioBackend::resumeBackgroundMusic() {
    if (Mix_PausedMusic()) Mix_ResumeMusic();
}

// The mixer still reports paused music as playing, hence the second test.
bool MixerAudioBackend::isBackgroundMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void MixerAudioBackend::setBackgroundMusicVolume(float volume) {
    m_musicVolume = std::max(0.0f, std::min(1.0f, volume));
    Mix_VolumeMusic(mixVolume(m_musicVolume));
}

} // namespace eng
