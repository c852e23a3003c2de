#pragma once
// Sound through the Java host. Every call of the engine's audio goes, in order, to the static method of the same
// name in the host's class com.Velmora.engine.EngineSound, which plays with the platform's own players:
//
//     void preloadEffect(String name, byte[] data)
//     void unloadEffect(String name)
//     int playEffect(String name, byte[] data, boolean loop)         an id above 0, or 0 when nothing plays
//     void stopEffect(int id), stopAllEffects(), pauseAllEffects(), resumeAllEffects()
//     void setEffectsVolume(float volume)                            0 to 1
//     void preloadBackgroundMusic(String name, byte[] data)
//     void playBackgroundMusic(String name, byte[] data, boolean loop)
//     void stopBackgroundMusic(boolean releaseData), pauseBackgroundMusic(), resumeBackgroundMusic()
//     boolean isBackgroundMusicPlaying()
//     void setBackgroundMusicVolume(float volume)                    0 to 1
//
// name is the file name the game plays. The sounds live in the encrypted resource archive, which the host cannot
// read, so a file's bytes ride along the first time the host needs them: the first preload or play of an effect
// (again after it was unloaded), a piece of music not preloaded or played since it was last released or
// replaced. Otherwise data is null. A file that cannot be read is not sent at all (a play answers 0). Without a
// VM, the class or one of its methods, that call does nothing and leaves no Java exception pending.
#include "engine/Audio.h"

#include <set>
#include <string>
#include <utility>

namespace eng {

class JavaAudioBackend : public AudioBackend {
public:
    static constexpr const char* kClass = "com/Velmora/engine/EngineSound";
    explicit JavaAudioBackend(std::string className = kClass) : m_class(std::move(className)) {}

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
    // Calls name(String, byte[], rest...) with the file's bytes unless the host holds them; false when the file
    // cannot be read or the call did not go through.
    template <typename Call>
    bool withFile(const std::string& path, bool hostHoldsIt, const char* name, const char* signature, Call call);
    template <typename Fn>
    bool withMethod(const char* name, const char* signature, Fn fn) const;
    void callVoid(const char* name);
    void callFloat(const char* name, float value);

    std::string m_class;

    std::set<std::string> m_effectsHeld; // effects whose bytes the host has
    std::string m_musicHeld;             // the piece of music whose bytes the host has
    float m_effectsVolume = 1, m_musicVolume = 1;
};

} // namespace eng
