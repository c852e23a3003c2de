#pragma once
// The bot's own random source (splitmix64): seeded once, the same numbers on every machine, and apart from
// the game's own sources (the board's, engine/Random.h), so that the bot's choices never change what the game
// draws.
#include <cstdint>

namespace bot {

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // In [0, n); 0 when n <= 0.
    int Below(int n) { return n > 0 ? int(Next() % uint64_t(n)) : 0; }
    bool Chance(double p) { return Uniform() < p; }

private:
    uint64_t m_state;
};

} // namespace bot
