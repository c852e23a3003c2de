#pragma once
// The host runs the application: it owns the window or the offscreen surface, turns the player's input into
// touches, keys and tilt, and drives the director one frame at a time.
#include "engine/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Application;

struct HostOptions {
    bool headless = false;
    int width = 640, height = 1136; // surface size, and the shape a window takes, in pixels
    bool sizeSet = false;           // --window: the window has exactly that size instead of fitting the screen
    long frames = -1;               // stop after this many frames (-1: no limit in a window)
    std::string script;             // headless input script
    std::string screenshot;         // written after the last frame
    std::string dataDir;            // writable path
    std::string resources;          // loose resource folder
    std::string lang;               // device language ("en", "zh_CN", "zh_TW", ...)
    std::string record;             // a window writes the session's input here, as a script
    bool seedSet = false;
    unsigned seed = 0;
    // Flags of the game itself ("--level 3"), kept in order for the game to read.
    std::vector<std::pair<std::string, std::string>> gameFlags;
    // The game flags that shape a session: a recording names them, and a script may give them.
    std::vector<std::string> sessionFlags;
};

// Parses the command line. gameFlagsWithValue names the game's own flags (each takes one value). False with a
// message for an unknown flag or a bad value; helpRequested is set for --help (or -h).
bool parseHostOptions(int argc, char** argv, const std::vector<std::string>& gameFlagsWithValue, HostOptions& out,
                      std::string& error, bool& helpRequested);

// One line of a help screen: what is named ("--window WxH", a key, a file) and what it is or does.
struct HelpItem {
    std::string term;
    std::string text;
};
// The options parseHostOptions takes (but --help), as a program's help lists them.
const std::vector<HelpItem>& hostOptionsHelp();

// Applies the options every host shares: writable path, loose resources, language, seed, archive folder.
void applyCommonOptions(const HostOptions& options, const char* argv0);

// One scripted event: "<frame> down|move|up X Y", "<frame> key back|menu", "<frame> accel X Y" (one reading),
// "<frame> tilt X Y" (the reading from then on, before every frame), "<frame> dt SECONDS" (the measured time of
// that frame instead of one frame interval), "<frame> background|foreground", "<frame> screenshot FILE",
// "<frame> quit". Coordinates in design points.
struct ScriptEvent {
    long frame = 0;
    std::string kind;
    double x = 0, y = 0; // a touch takes them as floats, a reading as they are
    double seconds = 0;
    std::string text;
};
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);
// One script line (without the line end) that parseScript reads back as the same event.
std::string formatScriptEvent(const ScriptEvent& e);

// A script may begin with a line "# options: --seed N --window WxH --lang CODE" and the session flags: the
// settings its session ran with. This applies those the command line left unset. False with a message when
// the script cannot be read or the line names anything else.
bool readScriptOptions(HostOptions& options, std::string& error);
// The options line of a recording of a session run with these options.
std::string scriptOptionsLine(const HostOptions& options);

// The first window: the shape of shapeW x shapeH, as large as fits in `share` of the usable screen area, in
// whole pixels (at least 16 x 16).
void fitWindowSize(int usableW, int usableH, int shapeW, int shapeH, double share, int& w, int& h);
// A point of the window (in window units, y down) as a design point. The drawable may have more pixels than
// the window has units (high-DPI screens); the view maps drawable pixels.
Vec2 windowToDesign(float x, float y, int windowW, int windowH, int pixelW, int pixelH);

// When a host whose frames come from the display runs one of the game's. With fixed-step updating the director
// steps the game at least once for every frame it runs, so a display faster than the frame interval (a 90, 120 or
// 144 Hz screen with vsync, a browser's animation frames, a phone's surface) would make the game run that much
// faster. Such a host asks before each display frame: a frame is owed once the time since the last one ran, with
// what the game was left owed (the time measured less the steps taken), comes to most of an interval; it then
// calls Director::mainLoop with frameTime(now). Hosts whose frames are counted, not timed (headless, scripted or
// steady runs: one frame, one interval), do not pace.
class FramePacer {
public:
    // The share of an interval that makes a frame owed: under one, so that a 60 Hz display whose frames come a
    // little early still runs every one of them.
    static constexpr double kOwedShare = 0.75;

    // Whether the display frame at `now` (seconds on a steady clock) is owed: the first always is.
    bool frameOwed(double now) const { return secondsUntilOwed(now) <= 0; }
    // Seconds from `now` until a frame is owed (0 once one is): what a host that waits by itself may sleep.
    double secondsUntilOwed(double now) const;
    // A frame runs at `now`, right before Director::mainLoop: the seconds since the last one ran, for mainLoop
    // (0 for the first, and when the clock went back).
    double frameTime(double now);
    // The clock starts over (the app comes back after its frames stopped): the next frame is owed and measures
    // nothing.
    void restart() { m_started = false; }

private:
    double owed() const;

    bool m_started = false;
    double m_last = 0;               // when the last frame ran
    double m_measured = 0;           // the time it measured
    double m_owedBefore = 0;         // what the game was owed before it
    unsigned long m_stepsBefore = 0; // the director's step count before it
};

class Host {
public:
    virtual ~Host() = default;
    // Launches the application and runs frames until the director ends, the frame limit is reached or the
    // player quits. Returns the process exit status.
    virtual int run(Application& app) = 0;
    // Called before every frame, after the host's own input of that frame (script events, window events):
    // a further source of input, such as a program that plays the game.
    void setBeforeFrame(std::function<void()> hook) { m_beforeFrame = std::move(hook); }

protected:
    void beforeFrame() {
        if (m_beforeFrame) m_beforeFrame();
    }

private:
    std::function<void()> m_beforeFrame;
};

} // namespace eng
