#pragma once
// What the game asked of the audio engine, as the recording backend (the default without a sound device) kept
// it: one line per call, such as "playEffect Data/click.mp3".
#include "engine/Audio.h"

#include <algorithm>
#include <string>

inline eng::RecordingAudioBackend* RecordedAudio() {
    return static_cast<eng::RecordingAudioBackend*>(eng::AudioEngine::getInstance()->getBackend());
}

// How many of the recorded calls begin with `prefix`.
inline int CountCalls(const std::string& prefix) {
    const auto& calls = RecordedAudio()->calls();
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}
