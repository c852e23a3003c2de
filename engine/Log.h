#pragma once
// One log function and the native message box: the only ways the game reports to the person at the device;
// and the seed of every random source.
#include <functional>
#include <string>

namespace eng {

// printf-style line to stderr (the host may redirect it).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine's own diagnostics (a missing picture, an unreadable archive). Silent unless the environment
// variable named by Application::debugVariable() is set, so the game's log carries only what the game writes.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a blocking message box on the host. Backends install the way it is shown; headless runs record it
// and print it to stderr.
void messageBox(const char* message, const char* title);

using MessageBoxHandler = std::function<void(const std::string& message, const std::string& title)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// The seed of a random source (engine/Random.h) started now: the clock, or the fixed seed the host set
// (--seed), which replaces every clock seeding so that runs repeat exactly.
unsigned randomSeed();
void setFixedRandomSeed(bool enabled, unsigned seed);

} // namespace eng
