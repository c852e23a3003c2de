#include "bot/Chains.h"

#include <algorithm>
#include <cmath>

namespace bot {

namespace {
// In bird radii. The game finds a bird's neighbours in a box 4/3 radii out from its centre, against the
// neighbours' bounding boxes, and keeps those whose centres lie within 10/3 radii; the full reach stays a
// little inside that, for birds that move while the finger travels.
constexpr float kOverlapping = 1.1f;
constexpr float kFullAxis = 2.25f, kFullCentre = 3.2f;
// No player tries a step longer than this, however bold (beyond what the game ever links).
constexpr float kFarthestTried = 3.4f;
// A refused step keeps the reach this far inside it.
constexpr float kRefusedMargin = 0.05f;
} // namespace

ReachSense ReachSense::Full() { return ReachSense(); }

ReachSense ReachSense::Learning(float start, float boldness) {
    ReachSense s;
    s.m_learning = true;
    s.m_boldness = boldness;
    s.m_start = start;
    for (float& k : s.m_known) k = start;
    return s;
}

ReachSense ReachSense::Bolder() const {
    ReachSense s = *this;
    s.m_boldness *= 2;
    return s;
}

ReachSense ReachSense::Farthest() const {
    ReachSense s = *this;
    s.m_boldness = kFarthestTried;
    return s;
}

void ReachSense::Forget() {
    for (float& k : m_known) k = m_start;
}

int ReachSense::Direction(const eng::Vec2& step) {
    const float across = std::max(std::fabs(step.x), std::fabs(step.y));
    const float slant = std::min(std::fabs(step.x), std::fabs(step.y));
    if (across <= 0) return 0;
    const float degrees = std::atan2(slant, across) * 57.29578f; // 0 ... 45
    return std::min(kDirections - 1, int(degrees / 15.0f));
}

float ReachSense::Along(const eng::Vec2& step) const {
    const int d = Direction(step);
    float reach = std::min(kFarthestTried, m_known[d] + m_boldness);
    if (m_refused[d] > 0) reach = std::min(reach, m_refused[d] - kRefusedMargin);
    return std::max(reach, m_known[d]);
}

bool ReachSense::Near(const BirdSeen& a, const BirdSeen& b, float radius) const {
    const eng::Vec2 d = a.position - b.position;
    // A bird pushed over another's centre (into a pinned star, say) is not its neighbour for the game.
    if (d.length() <= kOverlapping * radius) return false;
    if (!m_learning)
        return std::fabs(d.x) <= kFullAxis * radius && std::fabs(d.y) <= kFullAxis * radius &&
            d.length() <= kFullCentre * radius;
    return d.length() <= Along(d) * radius;
}

void ReachSense::Saw(const eng::Vec2& step, float radius, bool linked) {
    if (!m_learning || radius <= 0) return;
    const int d = Direction(step);
    const float length = step.length() / radius;
    if (linked) {
        m_known[d] = std::max(m_known[d], length);
        // A refusal shorter than a step seen linked was the pile moving, not the reach.
        if (m_refused[d] > 0 && m_refused[d] <= length) m_refused[d] = 0;
    } else if (length > m_known[d] && (m_refused[d] <= 0 || length < m_refused[d])) {
        m_refused[d] = length;
    }
}

ChainGraph::ChainGraph(const BoardSeen& board, const std::vector<int>& usable, const ReachSense& reach) {
    for (int i : usable) m_birds.push_back(&board.birds[size_t(i)]);
    m_links.resize(m_birds.size());
    for (size_t a = 0; a < m_birds.size(); ++a)
        for (size_t b = a + 1; b < m_birds.size(); ++b) {
            if (m_birds[a]->colour != m_birds[b]->colour) continue;
            if (!reach.Near(*m_birds[a], *m_birds[b], board.birdRadius)) continue;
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
