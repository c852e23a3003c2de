#pragma once
// Which first-time help the player has been shown, kept in the store so that each shows once: one bit per
// topic under one key, read when a level starts and written when a help has done its job. Asking for the help
// again clears them all. A store that cannot be read or written costs nothing but a help shown once more.
#include <cstdint>

enum class HelpTopic : int {
    Drag = 0,     // the hand that draws a chain, until the player's first burst
    Stars = 1,    // the first level with star birds
    Timed = 2,    // the first level against the clock
    Boss = 3,     // the first boss level
    StarBoss = 4, // the first boss that only star birds hurt
    Stuck = 5,    // the first time no chain can be drawn: tilt and shake
    Gauge = 6,    // the first time the bird gauge nears the level's limit
};

class HelpRecord {
public:
    // The store's key.
    static constexpr const char* kKey = "help_seen";

    // The topics already shown, a bit each (1 << topic).
    static uint32_t Load();
    static bool Seen(uint32_t seen, HelpTopic topic) { return (seen & Bit(topic)) != 0; }
    static uint32_t Bit(HelpTopic topic) { return 1u << static_cast<int>(topic); }
    // Adds the topic to what the store holds.
    static void MarkSeen(HelpTopic topic);
    // Every topic shows again.
    static void ShowAgain();
};
