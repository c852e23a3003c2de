/*
 * Writes formatted lines to stderr, passes message boxes to a replaceable handler and supplies
 * seeds for random sources. The handler and the fixed seed are process-wide, so a host sets them
 * before the code that uses them runs.
 */
#include "engine/Log.h"

#include "engine/Application.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace eng {

namespace {
MessageBoxHandler g_messageBoxHandler;
bool g_fixedSeed = false;
unsigned g_seed = 0;
} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void debugLog(const char* format, ...) {
    // Looked up on each call; being set is enough, whatever the value.
    if (!std::getenv(Application::debugVariable().c_str())) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void messageBox(const char* message, const char* title) {
    // A std::string must not be built from a null pointer.
    std::string m = message ? message : "";
    std::string t = title ? title : "";
    if (g_messageBoxHandler) {
        g_messageBoxHandler(m, t);
    } else {
        std::fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
    }
}

void setMessageBoxHandler(MessageBoxHandler handler) { g_messageBoxHandler = std::move(handler); }

// The clock counts whole seconds, so two calls within one second return the same seed.
unsigned randomSeed() { return g_fixedSeed ? g_seed : static_cast<unsigned>(std::time(nullptr)); }

void setFixedRandomSeed(bool enabled, unsigned seed) {
    g_fixedSeed = enabled;
    g_seed = seed;
}

} // namespace eng
