// The C library's rand() and srand() as the desktop's C library (glibc) makes their numbers, in place of the
// browser build's own: a seed then plays the same game in the browser as on the desktop, frame by frame, so
// a link with ?seed=N and a headless run with --seed N agree. (glibc's default generator: an additive feedback
// generator of 31 words seeded by a linear congruential one, its first 310 numbers dropped.)
#include <cstdint>

namespace {

int32_t g_state[31];
int g_front = 3, g_back = 0;
bool g_seeded = false;

int next() {
    const uint32_t value = uint32_t(g_state[g_front]) + uint32_t(g_state[g_back]);
    g_state[g_front] = int32_t(value);
    g_front = (g_front + 1) % 31;
    g_back = (g_back + 1) % 31;
    return int(value >> 1);
}

void seed(unsigned s) {
    g_state[0] = s ? int32_t(s) : 1;
    for (int i = 1; i < 31; ++i) {
        const int32_t hi = g_state[i - 1] / 127773, lo = g_state[i - 1] % 127773;
        int32_t word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        g_state[i] = word;
    }
    g_front = 3;
    g_back = 0;
    for (int i = 0; i < 310; ++i) next();
    g_seeded = true;
}

} // namespace

extern "C" void srand(unsigned s) { seed(s); }

extern "C" int rand(void) {
    if (!g_seeded) seed(1);
    return next();
}
