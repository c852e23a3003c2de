#pragma once
// Chains a player could draw on a board: same-coloured birds, each around the one before.
#include "board/BubbleManager.h"

#include <algorithm>
#include <random>
#include <vector>

// A chain of up to `want` birds from a bird picked by `rng` (falling birds only, not those still parked), the
// next bird each time picked by `rng` too: the pixels of its birds, or nothing when no chain of three is found.
inline std::vector<eng::Vec2> FindChain(BubbleManager* board, std::mt19937& rng, size_t want) {
    std::vector<Bubble*> birds;
    for (Bubble* b : board->m_bubbles)
        if (b->getBody() && b->getBody()->GetType() == b2_dynamicBody) birds.push_back(b);
    std::shuffle(birds.begin(), birds.end(), rng);
    for (size_t tries = 0; tries < birds.size() && tries < 12; ++tries) {
        std::vector<Bubble*> chain{birds[tries]};
        while (chain.size() < want) {
            std::vector<Bubble*> around;
            board->GetArounds(chain.back(), around);
            std::shuffle(around.begin(), around.end(), rng);
            Bubble* next = nullptr;
            for (Bubble* b : around)
                if (b->getBubbleColor() == chain[0]->getBubbleColor() &&
                    std::find(chain.begin(), chain.end(), b) == chain.end())
                    next = b;
            if (!next) break;
            chain.push_back(next);
        }
        if (chain.size() >= 3) {
            std::vector<eng::Vec2> points;
            for (Bubble* b : chain) points.push_back(b->getPosition());
            return points;
        }
    }
    return {};
}
