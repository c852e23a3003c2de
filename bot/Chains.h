#pragma once
// The chains a player can draw on a board as it looks: birds of one colour, each near the one before. How
// near is the player's eye: birds that touch (a little slack for a pile that never quite stands still), or,
// for a player who has learnt how far a finger may reach, as far as the game lets a chain step (the game
// itself decides, as it does for any finger).
#include "board/BoardView.h"

#include <functional>
#include <vector>

namespace bot {

// The birds a finger may use and who touches whom.
enum class Reach {
    Touching, // centres at most 2.2 radii apart
    Learnt,   // within 2.25 radii on either axis and 3.2 radii in all: inside what the game allows
};

class ChainGraph {
public:
    // `usable` are indexes into board.birds.
    ChainGraph(const BoardSeen& board, const std::vector<int>& usable, Reach reach);

    int size() const { return int(m_birds.size()); }
    const BirdSeen& bird(int node) const { return *m_birds[size_t(node)]; }
    const std::vector<int>& neighbours(int node) const { return m_links[size_t(node)]; }
    std::vector<int> ids(const std::vector<int>& path) const;

private:
    std::vector<const BirdSeen*> m_birds;
    std::vector<std::vector<int>> m_links;
};

// Walks every chain (every simple path of one colour, each prefix counted) in a fixed order and keeps the one
// `better` prefers; stops after `budget` steps. `better(a, b)` is true when path a beats path b.
using PathOrder = std::function<bool(const std::vector<int>& a, const std::vector<int>& b)>;
std::vector<int> BestPath(const ChainGraph& graph, const PathOrder& better, int budget);

int StarsIn(const ChainGraph& graph, const std::vector<int>& path);

} // namespace bot
