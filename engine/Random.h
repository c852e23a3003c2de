#pragma once
// A random source with a sequence of its own (PCG32): the same seed and stream give the same numbers on every
// machine and in every build, and what one source draws never moves another. The game keeps its sources apart
// by purpose, so that a new use of randomness changes nothing but itself.
#include <cstdint>

namespace eng {

class RandomSource {
public:
    // The largest number Next() gives, that of the C library's rand() on the desktop.
    static constexpr int kMax = 0x7fffffff;

    // Sources with the same seed but different streams give unrelated sequences.
    explicit RandomSource(uint64_t seed = 0, uint64_t stream = 0) : m_inc((stream << 1) | 1) {
        Step();
        m_state += seed;
        Step();
    }

    // The next number, 0 ... kMax; callers keep rand()'s arithmetic (Next() % n).
    int Next() {
        const uint64_t old = Step();
        const uint32_t shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
        const uint32_t rot = static_cast<uint32_t>(old >> 59);
        const uint32_t out = (shifted >> rot) | (shifted << ((32 - rot) & 31));
        return static_cast<int>(out >> 1);
    }

private:
    // Moves the state on; returns the state before.
    uint64_t Step() {
        const uint64_t old = m_state;
        m_state = old * 6364136223846793005ull + m_inc;
        return old;
    }

    uint64_t m_state = 0;
    uint64_t m_inc;
};

} // namespace eng
