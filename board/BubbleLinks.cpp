// Linking birds by touch, the burst of a released chain, and the debris burst birds leave behind.
#include "app/Sound.h"
#include "board/BubbleManager.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "physics/Parts.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <algorithm>
#include <cstdio>

namespace {
const eng::Color3B kChainedTint(BubbleManager::kChainedShade, BubbleManager::kChainedShade,
                                BubbleManager::kChainedShade);
const eng::Color3B kNormalTint(255, 255, 255);
// Half the side of the box that picks the body under a finger, in metres.
const float kPickHalf = 0.001f;
// Birds around another: found in a 4 m box, kept within 5 m of its centre.
const float kAroundHalf = 2.0f;
const float kAroundReach = 5.0f;
const int kStarBirdDamage = 10;

Bubble* BirdOf(b2Body* body) {
    if (!body) return nullptr;
    GameObj* obj = PhysicWorld::GetGameObj(body->GetFixtureList());
    if (!obj || obj->m_type != OBJ_BALL) return nullptr;
    return dynamic_cast<Bubble*>(obj);
}

template <class C>
bool Holds(const C& items, const Bubble* bird) {
    return std::find(items.begin(), items.end(), bird) != items.end();
}
} // namespace

int BubbleManager::ChainScore(int n) { return n * (n / 3) * 10; }

Bubble* BubbleManager::Pick(const b2Vec2& point, b2Body** body) {
    *body = nullptr;
    QueryCallback callback(point);
    b2AABB box;
    box.lowerBound = point - b2Vec2(kPickHalf, kPickHalf);
    box.upperBound = point + b2Vec2(kPickHalf, kPickHalf);
    m_world->m_world->QueryAABB(&callback, box);
    if (!callback.m_fixtureFound) return nullptr;
    *body = callback.m_fixtureFound->GetBody();
    (*body)->SetAwake(true);
    return BirdOf(*body);
}

void BubbleManager::Tint(Bubble* bird, bool chained) {
    eng::Layer* layer = Layer();
    if (!bird || !layer) return;
    if (eng::Node* sprite = layer->getChildByTag(bird->m_tag)) sprite->setColor(chained ? kChainedTint : kNormalTint);
}

b2Body* BubbleManager::GetBall(const b2Vec2& point) {
    if (!m_world || !m_world->m_world) return nullptr;
    b2Body* body = nullptr;
    Pick(point, &body);
    return body;
}

// Once the level is decided no chain is drawn or burst: the score the level ended with is the one it keeps.
bool BubbleManager::MouseDown(const b2Vec2& point) {
    if (!m_world || !m_world->m_world || m_result != LevelResult::Playing) return false;
    b2Body* body = nullptr;
    Bubble* bird = Pick(point, &body);
    if (!body) return false;
    if (!bird) return true;
    m_linkColor = bird->getBubbleColor();
    m_linkList.clear();
    m_linkList.push_back(bird);
    m_lastLinked = bird;
    m_arounds.clear();
    GetArounds(bird, m_arounds);
    Tint(bird, true);
    return true;
}

bool BubbleManager::MouseMove(const b2Vec2& point) {
    if (!m_world || !m_world->m_world || m_result != LevelResult::Playing) return false;
    b2Body* body = nullptr;
    Bubble* bird = Pick(point, &body);
    if (!body) return false;
    if (!bird) return true;
    if (bird->getBubbleColor() != m_linkColor) return true;
    // Only a bird around the current tail can be reached.
    if (m_arounds.empty() || !Holds(m_arounds, bird)) return true;

    if (Holds(m_linkList, bird)) {
        if (!m_linkList.empty() && m_lastLinked == m_linkList.front()) {
            m_arounds.clear();
            GetArounds(bird, m_arounds);
            m_lastLinked = bird;
            return true;
        }
        if (!m_lastLinked || m_lastLinked->getBubbleColor() != m_linkColor || m_lastLinked->m_links.size() != 1)
            return true;
        // The step back: the tail leaves the chain and the bird moved onto becomes the tail.
        m_lastLinked->RemoveLink(bird->m_tag);
        bird->RemoveLink(m_lastLinked->m_tag);
        m_linkList.remove(m_lastLinked);
        Tint(m_lastLinked, false);
        m_arounds.clear();
        GetArounds(bird, m_arounds);
        m_lastLinked = bird;
        return true;
    }

    m_linkList.push_back(bird);
    if (m_lastLinked) {
        m_lastLinked->AddLink(bird->m_tag);
        bird->AddLink(m_lastLinked->m_tag);
    }
    Tint(bird, true);
    m_arounds.clear();
    GetArounds(bird, m_arounds);
    m_lastLinked = bird;
    return true;
}

bool BubbleManager::MouseUp(const b2Vec2& /*point*/) {
    if (m_result == LevelResult::Playing && m_linkList.size() >= static_cast<size_t>(kShortestBurst)) Burst();
    CancelLink();
    return false;
}

void BubbleManager::CancelLink() {
    for (Bubble* bird : m_linkList) {
        if (!bird) continue;
        bird->ClearLink();
        Tint(bird, false);
    }
    m_arounds.clear();
    m_linkList.clear();
    m_lastLinked = nullptr;
}

