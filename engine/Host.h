#pragma once
// The host runs the application: it owns the window or the offscreen surface, turns the player's input into
// touches, keys and tilt, and drives the director one frame at a time.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Application;

struct HostOptions {
    bool headless = false;
    int width = 640, height = 1136; // window / surface size in pixels
    long frames = -1;               // stop after this many frames (-1: no limit in a window)
    std::string script;             // headless input script
    std::string screenshot;         // written after the last frame
    std::string dataDir;            // writable path
    std::string resources;          // loose resource folder
    std::string lang;               // device language ("en", "zh_CN", "zh_TW", ...)
    bool seedSet = false;
    unsigned seed = 0;
    // Flags of the game itself ("--level 3"), kept in order for the game to read.
    std::vector<std::pair<std::string, std::string>> gameFlags;
};

// Parses the command line. gameFlagsWithValue names the game's own flags (each takes one value). False with a
// message for an unknown flag or a bad value; helpRequested is set for --help.
bool parseHostOptions(int argc, char** argv, const std::vector<std::string>& gameFlagsWithValue, HostOptions& out,
                      std::string& error, bool& helpRequested);
std::string hostUsage(const char* program, const std::string& gameFlagsHelp);

// Applies the options every host shares: writable path, loose resources, language, seed, archive folder.
void applyCommonOptions(const HostOptions& options, const char* argv0);

// One scripted event: "<frame> down|move|up X Y", "<frame> key back|menu", "<frame> accel X Y",
// "<frame> background|foreground", "<frame> screenshot FILE", "<frame> quit". Coordinates in design points.
struct ScriptEvent {
    long frame = 0;
    std::string kind;
    float x = 0, y = 0;
    std::string text;
};
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

class Host {
public:
    virtual ~Host() = default;
    // Launches the application and runs frames until the director ends, the frame limit is reached or the
    // player quits. Returns the process exit status.
    virtual int run(Application& app) = 0;
};

} // namespace eng
