#pragma once
// What the system around the game offers it beside the screen: how the player tilts and shakes it, opening a web
// address in the browser, and the name of the person's account.
#include <functional>
#include <string>

namespace eng {

// How the player tilts and shakes the game: the device itself (a phone's or tablet's motion sensor) or keys (the
// desktop's Left and Right arrows and S). The host says which, so the game's words for them can follow; keys
// unless it says otherwise.
enum class MotionControl { Keys, Device };
void setMotionControl(MotionControl control);
MotionControl motionControl();

// An address the game may hand to a browser: http:// or https:// followed by printable characters only (no
// spaces, no control characters).
bool isWebAddress(const std::string& url);

// Hosts install how an address is opened (the window: the default browser; headless runs: recorded). Without a
// handler nothing happens.
using LinkHandler = std::function<void(const std::string& url)>;
void setLinkHandler(LinkHandler handler);
// Hands a web address to the host's handler; false (and nothing done) for anything else or without a handler.
bool openLink(const std::string& url);

// Starts the desktop's opener ("xdg-open") with the address as its one argument, without a shell, and does not
// wait for it. False when it is not a web address or the opener cannot be started.
bool launchBrowser(const std::string& url);

// The account's name: the full name of the user's entry in the password database, else its login name, else
// $USER; empty when none is known.
std::string accountName();

} // namespace eng
