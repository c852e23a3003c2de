#pragma once
// The leaderboard of a game without game services (the desktop): a dialog over the running scene with the best
// score of every completed level and their total, from the player's progress, headed by the player's name.
#include "screens/AlertLayer.h"

#include <string>

class LocalBoard : public AlertLayer {
public:
    static constexpr int kTag = 12;        // the dialog, a child of the running scene
    static constexpr int kHeadingTag = 20; // inside the dialog
    static constexpr int kRowsTag = 21;    // holder of the rows: per completed level, its number and best score
    static constexpr int kColumns = 3;

    // Opens the board over the running scene, unless it is already open. The bridge calls it for the
    // leaderboard button on the desktop (DesktopCalls).
    static void Show();
    // A board for the progress as it is now; null when its dialog cannot be built.
    static LocalBoard* create(const std::string& playerName);

private:
    bool initBoard(const std::string& playerName);
};
