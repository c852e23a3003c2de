#include "bot/Chains.h"

#include <cmath>

namespace bot {

namespace {
// In bird radii. The game finds a bird's neighbours in a box 4/3 radii out from its centre, against the
// neighbours' bounding boxes, and keeps those whose centres lie within 10/3 radii; the learnt reach stays a
// little inside that, for birds that move while the finger travels.
constexpr float kTouching = 2.2f;
constexpr float kOverlapping = 1.1f;
constexpr float kLearntAxis = 2.25f, kLearntCentre = 3.2f;

bool Near(const BirdSeen& a, const BirdSeen& b, Reach reach, float radius) {
    const eng::Vec2 d = a.position - b.position;
    // A bird pushed over another's centre (into a pinned star, say) is not its neighbour for the game.
    if (d.length() <= kOverlapping * radius) return false;
    if (reach == Reach::Touching) return d.length() <= kTouching * radius;
    return std::fabs(d.x) <= kLearntAxis * radius && std::fabs(d.y) <= kLearntAxis * radius &&
        d.length() <= kLearntCentre * radius;
}
} // namespace

ChainGraph::ChainGraph(const BoardSeen& board, const std::vector<int>& usable, Reach reach) {
    for (int i : usable) m_birds.push_back(&board.birds[size_t(i)]);
    m_links.resize(m_birds.size());
    for (size_t a = 0; a < m_birds.size(); ++a)
        for (size_t b = a + 1; b < m_birds.size(); ++b) {
            if (m_birds[a]->colour != m_birds[b]->colour) continue;
            if (!Near(*m_birds[a], *m_birds[b], reach, board.birdRadius)) continue;
            m_links[a].push_back(int(b));
            m_links[b].push_back(int(a));
        }
}

std::vector<int> ChainGraph::ids(const std::vector<int>& path) const {
    std::vector<int> out;
    for (int n : path) out.push_back(bird(n).id);
    return out;
}

int StarsIn(const ChainGraph& graph, const std::vector<int>& path) {
    int n = 0;
    for (int node : path) n += graph.bird(node).star ? 1 : 0;
    return n;
}

namespace {

struct Search {
    const ChainGraph& graph;
    const PathOrder& better;
    int budget;
    std::vector<int> path, best;
    std::vector<char> used;

    void Grow() {
        if (budget-- <= 0) return;
        if (path.size() >= 3 && (best.empty() || better(path, best))) best = path;
        for (int next : graph.neighbours(path.back())) {
            if (used[size_t(next)]) continue;
            used[size_t(next)] = 1;
            path.push_back(next);
            Grow();
            path.pop_back();
            used[size_t(next)] = 0;
            if (budget <= 0) return;
        }
    }
};

} // namespace

std::vector<int> BestPath(const ChainGraph& graph, const PathOrder& better, int budget) {
    Search s{graph, better, 0, {}, {}, std::vector<char>(size_t(graph.size()), 0)};
    int starts = 0;
    for (int n = 0; n < graph.size(); ++n) starts += graph.neighbours(n).empty() ? 0 : 1;
    // Every bird that can begin a chain gets its share, so one crowded colour cannot use up the search.
    const int share = starts ? budget / starts + 1 : 0;
    for (int start = 0; start < graph.size(); ++start) {
        if (graph.neighbours(start).empty()) continue;
        s.budget = share;
        s.used[size_t(start)] = 1;
        s.path = {start};
        s.Grow();
        s.used[size_t(start)] = 0;
    }
    return s.best;
}

} // namespace bot
