#pragma once
// Sound effects and background music. The game talks to AudioEngine; a backend plays (SDL_mixer) or records
// (headless runs and tests) what is asked. File names are resolved through the file utility.
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // 0 when nothing plays.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
};

// Records every call with its arguments, one line each ("playEffect bird01.mp3 0"), and keeps the state a
// player would have (what music plays, paused or not, volumes). Only the latest calls are kept: at least
// kKeptCalls of them, never more than twice that.
class RecordingAudioBackend : public AudioBackend {
public:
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
    bool isBackgroundMusicPlaying() const override { return !m_music.empty() && !m_musicPaused; }
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }

    static constexpr size_t kKeptCalls = 4096;
    const std::vector<std::string>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    const std::string& currentMusic() const { return m_music; }
    bool isMusicLooping() const { return m_musicLoop; }
    // Stops as a player would at the end of a non-looping piece.
    void finishMusic() { m_music.clear(); }

private:
    void record(std::string call);

    std::vector<std::string> m_calls;
    std::string m_music;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    float m_effectsVolume = 1, m_musicVolume = 1;
    unsigned m_nextId = 1;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();
    // Takes ownership; the recording backend serves until another is set.
    void setBackend(AudioBackend* backend);
    AudioBackend* getBackend() const { return m_backend; }

    void preloadEffect(const char* file);
    void unloadEffect(const char* file);
    unsigned playEffect(const char* file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

    void preloadBackgroundMusic(const char* file);
    void playBackgroundMusic(const char* file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    ~AudioEngine();

private:
    AudioEngine();
    AudioBackend* m_backend;
};

} // namespace eng
