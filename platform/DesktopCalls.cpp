#include "platform/DesktopCalls.h"

#include "engine/System.h"

void DesktopCalls::onCallOpenUrl(const char* url) {
    if (url) eng::openLink(url);
}

std::optional<std::string> DesktopCalls::onGetPlayerName() { return eng::accountName(); }

void DesktopCalls::onShowLeaderboards() {
    if (m_localLeaderboard) m_localLeaderboard();
}