void BubbleManager::GetArounds(Bubble* bird, std::vector<Bubble*>& out) {
    if (!bird || !m_world || !m_world->m_world) return;
    b2Body* body = bird->getBody();
    if (!body) return;
    const b2Vec2 c = body->GetPosition();
    AroundQueryCallback callback(c);
    b2AABB box;
    box.lowerBound = c - b2Vec2(kAroundHalf, kAroundHalf);
    box.upperBound = c + b2Vec2(kAroundHalf, kAroundHalf);
    m_world->m_world->QueryAABB(&callback, box);
    for (b2Fixture* fixture : callback.m_fixtures) {
        GameObj* obj = PhysicWorld::GetGameObj(fixture);
        if (!obj) continue;
        const b2Vec2 p = fixture->GetBody()->GetPosition();
        if (p.x == c.x && p.y == c.y) continue;
        if ((p - c).Length() > kAroundReach) continue;
        // Debris on a dynamic body can lie around a bird too; it can never be linked, so it is not kept.
        if (obj->m_type != OBJ_BALL) continue;
        if (auto* other = dynamic_cast<Bubble*>(obj)) out.push_back(other);
    }
}

std::vector<Bubble*> BubbleManager::FindChain(int most, float belowY) {
    std::vector<Bubble*> birds;
    for (Bubble* bird : m_bubbles) {
        const b2Body* body = bird ? bird->getBody() : nullptr;
        if (body && body->GetType() == b2_dynamicBody && bird->getPosition().y < belowY) birds.push_back(bird);
    }
    // Who can follow whom: the birds of its colour around each bird.
    std::vector<std::vector<size_t>> next(birds.size());
    std::vector<Bubble*> around;
    for (size_t i = 0; i < birds.size(); ++i) {
        around.clear();
        GetArounds(birds[i], around);
        for (Bubble* other : around) {
            if (other->getBubbleColor() != birds[i]->getBubbleColor()) continue;
            const auto at = std::find(birds.begin(), birds.end(), other);
            if (at != birds.end()) next[i].push_back(static_cast<size_t>(at - birds.begin()));
        }
    }
    // Depth first from each bird in turn, over paths that visit no bird twice, for a bounded number of steps.
    std::vector<size_t> path, best;
    std::vector<bool> used(birds.size(), false);
    int steps = kChainSearchSteps;
    const size_t longest = static_cast<size_t>(std::max(most, 0));
    auto walk = [&](auto&& self, size_t i) -> void {
        if (--steps < 0 || best.size() >= longest) return;
        path.push_back(i);
        used[i] = true;
        if (path.size() > best.size()) best = path;
        if (path.size() < longest)
            for (size_t j : next[i])
                if (!used[j]) self(self, j);
        used[i] = false;
        path.pop_back();
    };
    for (size_t i = 0; i < birds.size() && steps > 0 && best.size() < longest; ++i) walk(walk, i);

    std::vector<Bubble*> chain;
    if (best.size() < static_cast<size_t>(kShortestBurst)) return chain;
    for (size_t i : best) chain.push_back(birds[i]);
    return chain;
}

void BubbleManager::Burst() {
    const int n = static_cast<int>(m_linkList.size());
    m_score += ChainScore(n);
    char call[16];
    // Which call plays is for the ear only: a cosmetic draw.
    std::snprintf(call, sizeof call, "bird%02d.mp3", m_cosmetic.Next() % 3 + 1);
    PlayEffect(call);

    eng::Vec2 last;
    for (Bubble* bird : m_linkList) {
        if (!bird) continue;
        last = bird->getPosition();
        bird->ClearLink();
        m_bubbles.remove(bird);
        const size_t stars = m_starBubbles.size();
        m_starBubbles.remove(bird);
        if (m_checkType == GoalType::StarBoss && m_starBubbles.size() + 1 == stars) m_bossHp -= kStarBirdDamage;
        bird->Explode();
        ++m_collected;
        Bubble::Dispose(bird);
    }
    // The chain is emptied by the caller; nothing may look at the deleted birds before that.
    m_linkList.clear();
    m_lastLinked = nullptr;
    m_arounds.clear();
    m_lastLinkCount = n;

    if (IsBoss(m_checkType)) {
        if (eng::Node* boss = Boss()) FlashBeam(last, boss->getPosition(), kBeamTag, 0);
    }
}

void BubbleManager::GenParts(float x, float y, const char* frame, int kind) {
    if (!m_world) return;
    auto* parts = new Parts(m_world);
    parts->Create(x, y, frame, kind);
    if (parts->m_sprite) parts->m_sprite->runAction(eng::ScaleTo::create(0.3f, 1.5f));
    parts->m_dead = true;
    m_objects.insert(parts);
}

void BubbleManager::BubbleExplode(float dt) {
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        GameObj* obj = *it;
        if (!obj->m_dead) {
            ++it;
            continue;
        }
        if (obj->m_deadTime >= kDebrisLifetime) {
            obj->Destroy();
            delete obj;
            it = m_objects.erase(it);
            continue;
        }
        if (obj->m_deadTime == 0) obj->Deading();
        obj->m_deadTime += dt;
        ++it;
    }
}

void BubbleManager::CleanObjects() {
    for (GameObj* obj : m_objects) {
        obj->Destroy();
        delete obj;
    }
    m_objects.clear();
}
