/*
 * Copies a board's live state into plain values, so a snapshot holds no pointers to birds or
 * bodies. SeeBoard gathers goal, result, chain and boss, and SeeBirds reads each bird's physics
 * body; the chain refers to birds by tag, which Find looks up.
 */
#include "board/BoardView.h"

#include "board/BubbleManager.h"
#include "engine/Layer.h"
#include "physics/PhysicWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

// The pointer goes into `birds`, so it lasts only while that vector is unchanged; null for an
// unknown id or a snapshot taken without birds.
const BirdSeen* BoardSeen::Find(int id) const {
    for (const BirdSeen& b : birds)
        if (b.id == id) return &b;
    return nullptr;
}

int BoardSeen::BossDamage(int n) { return BubbleManager::BeamDamage(n); }

namespace {

void SeeBirds(const BubbleManager& board, BoardSeen& seen) {
    seen.birds.reserve(board.m_bubbles.size());
    for (const Bubble* bird : board.m_bubbles) {
        const b2Body* body = bird ? bird->getBody() : nullptr;
        // Null birds and those without a body are skipped, so `birds` can be shorter than
        // m_bubbles.
        if (!body) continue;
        BirdSeen b;
        b.id = bird->m_tag;
        b.position = bird->getPosition();
        const b2Vec2 v = body->GetLinearVelocity();
        b.velocity = eng::Vec2(v.x * kPixelsPerMetre, v.y * kPixelsPerMetre);
        b.colour = bird->getBubbleColor();
        b.star = std::find(board.m_starBubbles.begin(), board.m_starBubbles.end(), bird) != board.m_starBubbles.end();
        // Box2D never moves a static body by gravity, so a parked bird stays put.
        b.waiting = body->GetType() == b2_staticBody;
        seen.birds.push_back(b);
    }
}

} // namespace

BoardSeen SeeBoard(const BubbleManager& board, bool birds) {
    BoardSeen seen;
    seen.birdRadius = Bubble::kRadius * kPixelsPerMetre;
    seen.goal = board.m_checkType;
    seen.result = board.m_result;
    seen.starsLeft = static_cast<int>(board.m_starBubbles.size());
    seen.bossHp = board.m_bossHp;
    if (birds) SeeBirds(board, seen);
    for (const Bubble* bird : board.m_linkList)
        if (bird) seen.chain.push_back(bird->m_tag);
    // Without a world, layer or boss node, `boss` stays false, though bossHp is copied regardless.
    const eng::Layer* layer = board.m_world ? board.m_world->m_layer : nullptr;
    if (const eng::Node* boss = layer ? layer->getChildByTag(BubbleManager::kBossTag) : nullptr) {
        seen.boss = true;
        seen.bossPosition = boss->getPosition();
    }
    return seen;
}
