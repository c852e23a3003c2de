// One physics step of a full container: 110 birds piled in the walls of a 640 x 1136 window, as the board steps
// it every frame. Run with repetitions; the median is the figure to compare.
#include "board/Bubble.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/Border.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Pile {
public:
    explicit Pile(int count) {
        eng::View::getInstance()->setFrameSize(640, 1136);
        eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
        eng::Director::getInstance()->setView(eng::View::getInstance());
        eng::Texture2D* texture = eng::Texture2D::createWithImage(eng::Image(96, 96));
        for (const char* name : g_bubbleFrameNames)
            eng::SpriteFrameCache::getInstance()->addSpriteFrame(
                eng::SpriteFrame::create(texture, eng::Rect(0, 0, 96, 96)), name);

        m_layer = eng::Layer::create();
        m_layer->retain();
        m_world = std::make_unique<PhysicWorld>(m_layer);
        m_border = std::make_unique<Border>(m_world.get());
        m_border->Create();
        int tag = 1000;
        for (int i = 0; i < count; ++i) {
            auto* b = new Bubble(m_world.get());
            b->Create(tag, g_bubbleFrameNames[i % 5], false);
            b->setPosition(eng::Vec2(60 + (i % 8) * 70.0f, 300 + (i / 8) * 100.0f), 1);
            Bubble::callbackDropBubble(b->m_sprite);
            m_birds.emplace_back(b);
        }
        // Let the pile form and settle.
        for (int i = 0; i < 600; ++i) m_world->Step(1.0f / 60);
    }
    ~Pile() {
        for (auto& b : m_birds) b->Destroy();
        m_birds.clear();
        m_border->Destroy();
        m_border.reset();
        m_world.reset();
        m_layer->release();
        eng::Director::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::AutoreleasePool::drain();
    }
    PhysicWorld& world() { return *m_world; }
    int Awake() const {
        int n = 0;
        for (const auto& b : m_birds) n += b->getBody()->IsAwake() ? 1 : 0;
        return n;
    }

private:
    eng::Layer* m_layer = nullptr;
    std::unique_ptr<PhysicWorld> m_world;
    std::unique_ptr<Border> m_border;
    std::vector<std::unique_ptr<Bubble>> m_birds;
};

// Sleeping is allowed as in the game, but with a single position iteration a pile this size keeps jiggling
// below sight and never falls asleep, so this is the cost of every frame. 200 is the most birds a level allows.
void BM_PileStep(benchmark::State& state) {
    Pile pile(static_cast<int>(state.range(0)));
    for (auto _ : state) pile.world().Step(1.0f / 60);
    state.counters["awake"] = pile.Awake();
}

BENCHMARK(BM_PileStep)->Arg(110)->Arg(200)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
