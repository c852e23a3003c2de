/*
 * Turns a command line and an input script into settings and events, and offers window geometry
 * and frame pacing to the hosts that run the game. parseHostOptions fills a HostOptions,
 * readScriptOptions then fills the gaps from the script by running the same parser on its options
 * line, and applyCommonOptions passes the result on, so the merge has to come before the applying.
 * parseScript and formatScriptEvent are a reading and writing pair, as are readScriptOptions and
 * scriptOptionsLine, and a change to one side needs the other. Parsers report failure as false
 * with a message in `error`. FramePacer alone keeps state, from one frame to the next.
 */
#include "engine/Host.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// The whole string has to be the number: strtol stops at the first character it cannot use, so
// "12x" leaves `end` on the 'x' and is refused. The empty string needs its own test, since there
// `end` would already be at the terminator. A sign is accepted, so callers check the range; `out`
// is untouched on failure.
bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan", and gives infinity for a number too large; none of them
    // may reach a coordinate or a time.
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

const char kOptionsPrefix[] = "# options:";

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// Stops at the first bad argument, with the options before it already stored in `out`. --help does
// not end the parsing, so a bad argument after it still fails. When an option of the host is
// repeated, the last one counts.
bool parseHostOptions(int argc, char** argv, const std::vector<std::string>& gameFlags, HostOptions& out,
                      std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read the value as a
        // flag. Whatever follows is taken, even when it begins with "--".
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            help = true;
        } else if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--window") {
            if (!value(v)) return false;
            long w = 0, h = 0;
            auto x = v.find('x');
            // "640x1136" splits at index 3 into "640" and "1136"; "640x" fails because its second
            // half is empty. The limits are checked on the longs, before the casts to int below.
            if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "bad window size '" + v + "' (expected WxH, e.g. 640x1136)";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.sizeSet = true;
        } else if (flag == "--frames") {
            long n = 0;
            if (!value(v)) return false;
            if (!parseLong(v, n) || n < 0) {
                error = "bad frame count '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (flag == "--seed") {
            long n = 0;
            if (!value(v)) return false;
            if (!parseLong(v, n) || n < 0 || n > 0xFFFFFFFFL) {
                error = "bad seed '" + v + "'";
                return false;
            }
            out.seedSet = true;
            out.seed = static_cast<unsigned>(n);
        } else if (flag == "--script") {
            if (!value(out.script)) return false;
        } else if (flag == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (flag == "--record") {
            if (!value(out.record)) return false;
        } else if (flag == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (flag == "--resources") {
            if (!value(out.resources)) return false;
        } else if (flag == "--lang") {
            // The game's flags are looked up after the host's, so a game flag with the name of a
            // host option never gets here. Repeated ones are all kept, in the order given.
            if (!value(out.lang)) return false;
        } else if (std::find(gameFlags.begin(), gameFlags.end(), flag) != gameFlags.end()) {
            if (!value(v)) return false;
            out.gameFlags.emplace_back(flag, v);
        } else {
            error = "unknown option '" + flag + "'";
            return false;
        }
    }
    return true;
}

const std::vector<HelpItem>& hostOptionsHelp() {
    static const std::vector<HelpItem> options = {
        {"--headless", "run without a window; draw only the frames asked for"},
        {"--window WxH", "the window's size (headless: the surface's, 640x1136)"},
        {"--frames N", "stop after N frames"},
        {"--script FILE", "play the input events of a script (headless)"},
        {"--screenshot FILE", "write the last frame to FILE as PNG"},
        {"--record FILE", "write the session in a window as a script to replay"},
        {"--data-dir DIR", "keep the progress in DIR instead of the data folder"},
        {"--resources DIR", "read loose resource files from DIR before the archive"},
        {"--lang CODE", "the language: en, zh_CN, zh_TW, ... (default: locale)"},
        {"--seed N", "seed every random choice with N, so runs repeat"},
    };
    return options;
}

// Options left empty change nothing, so the defaults of the file utility and the application
// stand.
void applyCommonOptions(const HostOptions& options, const char* argv0) {
    FileUtils* files = FileUtils::getInstance();
    if (!options.dataDir.empty()) files->setWritablePath(options.dataDir);
    if (!options.resources.empty()) files->setResourceRoot(options.resources);
    // The archive is found from the executable's folder (next to it, or in the installation's data folder).
    char exe[4096];
    // readlink writes no terminating zero; one byte is held back so that exe[n] stays inside the
    // buffer. When the link cannot be read, n is not positive and argv[0] serves instead.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        files->setArchiveDirectory(folderOf(exe));
    } else if (argv0) {
        files->setArchiveDirectory(folderOf(argv0));
    }
    if (!options.lang.empty()) Application::setLanguageCode(options.lang.c_str());
    setFixedRandomSeed(options.seedSet, options.seed);
}

