#include "bot/Policy.h"

#include <algorithm>
#include <cmath>

namespace bot {

namespace {

constexpr int kSearchBudget = 20000;

// Only beams hurt bosses 1, 2, 3 and 5, by the chain's length.
bool BeamBoss(const BoardSeen& board) { return board.IsBossLevel() && board.goal != GoalType::StarBoss; }

// The longest chain on the board; first the one with most star birds where stars are the goal (in boss 4
// they are what hurts it), and in the other boss levels the one whose beam hurts most.
class Greedy : public Policy {
public:
    Style Draw(Random&) override {
        Style s;
        // The longest chain is one of the whole board: the birds still falling are waited for (not when stars
        // must be burst against the clock).
        s.settleWait = 1.5;
        return s;
    }
    std::vector<int> Choose(const ChainGraph& graph, const BoardSeen& board, Random&) override {
        const bool stars = board.HasStarGoal(), beam = BeamBoss(board);
        auto better = [&](const std::vector<int>& a, const std::vector<int>& b) {
            if (stars) {
                const int sa = StarsIn(graph, a), sb = StarsIn(graph, b);
                if (sa != sb) return sa > sb;
            }
            if (beam) {
                const int da = BoardSeen::BossDamage(int(a.size())), db = BoardSeen::BossDamage(int(b.size()));
                if (da != db) return da > db;
            }
            return a.size() > b.size();
        };
        return BestPath(graph, better, kSearchBudget);
    }
};

// Any chain of three or more: a random bird that begins one, then random neighbours until it stops.
class RandomChain : public Policy {
public:
    Style Draw(Random&) override { return Style(); }
    std::vector<int> Choose(const ChainGraph& graph, const BoardSeen&, Random& random) override {
        std::vector<int> starts;
        for (int n = 0; n < graph.size(); ++n)
            if (!graph.neighbours(n).empty()) starts.push_back(n);
        for (size_t i = starts.size(); i > 1; --i) std::swap(starts[i - 1], starts[size_t(random.Below(int(i)))]);
        for (int start : starts) {
            std::vector<int> path{start};
            std::vector<char> used(size_t(graph.size()), 0);
            used[size_t(start)] = 1;
            for (;;) {
                if (path.size() >= 3 && random.Chance(0.35)) break;
                std::vector<int> next;
                for (int n : graph.neighbours(path.back()))
                    if (!used[size_t(n)]) next.push_back(n);
                if (next.empty()) break;
                const int pick = next[size_t(random.Below(int(next.size())))];
                used[size_t(pick)] = 1;
                path.push_back(pick);
            }
            if (path.size() >= 3) return path;
        }
        // Random walks can all stop at two birds on a board that still holds a chain somewhere.
        return BestPath(
            graph, [](const std::vector<int>&, const std::vector<int>&) { return false; }, kSearchBudget);
    }
};

// A normal deviate (Box-Muller) from the bot's own source.
double Normal(Random& random) {
    const double u = std::max(random.Uniform(), 1e-12), v = random.Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// A casual player: notices a group (bigger groups and, where stars are the goal, groups at a star catch the
// eye), follows it from bird to nearest bird, and stops after a few birds. Each run is another player, drawn
// from a population (the figures and why: docs/playtest/README.md):
// - reaction: the player's own typical pause between chains is log-normal, median 0.85 s, sigma 0.3 (most
//   players 0.5 to 1.4 s), kept within 0.45 to 1.8 s; each pause is 75 to 125 % of it;
// - finger speed: 600 to 1300 points a second (a drag across a third of the screen in 0.2 to 0.35 s);
// - chain-length taste: past the three birds a chain needs, the player goes on bird by bird with a fixed
//   chance, for 1 to 3.5 more birds on average (chains of 4 to 6.5 birds), at most twelve; bigger groups
//   catch the eye by their size to the power 1 to 2;
// - slips: 2 to 10 % of chains are let go one bird early;
// - reach: it starts at birds whose centres are 2.0 to 2.3 radii apart (birds that touch) and learns the
//   rest from the chain line, trying 0.1 to 0.4 radii beyond the longest step it has seen;
// - patience with a stuck board: 1 to 3 s of a calm board without a chain before a shake.
class Human : public Policy {
public:
    Style Draw(Random& random) override {
        Style s;
        const double reaction = std::min(1.8, std::max(0.45, 0.85 * std::exp(0.3 * Normal(random))));
        s.reactionMin = 0.75 * reaction;
        s.reactionMax = 1.25 * reaction;
        s.fingerSpeed = random.Uniform(600, 1300);
        const double extra = random.Uniform(1.0, 3.5);
        m_goOn = extra / (1 + extra);
        m_groupTaste = random.Uniform(1.0, 2.0);
        s.slipChance = random.Uniform(0.02, 0.10);
        s.reach = ReachSense::Learning(float(random.Uniform(2.0, 2.3)), float(random.Uniform(0.1, 0.4)));
        s.stuckWait = random.Uniform(1.0, 3.0);
        s.calmSpeed = 60;
        s.cardDelayMin = 0.8;
        s.cardDelayMax = 1.6;
        return s;
    }

    std::vector<int> Choose(const ChainGraph& graph, const BoardSeen& board, Random& random) override {
        const bool stars = board.HasStarGoal();
        std::vector<std::vector<int>> seen;
        std::vector<double> weight;
        double total = 0;
        for (int start = 0; start < graph.size(); ++start) {
            std::vector<int> path = Follow(graph, start);
            if (path.size() < 3) continue;
            double w = std::pow(double(path.size()), m_groupTaste);
            if (stars) w *= 1 + 4 * StarsIn(graph, path);
            seen.push_back(std::move(path));
            weight.push_back(w);
            total += w;
        }
        if (seen.empty()) return {};
        double pick = random.Uniform() * total;
        size_t k = 0;
        while (k + 1 < seen.size() && pick >= weight[k]) pick -= weight[k++];
        std::vector<int> path = seen[k];

        size_t length = 3;
        while (length < 12 && random.Chance(m_goOn)) ++length;
        if (stars) {
            // A star on the way is what the player is after: the chain goes on to it.
            for (size_t i = length; i < path.size(); ++i)
                if (graph.bird(path[i]).star) length = i + 1;
        }
        if (path.size() > length) path.resize(length);
        return path;
    }

private:
    double m_goOn = 0.5;       // the chance of one more bird past three
    double m_groupTaste = 1.5; // how much a bigger group catches the eye

    static std::vector<int> Follow(const ChainGraph& graph, int start) {
        std::vector<int> path{start};
        std::vector<char> used(size_t(graph.size()), 0);
        used[size_t(start)] = 1;
        while (path.size() < 12) {
            int best = -1;
            float bestDistance = 0;
            for (int n : graph.neighbours(path.back())) {
                if (used[size_t(n)]) continue;
                const float d = (graph.bird(n).position - graph.bird(path.back()).position).length();
                if (best < 0 || d < bestDistance) best = n, bestDistance = d;
            }
            if (best < 0) break;
            used[size_t(best)] = 1;
            path.push_back(best);
        }
        return path;
    }
};

} // namespace

const std::vector<std::string>& PolicyNames() {
    static const std::vector<std::string> names{"greedy", "random", "human"};
    return names;
}

std::unique_ptr<Policy> MakePolicy(const std::string& name) {
    if (name == "greedy") return std::make_unique<Greedy>();
    if (name == "random") return std::make_unique<RandomChain>();
    if (name == "human") return std::make_unique<Human>();
    return nullptr;
}

} // namespace bot
