#include "engine/Host.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {

bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (*end != '\0') return false;
    out = v;
    return true;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

bool parseHostOptions(int argc, char** argv, const std::vector<std::string>& gameFlags, HostOptions& out,
                      std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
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
            if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "bad window size '" + v + "' (expected WxH, e.g. 640x1136)";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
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
        } else if (flag == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (flag == "--resources") {
            if (!value(out.resources)) return false;
        } else if (flag == "--lang") {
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

std::string hostUsage(const char* program, const std::string& gameFlagsHelp) {
    std::ostringstream s;
    s << "usage: " << program
      << " [--headless] [--window WxH] [--frames N] [--script FILE] [--screenshot FILE] [--data-dir DIR]"
         " [--resources DIR] [--lang CODE] [--seed N]"
      << gameFlagsHelp << " [--help]";
    return s.str();
}

void applyCommonOptions(const HostOptions& options, const char* argv0) {
    FileUtils* files = FileUtils::getInstance();
    if (!options.dataDir.empty()) files->setWritablePath(options.dataDir);
    if (!options.resources.empty()) files->setResourceRoot(options.resources);
    // The archive ships next to the executable.
    char exe[4096];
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

bool parseScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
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
            if (w.size() != 4 || !parseFloat(w[2], e.x) || !parseFloat(w[3], e.y)) return fail(e.kind + " needs X Y");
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
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

} // namespace eng
