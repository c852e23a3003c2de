/*
 * Forwards links to the engine and leaderboard requests to the callback, ignoring nulls.
 */
#include "platform/WebCalls.h"

#include "engine/System.h"

void WebCalls::onCallOpenUrl(const char* url) {
    if (url) eng::openLink(url);
}

void WebCalls::onShowLeaderboards() {
    if (m_localLeaderboard) m_localLeaderboard();
}
