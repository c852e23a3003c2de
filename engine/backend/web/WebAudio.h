#pragma once
// Sound through the browser's Web Audio: the sound files' bytes go to the page once, the browser decodes them
// (MP3), and the page plays effects and music. Browsers let sound start only after the player's first tap or
// key; what is asked before then plays from there on (looping music) or is skipped (effects).
#include "engine/Audio.h"

#include <set>
#include <string>

namespace eng {

class WebAudioBackend : public AudioBackend {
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
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }

private:
    // Hands the file's bytes to the page the first time; false when the file cannot be read.
    bool deliver(const std::string& path);

    std::set<std::string> m_delivered;
    float m_effectsVolume = 1, m_musicVolume = 1;
};

} // namespace eng
