#include "bot/Chains.h"

namespace bot {

ChainGraph::ChainGraph(const BoardSeen& board, const std::vector<int>& usable) {
    for (int i : usable) m_birds.push_back(&board.birds[size_t(i)]);
    m_links.resize(m_birds.size());
    const float reach = kReach * board.birdRadius;
    for (size_t a = 0; a < m_birds.size(); ++a)
        for (size_t b = a + 1; b < m_birds.size(); ++b) {
            if (m_birds[a]->colour != m_birds[b]->colour) continue;
            if ((m_birds[a]->position - m_birds[b]->position).length() > reach) continue;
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