// Appends to `out` without clearing it; on failure the events of the lines before the bad one
// remain there.
bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Everything from '#' on is a comment, so an "# options:" line comes out blank here and is
        // left to readScriptOptions. Blank lines still count in lineNo, which keeps the line
        // number in messages right.
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        ScriptEvent e;
        if (!parseLong(w[0], e.frame) || e.frame < 0) return fail("bad frame number '" + w[0] + "'");
        if (w.size() < 2) return fail("missing event");
        e.kind = w[1];
        if (e.kind == "down" || e.kind == "move" || e.kind == "up" || e.kind == "accel") {
            if (w.size() != 4 || !parseDouble(w[2], e.x) || !parseDouble(w[3], e.y)) return fail(e.kind + " needs X Y");
        } else if (e.kind == "tilt") {
            if (w.size() != 4 || !parseDouble(w[2], e.x) || !parseDouble(w[3], e.y)) return fail("tilt needs X Y");
        } else if (e.kind == "dt") {
            if (w.size() != 3 || !parseDouble(w[2], e.seconds) || e.seconds < 0)
                return fail("dt needs a time in seconds");
        } else if (e.kind == "key") {
            if (w.size() != 3 || (w[2] != "back" && w[2] != "menu")) return fail("key needs back or menu");
            e.text = w[2];
        } else if (e.kind == "screenshot") {
            if (w.size() != 3) return fail("screenshot needs a file");
            e.text = w[2];
        } else if (e.kind == "background" || e.kind == "foreground" || e.kind == "quit") {
            if (w.size() != 2) return fail(e.kind + " takes no arguments");
        } else {
            return fail("unknown event '" + e.kind + "'");
        }
        out.push_back(e);
    }
    // Lines may stand in any order of frames. The sort has to be stable, because events of one
    // frame keep their written order: "5 down", "3 key", "5 up" becomes 3 key, 5 down, 5 up.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// An event on frame 12 at (320, 568) gives "12 down 320 568". Keys and screenshots bypass the
// fixed buffer, since a file name can be longer than it.
std::string formatScriptEvent(const ScriptEvent& e) {
    char line[128];
    const char* kind = e.kind.c_str();
    // Nine significant digits give back the same float (a touch), seventeen the same double (a reading).
    if (e.kind == "down" || e.kind == "move" || e.kind == "up")
        std::snprintf(line, sizeof line, "%ld %s %.9g %.9g", e.frame, kind, double(float(e.x)), double(float(e.y)));
    else if (e.kind == "accel" || e.kind == "tilt")
        std::snprintf(line, sizeof line, "%ld %s %.17g %.17g", e.frame, kind, e.x, e.y);
    else if (e.kind == "dt") std::snprintf(line, sizeof line, "%ld dt %.17g", e.frame, e.seconds);
    else if (e.kind == "key" || e.kind == "screenshot") return std::to_string(e.frame) + " " + e.kind + " " + e.text;
    else std::snprintf(line, sizeof line, "%ld %s", e.frame, kind);
    return line;
}

// options.sessionFlags must be filled in beforehand, as parsing the command line does not set it.
// With no script named there is nothing to do, and a script without an options line is no error.
bool readScriptOptions(HostOptions& options, std::string& error) {
    if (options.script.empty()) return true;
    std::ifstream in(options.script);
    if (!in) {
        error = "cannot read the script " + options.script;
        return false;
    }
    std::string line;
    // Stops at the first line that starts with the prefix, wherever it stands. The array's sizeof
    // counts the terminating zero, hence the - 1.
    while (std::getline(in, line) && line.compare(0, sizeof kOptionsPrefix - 1, kOptionsPrefix) != 0) {}
    if (!in) return true; // no options line
    std::istringstream words(line.substr(sizeof kOptionsPrefix - 1));
    // The first element takes the place of the program's name, which parseHostOptions skips.
    std::vector<std::string> args{"script"};
    for (std::string word; words >> word;) args.push_back(word);
    const std::vector<std::string> allowed = {"--seed", "--window", "--lang"};
    // Each flag permitted here takes one value, so flags sit at odd indices and a step of two goes
    // from flag to flag. Options such as --data-dir or --screenshot are refused, though
    // parseHostOptions would take them. A missing last value is reported by that parser.
    for (size_t i = 1; i < args.size(); i += 2) {
        bool known = std::find(allowed.begin(), allowed.end(), args[i]) != allowed.end() ||
            std::find(options.sessionFlags.begin(), options.sessionFlags.end(), args[i]) != options.sessionFlags.end();
        if (!known) {
            error = "the options line of " + options.script + " may not give '" + args[i] + "'";
            return false;
        }
    }
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, which must not change until the parsing is
    // done.
    for (auto& a : args) argv.push_back(&a[0]);
    HostOptions recorded;
    bool help = false;
    if (!parseHostOptions(int(argv.size()), argv.data(), options.sessionFlags, recorded, error, help)) {
        error = "the options line of " + options.script + ": " + error;
        return false;
    }
    // The command line has the last word.
    if (!options.seedSet) {
        options.seedSet = recorded.seedSet;
        options.seed = recorded.seed;
    }
    if (!options.sizeSet && recorded.sizeSet) {
        options.sizeSet = true;
        options.width = recorded.width;
        options.height = recorded.height;
    }
    if (options.lang.empty()) options.lang = recorded.lang;
    // A recorded flag is dropped when its name was already given; otherwise it goes in front of
    // those from the command line.
    for (const auto& flag : recorded.gameFlags) {
        bool given = std::any_of(options.gameFlags.begin(), options.gameFlags.end(),
                                 [&](const std::pair<std::string, std::string>& f) { return f.first == flag.first; });
        if (!given) options.gameFlags.insert(options.gameFlags.begin(), flag);
    }
    return true;
}

