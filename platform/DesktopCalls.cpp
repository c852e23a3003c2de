/*
 * Forwards links to the engine, runs the local leaderboard callback if there is one, and derives
 * the player's name from the account through PersonName.
 */
#include "platform/DesktopCalls.h"

#include "engine/System.h"

#include <cctype>

void DesktopCalls::onCallOpenUrl(const char* url) {
    if (url) eng::openLink(url);
}

std::optional<std::string> DesktopCalls::onGetPlayerName() { return PersonName(eng::accountName()); }

std::optional<std::string> DesktopCalls::PersonName(const std::string& account) {
    std::string lower;
    for (char c : account) lower += char(std::tolower(static_cast<unsigned char>(c)));
    // The lower-case copy serves only this test, so "Root" is refused too, while an accepted name
    // keeps its capitals.
    if (lower.find_first_not_of(" \t") == std::string::npos || lower == "root") return std::nullopt;
    return account;
}

void DesktopCalls::onShowLeaderboards() {
    if (m_localLeaderboard) m_localLeaderboard();
}
