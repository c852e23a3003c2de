#pragma once
// What the game layer asks of the HUD lying over it (the sibling with tag 889). The HUD layer implements it;
// while no HUD is there the game layer's calls are skipped.
class GameHud {
public:
    virtual ~GameHud() = default;
    // Refreshes the read-outs from the board; the argument is not used.
    virtual void UpdateScore(int unused) = 0;
    // The result screen of a won (true) or lost level.
    virtual void ShowResult(bool won, int stars, int score) = 0;
};
