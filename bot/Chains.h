#pragma once
// The chains a player can draw on a board as it looks: birds of one colour, each near the one before, as near
// as the player's sense of reach says (the game itself decides, as it does for any finger).
#include "board/BoardView.h"

#include <functional>
#include <vector>

namespace bot {

// How far apart two birds of a chain may stand, as a player judges it. A player who has played a while knows
// how far the game lets a chain step (greedy and random play so); a new one starts with birds that touch
// and learns from the chain line: every step the line takes shows a distance that links, every bird the line
// would not reach under the finger one that does not. A step's direction matters (the game reaches farther
// on a slant than straight across), so what is learnt is kept by direction.
class ReachSense {
public:
    // Within 2.25 radii on either axis and 3.2 radii in all: inside what the game allows.
    static ReachSense Full();
    // Starts at `start` radii every way and tries up to `boldness` radii beyond the longest step seen.
    static ReachSense Learning(float start, float boldness);

    bool Near(const BirdSeen& a, const BirdSeen& b, float radius) const;
    // The line joined (or would not join) two birds this far apart.
    void Saw(const eng::Vec2& step, float radius, bool linked);
    // The reach, in radii, for a step in this direction.
    float Along(const eng::Vec2& step) const;
    bool learning() const { return m_learning; }
    // The same sense, trying twice as far past what it has seen: where a player looks when it sees no chain.
    ReachSense Bolder() const;
    // The same sense trying every step a player would ever try, save those the line has refused: where a
    // player looks once shaking and tilting have brought no chain.
    ReachSense Farthest() const;
    // Back to the reach it started with; what the line refused stays known.
    void Forget();

    static constexpr int kDirections = 3; // straight, a little slanted, diagonal (0-15, 15-30, 30-45 degrees)

private:
    static int Direction(const eng::Vec2& step);
    bool m_learning = false;
    float m_boldness = 0;
    float m_start = 0;
    float m_known[kDirections] = {};   // the longest step seen linked
    float m_refused[kDirections] = {}; // the shortest step seen refused; 0: none
};

class ChainGraph {
public:
    // `usable` are indexes into board.birds.
    ChainGraph(const BoardSeen& board, const std::vector<int>& usable, const ReachSense& reach);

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
