#pragma once
// What a player sees of the game screen, as a read-only snapshot: which card is up (rules, countdown, play,
// pause, result), where its buttons are and whether they answer, and the board. Every position is in design
// points (y up), where a touch lands. Nothing here can change the game.
#include "board/BoardView.h"
#include "engine/Types.h"

struct ButtonSeen {
    bool shown = false;
    bool enabled = false;
    eng::Vec2 at; // the button's centre
};

struct ScreenSeen {
    enum class Card { None, Rules, Countdown, Playing, Paused, Result };
    Card card = Card::None;        // None: no game screen is up
    int level = 0;                 // 1-based
    ButtonSeen play;               // the rules card's play button
    ButtonSeen next, replay, back; // the result screen's buttons
    BoardSeen board;               // positions and speeds in design points
};

// The running scene's game screen; without birds, the board's birds are left out (a glance: everything else is
// there, the chain too).
ScreenSeen SeeScreen(bool birds = true);

// The card's name as hosts and probes report it: "rules", "countdown", "playing", "paused", "result" or "none".
const char* CardName(ScreenSeen::Card card);
