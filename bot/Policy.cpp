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
    Style GetStyle() const override {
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
    Style GetStyle() const override { return Style(); }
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

// A casual player: notices a group (bigger groups and, where stars are the goal, groups at a star catch the
// eye), follows it from bird to nearest bird, and usually stops after three to six.
class Human : public Policy {
public:
    Style GetStyle() const override {
        Style s;
        s.reactionMin = 0.6;
        s.reactionMax = 1.2;
        s.fingerSpeed = 900;
        s.slipChance = 0.06;
        s.calmSpeed = 60;
        s.stuckWait = 2.0;
        s.cardDelayMin = 0.8;
        s.cardDelayMax = 1.6;
        s.reach = Reach::Touching;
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
            double w = std::pow(double(path.size()), 1.5);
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

        // Mostly three to six birds, now and then more.
        static const int kLengths[] = {3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 10};
        size_t length = size_t(kLengths[random.Below(int(sizeof kLengths / sizeof kLengths[0]))]);
        if (stars) {
            // A star on the way is what the player is after: the chain goes on to it.
            for (size_t i = length; i < path.size(); ++i)
                if (graph.bird(path[i]).star) length = i + 1;
        }
        if (path.size() > length) path.resize(length);
        return path;
    }

private:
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
