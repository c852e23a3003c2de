#pragma once
// What a bird needs of the board that holds it. The game layer implements it and forwards to its board
// manager; a layer that does not implement it (or holds no board) makes bursting birds leave no debris and
// dropped birds fall straight down.
namespace eng {
class RandomSource;
}

class BoardHost {
public:
    virtual ~BoardHost() = default;
    // Debris at (x, y) metres showing the sprite frame `frame`; `kind` is passed on and has no effect.
    virtual void GenParts(float x, float y, const char* frame, int kind) = 0;
    // The random source of the board's game (BubbleManager::m_random), from which a dropped bird draws its
    // sideways speed; null without a board.
    virtual eng::RandomSource* GameRandom() = 0;
};
