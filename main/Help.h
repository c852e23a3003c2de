#pragma once
// The executable's help page. `plumtarn --help` prints it, and the build writes the manual page plumtarn.6 from
// the same page, so the two always tell the same.
#include "engine/Host.h"

#include <string>
#include <vector>

namespace help {

// How the manual sets a section's terms: options (the flags bold, their values italic), names (bold), files
// (italic).
enum class Terms { Options, Names, Files };

struct Section {
    std::string title; // "Options", "Exit status": the manual's heading is the same in capitals
    Terms terms = Terms::Names;
    std::vector<eng::HelpItem> items;
};

struct Page {
    std::string name;                  // "plumtarn"
    std::string summary;               // what the manual's NAME line says after the name
    std::vector<std::string> synopsis; // the usage's words after the name: "[--headless]", "[--window WxH]", ...
    std::string description;           // one paragraph
    std::vector<Section> sections;
};

// The options of the game itself, beside the host's (each takes one value).
const std::vector<eng::HelpItem>& GameOptions();
// The game's page.
Page GamePage();

// "usage: plumtarn [--headless] ...", wrapped at `width` columns with the later lines under the first word.
std::string Usage(const Page& page, size_t width = 80);
// The help screen: the usage, the description, then every section with one line per item (a text too long for
// its line goes on under it).
std::string Text(const Page& page, size_t width = 80);
// The manual page (man(7) macros, section 6).
std::string Manual(const Page& page, const std::string& version, const std::string& date);

} // namespace help
