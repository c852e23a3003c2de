/*
 * Gathers what the program tells about itself into one Page of plain data, then renders that data
 * as a usage line, a help screen or a manual page. GamePage fills the Page, and Usage, Text and
 * Manual only read it, so a changed option term shows in all three. Usage and Text wrap words by
 * counting columns, while Manual leaves line filling to roff and deals with escapes and fonts
 * instead. The option list in GameOptions is the only state kept between calls.
 */
#include "main/Help.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace help {

namespace {

// The widest term that still keeps its text on the same line; a wider one has its text under it.
const size_t kTermColumn = 26;

// Splits at whitespace, so runs of blanks and line breaks count as one gap and no word is ever
// empty. Blank text gives an empty list, which fill turns into an empty string.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The words of `text` filled into lines of at most `width` columns: the first after `first` (already that
// long), the others indented by `indent`. A word longer than a line gets a line of its own.
std::string fill(const std::vector<std::string>& text, size_t first, size_t indent, size_t width) {
    std::string out;
    size_t column = first;
    bool lineEmpty = true;
    for (const std::string& w : text) {
        // The 1 is the space before the word, and a line may be exactly full: at width 80 and
        // column 70 a word of 9 still fits (70 + 1 + 9 = 80), while one of 10 wraps. The lineEmpty
        // test keeps an overlong word from leaving a blank line before it.
        if (!lineEmpty && column + 1 + w.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += w;
        column += w.size();
        lineEmpty = false;
    }
    return out;
}

// Text as roff reads it literally: backslashes and hyphens escaped (a hyphen in a manual is a minus sign, so
// options and file names can be copied), a leading dot or quote kept from reading as a request.
std::string roff(const std::string& text) {
    std::string out;
    // One pass over the input, so the backslash put before a hyphen is not itself escaped again.
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // Only the first character is guarded, so the text must be a single line. The \& prints
    // nothing but moves the dot or quote off the start of the line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string font(const std::string& text, char f) { return "\\f" + std::string(1, f) + roff(text) + "\\fR"; }

// An option's term: the flags bold, their values italic, a comma between two spellings plain; the words held
// together by unbreakable spaces.
std::string optionTerm(const std::string& term) {
    std::string out;
    for (std::string w : words(term)) {
        std::string comma;
        // The size test keeps a lone comma as a word, so w still has a first character for the
        // font choice below.
        if (w.size() > 1 && w.back() == ',') {
            comma = ",";
            w.pop_back();
        }
        if (!out.empty()) out += "\\ ";
        out += font(w, w[0] == '-' ? 'B' : 'I') + comma;
    }
    return out;
}

std::string manualTerm(const std::string& term, Terms terms) {
    switch (terms) {
    case Terms::Options: return optionTerm(term);
    case Terms::Files: return font(term, 'I');
    // Names leaves the switch for the bold return at the end, which also gives every path a value.
    case Terms::Names: break;
    }
    return font(term, 'B');
}

std::string upper(std::string text) {
    // The cast matters: toupper is undefined for a negative char other than EOF, which bytes above
    // 127 can be where char is signed.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const std::vector<eng::HelpItem>& GameOptions() {
    // Each term must start with its flag and a space, since main cuts the flag out at the first
    // space to tell the parser which ones to accept. Ranges given here, such as 1 to 50, are
    // checked in main and must change along with it.
    static const std::vector<eng::HelpItem> options = {
        {"--level N", "start level N (1 to 50)"},
        {"--report FILE", "write the run's outcome to FILE as JSON when it ends"},
        {"--bot NAME", "let a bot play: greedy, random or human"},
        {"--rounds N", "with --bot: play on through N results (0: no end)"},
        {"--runs FILE", "play the bot runs listed in FILE (LEVEL BOT SEED REPORT)"},
    };
    return options;
}

Page GamePage() {
    Page page;
    page.name = "plumtarn";
    page.summary = "a casual link puzzle game with birds";
    page.description =
        "Round birds of up to nine colours fall into a funnel and pile up. Drag across touching birds of one "
        "colour, and a chain of three or more bursts. Fifty levels: free a number of birds, burst the pinned "
        "star birds, beat the clock, or beat a wandering boss with lightning. The game opens a window; without "
        "a display it runs a short headless demo and writes its last frame to plumtarn-demo.png.";

    Section options{"Options", Terms::Options, eng::hostOptionsHelp()};
    for (const eng::HelpItem& option : GameOptions()) options.items.push_back(option);
    // Runs before the help item is added below, so the usage shows the short [--help] and not [-h,
    // --help].
    for (const eng::HelpItem& option : options.items) page.synopsis.push_back("[" + option.term + "]");
    page.synopsis.push_back("[--help]");
    options.items.push_back({"-h, --help", "print this help and exit"});
    // The section is copied into the page, so items added to options after this would be lost.
    page.sections.push_back(options);

    // Terms::Options would not do here: optionTerm would set "mouse drag" in italics, as neither
    // word starts with a hyphen.
    page.sections.push_back({"Keys",
                             Terms::Names,
                             {
                                 {"mouse drag", "one finger: touch, drag across birds, release"},
                                 {"Escape, Backspace", "the device's back key"},
                                 {"F1", "the menu key"},
                                 {"Left, Right (held)", "tilt the device left or right"},
                                 {"S", "a quick sideways shake"},
                                 {"F12", "save plumtarn-DATE-TIME.png in the current folder"},
                                 {"F11, Alt+Enter", "fullscreen on and off"},
                             }});
    page.sections.push_back(
        {"Files",
         Terms::Files,
         {
             {"/usr/share/games/plumtarn/Resources.zip",
              "the game's content (looked for next to the executable first, then in ../share/games/plumtarn "
              "beside the executable's folder)"},
             {"$XDG_DATA_HOME/plumtarn/",
              "the data folder: the progress (UserData.db, encrypted) and instance.lock, held while a copy of the "
              "game runs on the folder"},
             {"~/.local/share/plumtarn/", "the data folder when XDG_DATA_HOME is not set"},
             {"plumtarn-demo.png", "the headless demo's last frame, in the current folder"},
         }});
    page.sections.push_back({"Environment",
                             Terms::Names,
                             {
                                 {"XDG_DATA_HOME, HOME", "where the data folder is"},
                                 {"LC_ALL, LC_MESSAGES, LANG", "the language, unless --lang gives one"},
                                 {"DISPLAY, WAYLAND_DISPLAY", "the display; without one the headless demo runs"},
                                 {"PLUMTARN_DEBUG=1", "print the engine's diagnostics on stderr"},
                                 {"SDL_AUDIODRIVER", "SDL's sound driver (dummy: no sound device)"},
                             }});
    page.sections.push_back(
        {"Exit status",
         Terms::Names,
         {
             {"0", "the game ended: the player quit, the frame limit, a bot's last round"},
             {"1",
              "the game could not go on: another copy runs on the data folder, or a script, recording, "
              "screenshot or report could not be read or written"},
             {"2", "a bad command line (the usage goes to stderr)"},
         }});
    return page;
}

std::string Usage(const Page& page, size_t width) {
    // For plumtarn the head is 16 columns wide; that is both where the first word starts and the
    // indent of the later lines. A synopsis entry such as [--level N] counts as one word, so it is
    // never broken inside.
    const std::string head = "usage: " + page.name + " ";
    return head + fill(page.synopsis, head.size(), head.size(), width);
}

std::string Text(const Page& page, size_t width) {
    std::string out = Usage(page, width) + "\n\n" + fill(words(page.description), 0, 0, width) + "\n";
    for (const Section& section : page.sections) {
        out += "\n" + section.title + ":\n";
        // Terms over the limit don't count, or one long path would push the whole section's text
        // to the right. In Files the widest that counts has 24 characters, so the text starts at
        // column 28, and the 39 characters of the Resources.zip path get their text underneath.
        size_t widest = 0;
        for (const eng::HelpItem& item : section.items)
            if (item.term.size() <= kTermColumn) widest = std::max(widest, item.term.size());
        const size_t column = 2 + widest + 2;
        for (const eng::HelpItem& item : section.items) {
            std::string line = "  " + item.term;
            // At least two spaces must part term and text. The widest counted term just meets
            // this: 2 + 24 + 2 = 28 is not over 28.
            if (line.size() + 2 > column) line += "\n" + std::string(column, ' ');
            else line += std::string(column - line.size(), ' ');
            out += line + fill(words(item.text), column, column, width) + "\n";
        }
    }
    return out;
}

std::string Manual(const Page& page, const std::string& version, const std::string& date) {
    std::ostringstream out;
    out << ".\\\" The manual of " << page.name << ", written by the build from the game's help page (main/Help.cpp).\n"
        << ".TH " << upper(page.name) << " 6 \"" << date << "\" \"" << page.name << " " << version << "\" \"Games\"\n"
        << ".SH NAME\n"
        << page.name << " \\- " << roff(page.summary) << "\n"
        << ".SH SYNOPSIS\n"
        << ".B " << page.name << "\n";
    // Takes off the brackets so that optionTerm sees the bare flag: [--level N] has 11 characters,
    // and the 9 from position 1 are --level N. Every synopsis entry must therefore come in
    // brackets.
    for (const std::string& word : page.synopsis) out << "[" << optionTerm(word.substr(1, word.size() - 2)) << "]\n";
    out << ".SH DESCRIPTION\n" << roff(page.description) << "\n";
    for (const Section& section : page.sections) {
        // The quotes keep a title of several words, such as EXIT STATUS, together as one argument.
        out << ".SH \"" << upper(section.title) << "\"\n";
        for (const eng::HelpItem& item : section.items)
            out << ".TP\n" << manualTerm(item.term, section.terms) << "\n" << roff(item.text) << "\n";
    }
    return out.str();
}

} // namespace help
