// One board frame against one bare physics step. BM_BoardStep runs BubbleManager::update(1/60) over a
// container of 110 settled birds (contact dispatch, debris walk, re-pinning and the goal function included);
// BM_RawWorldStep steps a copy of the same bodies and edges in a Box2D world with no listener. The "awake"
// counter tells how many birds the step really moves (a pile of massive, non-rotating birds keeps jostling).
// Run with repetitions; the medians are the figures to compare.
#include "board/BubbleManager.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/PhysicWorld.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

namespace {

class SettledBoard {
public:
    explicit SettledBoard(int count) {
        eng::View::getInstance()->setFrameSize(640, 1136);
        eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        eng::Director::getInstance()->setView(eng::View::getInstance());
        eng::Texture2D* texture = eng::Texture2D::createWithImage(eng::Image(96, 96));
        for (const char* name : g_bubbleFrameNames)
            eng::SpriteFrameCache::getInstance()->addSpriteFrame(
                eng::SpriteFrame::create(texture, eng::Rect(0, 0, 96, 96)), name);

        m_layer = eng::Layer::create();
        m_layer->retain();
        m_board = std::make_unique<BubbleManager>(m_layer);
        m_board->Create(0); // walls only
        // A goal that never ends, so that the goal function runs every frame.
        m_board->m_checkType = GoalType::Birds;
        m_board->m_checkFunc = BubbleManager::UpdateBubbleCollector;
        m_board->m_collect = 1 << 30;
        m_board->m_overflow = 1 << 30;
        m_board->m_colorCount = 5;
        m_board->m_random = eng::RandomSource(7, BubbleManager::kGameStream);
        for (int i = 0; i < count; ++i) {
            Bubble* b = m_board->randomBubble();
            b->getBody()->SetTransform(b2Vec2((60 + (i % 8) * 70.0f) / 32, (300 + (i / 8) * 100.0f) / 32), 0);
        }
        b2World* world = m_board->m_world->m_world;
        for (int i = 0; i < 900; ++i) world->Step(1.0f / 60, 8, 1);

        // The same bodies and edges in a bare world.
        m_raw = std::make_unique<b2World>(world->GetGravity());
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            b2BodyDef def;
            def.type = body->GetType();
            def.position = body->GetPosition();
            def.angle = body->GetAngle();
            def.linearVelocity = body->GetLinearVelocity();
            def.angularVelocity = body->GetAngularVelocity();
            def.awake = body->IsAwake();
            def.gravityScale = body->GetGravityScale();
            b2Body* copy = m_raw->CreateBody(&def);
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                copy->CreateFixture(&fd);
            }
            if (def.type == b2_dynamicBody) {
                b2MassData mass;
                body->GetMassData(&mass);
                copy->SetMassData(&mass);
            }
        }
    }
    ~SettledBoard() {
        m_raw.reset();
        m_board.reset();
        m_layer->release();
        eng::Director::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::AutoreleasePool::drain();
    }
    BubbleManager& board() { return *m_board; }
    b2World& raw() { return *m_raw; }
    int awake() const {
        int n = 0;
        for (b2Body* b = m_board->m_world->m_world->GetBodyList(); b; b = b->GetNext())
            n += b->GetType() == b2_dynamicBody && b->IsAwake();
        return n;
    }

private:
    eng::Layer* m_layer = nullptr;
    std::unique_ptr<BubbleManager> m_board;
    std::unique_ptr<b2World> m_raw;
};

void BM_BoardStep(benchmark::State& state) {
    SettledBoard pile(int(state.range(0)));
    for (auto _ : state) pile.board().update(1.0f / 60);
    state.counters["awake"] = pile.awake();
}

void BM_RawWorldStep(benchmark::State& state) {
    SettledBoard pile(int(state.range(0)));
    for (auto _ : state) pile.raw().Step(1.0f / 60, 8, 1);
}

BENCHMARK(BM_BoardStep)->Arg(110);
BENCHMARK(BM_RawWorldStep)->Arg(110);

} // namespace
