#pragma once
// How each bot plays: which chain it draws on the board it sees, and its pace (how long it takes to react,
// how fast its finger moves, how often it slips, how long it waits before it shakes a stuck board). The
// human bot is a population of casual players: each run draws one player from it (see Policy.cpp).
#include "bot/Chains.h"
#include "bot/Random.h"

#include <memory>
#include <string>
#include <vector>

namespace bot {

struct Style {
    double reactionMin = 0.25, reactionMax = 0.25; // seconds from one chain's release to the next touch
    double fingerSpeed = 0;                        // points per second; 0: on the next bird each frame
    double slipChance = 0;                         // the finger lifts one bird early
    double calmSpeed = 150;                        // points per second: slower birds can be touched
    double stuckWait = 0.5;                        // seconds of a calm board with no chain before a shake
    double settleWait = 0;                         // seconds the player may wait for falling birds to land
    ReachSense reach = ReachSense::Full();         // how far apart birds of a chain may be
    double cardDelayMin = 0.3, cardDelayMax = 0.3; // seconds before a card's button is pressed
};

class Policy {
public:
    virtual ~Policy() = default;
    // The player of one run: its style, and its taste for chains kept by the policy. Drawn from the bot's
    // seeded source, so a seed is always the same player.
    virtual Style Draw(Random& random) = 0;
    // The chain to draw, as nodes of the graph in drawing order; empty when there is none.
    virtual std::vector<int> Choose(const ChainGraph& graph, const BoardSeen& board, Random& random) = 0;
};

// "greedy", "random" or "human"; null for any other name.
std::unique_ptr<Policy> MakePolicy(const std::string& name);
const std::vector<std::string>& PolicyNames();

} // namespace bot
