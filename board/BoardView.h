#pragma once
// What a player can see of a board, as a read-only snapshot: the birds in the container with their colour and
// star mark, the chain being drawn, the boss and the level's goal. Positions are pixels of the game layer
// (y up), where the birds are drawn. Nothing here can change the board.
#include "board/LevelRules.h"
#include "data/GoalType.h"
#include "engine/Types.h"

#include <vector>

class BubbleManager;

struct BirdSeen {
    int id = 0; // the bird's node tag; it stays the bird's while it lives
    eng::Vec2 position;
    eng::Vec2 velocity; // pixels per second
    int colour = 0;
    bool star = false;
    bool waiting = false; // parked above the screen, not dropped yet
};

struct BoardSeen {
    std::vector<BirdSeen> birds; // in creation order
    std::vector<int> chain;      // ids of the chained (tinted) birds, first touched first
    float birdRadius = 0;        // pixels
    GoalType goal = GoalType::None;
    LevelResult result = LevelResult::Playing;
    int starsLeft = 0;
    bool boss = false; // the boss is on the screen
    eng::Vec2 bossPosition;
    int bossHp = 0;

    const BirdSeen* Find(int id) const;
    bool IsBossLevel() const { return IsBoss(goal); }
    bool IsTimed() const { return ::IsTimed(goal); }
    bool HasStarGoal() const { return HasStars(goal); }
    // In boss levels other than type 8: the hit points a burst chain of n birds takes off the boss (its bar
    // shows it), so a player learns which chains hurt most.
    static int BossDamage(int n);
};

// Without birds, the birds are left out; everything else is seen.
BoardSeen SeeBoard(const BubbleManager& board, bool birds = true);
