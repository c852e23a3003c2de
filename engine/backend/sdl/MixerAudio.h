#pragma once
// The audio backend over SDL2_mixer. Sounds are read whole through the file utility (loose files and the
// resource archive alike) and decoded from memory. Effects are decoded once and kept until unloaded; the music
// keeps its file's bytes for as long as it is loaded, because SDL_mixer streams it from them. A file that is
// missing or cannot be decoded plays nothing (playEffect returns 0).
#include "engine/Audio.h"

#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class MixerAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the audio device; null (with the reason) when it cannot be opened.
    static MixerAudioBackend* open(std::string& error);
    ~MixerAudioBackend() override;

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }

    // For tests: whether an effect is decoded and held, whether music is loaded, how many effects sound now.
    bool isEffectLoaded(const std::string& path) const;
    bool isMusicLoaded() const { return m_music != nullptr; }
    const std::string& loadedMusicPath() const { return m_musicPath; }
    int playingEffectCount() const;
    bool isEffectPlaying(unsigned id) const;

private:
    MixerAudioBackend() = default;
    Mix_Chunk* chunk(const std::string& path);
    bool loadMusic(const std::string& path);
    void freeMusic();
    int channelOf(unsigned id) const;

    std::map<std::string, Mix_Chunk*> m_chunks; // by full path; null for a file that could not be decoded
    std::vector<unsigned> m_channelIds;         // effect id playing on each channel (0: none)
    unsigned m_nextId = 1;
    float m_effectsVolume = 1;

    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    std::vector<unsigned char> m_musicData;
    float m_musicVolume = 1;
};

} // namespace eng