// The size is written even when --window was not given, so a replay gets the same surface. Seed 7
// with the default size and "en" gives "# options: --seed 7 --window 640x1136 --lang en".
std::string scriptOptionsLine(const HostOptions& options) {
    std::ostringstream s;
    s << kOptionsPrefix;
    if (options.seedSet) s << " --seed " << options.seed;
    s << " --window " << options.width << "x" << options.height;
    if (!options.lang.empty()) s << " --lang " << options.lang;
    for (const auto& flag : options.gameFlags) {
        if (std::find(options.sessionFlags.begin(), options.sessionFlags.end(), flag.first) !=
            options.sessionFlags.end())
            s << " " << flag.first << " " << flag.second;
    }
    return s.str();
}

// Height is tried first, and width decides only when the result is too wide. For shape 640x1136
// and share 0.5, a 1920x1080 area gives 304x540; in 300x1000 the first try, 281x500, exceeds 150,
// so it becomes 150x266. shapeH must not be zero.
void fitWindowSize(int usableW, int usableH, int shapeW, int shapeH, double share, int& w, int& h) {
    const double aspect = double(shapeW) / shapeH;
    h = int(std::floor(usableH * share));
    w = int(std::floor(h * aspect));
    if (w > usableW * share) {
        w = int(std::floor(usableW * share));
        h = int(std::floor(w / aspect));
    }
    w = std::max(w, 16);
    h = std::max(h, 16);
}

Vec2 windowToDesign(float x, float y, int windowW, int windowH, int pixelW, int pixelH) {
    // A window 400 units wide with 800 pixels has factor 2, so x = 100 is pixel 200. A window
    // without size gets factor 1, which avoids dividing by zero.
    const float sx = windowW > 0 ? float(pixelW) / windowW : 1, sy = windowH > 0 ? float(pixelH) / windowH : 1;
    return View::getInstance()->pixelToDesign(Vec2(x * sx, y * sy));
}

// What the game is owed after the last frame: the time it measured less the steps the director took for it.
double FramePacer::owed() const {
    if (!m_started) return 0;
    const Director* d = Director::getInstance();
    const double interval = d->getAnimationInterval();
    const unsigned long steps = d->getStepCount() - m_stepsBefore;
    // With a 20 ms interval, a frame that measured 16 ms and took one step leaves -4 ms: the game
    // is ahead, and the next frame waits longer.
    const double owed = m_owedBefore + m_measured - double(steps) * interval;
    // A frame that measured nothing (its step was for no time), a paused one or a stall's one long step settles
    // the account.
    if (m_measured <= 0 || steps == 0 || std::fabs(owed) > interval) return 0;
    return owed;
}

double FramePacer::secondsUntilOwed(double now) const {
    if (!m_started || now < m_last) return 0;
    // With a 20 ms interval and a display frame every 8 ms, frames run at 0, 16, 40 and 56 ms:
    // after 16 the debt is -4, so the next is owed at 16 + 15 + 4 = 35 and runs at 40. That keeps
    // the average at one interval.
    const double owedAt = m_last + kOwedShare * Director::getInstance()->getAnimationInterval() - owed();
    return std::max(0.0, owedAt - now);
}

double FramePacer::frameTime(double now) {
    // Must come first: owed() works from the previous frame's values, which the lines below
    // overwrite. The step count is taken before mainLoop runs, so that the next call can tell how
    // many steps this frame took.
    m_owedBefore = owed();
    m_measured = m_started && now > m_last ? now - m_last : 0.0;
    m_started = true;
    m_last = now;
    m_stepsBefore = Director::getInstance()->getStepCount();
    return m_measured;
}

} // namespace eng
