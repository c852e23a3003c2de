#pragma once
// The bridge's host in a browser, where there are no ads and no game services: a link opens in a new tab through
// the web host's link handler (web addresses only), and the leaderboard is the local one the game gives. A browser
// tells a page no account name, so the player stays unnamed (the local board shows its plain heading). Every other
// call is a no-op with its default result.
#include "platform/ObjCallsHost.h"

class WebCalls : public ObjCallsHost {
public:
    // What the leaderboard button shows; null shows nothing.
    using LocalLeaderboard = void (*)();
    explicit WebCalls(LocalLeaderboard localLeaderboard = nullptr) : m_localLeaderboard(localLeaderboard) {}

    void onCallOpenUrl(const char* url) override;
    void onShowLeaderboards() override;

private:
    LocalLeaderboard m_localLeaderboard;
};
