#pragma once
// The chains a player can draw on a board as it looks: birds of one colour, each touching the one before.
// "Touching" is judged by eye from the birds' centres (a little slack for a pile that never quite stands
// still); the game itself decides, as it does for a finger.
#include "board/BoardView.h"

#include <functional>
#include <vector>

namespace bot {

// The birds a finger may use and who touches whom.
class ChainGraph {
public:
    // `usable` are indexes into board.birds.
    ChainGraph(const BoardSeen& board, const std::vector<int>& usable);

    int size() const { return int(m_birds.size()); }
    const BirdSeen& bird(int node) const { return *m_birds[size_t(node)]; }
    const std::vector<int>& neighbours(int node) const { return m_links[size_t(node)]; }
    std::vector<int> ids(const std::vector<int>& path) const;

    // Centres at most this many bird radii apart touch.
    static constexpr float kReach = 2.2f;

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
