#pragma once
// The bridge's host on the desktop, where there are no ads and no game services: links open through the engine's
// link handler (the window's browser; a headless run keeps them), the player's name is the account's, and the
// leaderboard is the local one the game gives. Every other call is a no-op with its default result.
#include "platform/ObjCallsHost.h"

#include <optional>
#include <string>

class DesktopCalls : public ObjCallsHost {
public:
    // What the leaderboard button shows; null shows nothing.
    using LocalLeaderboard = void (*)();
    explicit DesktopCalls(LocalLeaderboard localLeaderboard = nullptr) : m_localLeaderboard(localLeaderboard) {}

    void onCallOpenUrl(const char* url) override;
    std::optional<std::string> onGetPlayerName() override;
    void onShowLeaderboards() override;

    // The account's name as the name of a person: none when it is empty or the superuser's ("root"), which
    // names the computer's administrator, not whoever plays.
    static std::optional<std::string> PersonName(const std::string& account);

private:
    LocalLeaderboard m_localLeaderboard;
};
