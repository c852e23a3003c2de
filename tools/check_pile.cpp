// check_pile: drops each level's birds into the game's own container and reports how high the pile settles,
// so layouts and limits are judged on the moving pile rather than on paper. It runs the real board (walls,
// birds, drops, pinned star birds) on a 640 x 1136 headless director, without a goal: nothing is won, lost or
// spawned while it watches.
//
// Usage: check_pile [RESOURCES]   (default resources; prints one line per level; exit status 1 on a problem)
//
// A level passes when its first drop buries every star and a full board (its limit, worst of three drops)
// keeps every bird on screen with a margin: the pile's top edge at most 1100 px.
#include "board/BoardHost.h"
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "physics/PhysicWorld.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const float kBirdTopMargin = 48; // px from a bird's centre to the top of its picture
const float kScreenLimit = 1100; // px
const int kSettleSteps = 60 * 8; // eight seconds at 60 steps a second

// The game layer the board draws on; it has no HUD and takes no touches. Its birds drop as the game's do,
// with the board's own random source.
class PileLayer : public eng::Layer, public BoardOwner, public BoardHost {
public:
    BubbleManager* GetManager() const override { return board; }
    void GenParts(float, float, const char*, int) override {}
    eng::RandomSource* GameRandom() override { return board ? &board->m_random : nullptr; }
    BubbleManager* board = nullptr;
};

struct Pile {
    float top = 0;         // px, the highest bird's top edge
    float highestStar = 0; // px, the highest star bird's centre (0 without stars)
    int stars = 0;
};

// Settles level `level` with `extra` birds more than its first drop.
Pile Settle(int level, int extra, unsigned seed) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    auto* layer = eng::createNode<PileLayer>();
    scene->addChild(layer);
    director->replaceScene(scene);
    director->mainLoop(0);

    eng::setFixedRandomSeed(true, seed);
    BubbleManager board(layer);
    layer->board = &board;
    board.Create(level);
    board.m_checkFunc = nullptr; // watch only: no win, loss or spawn
    if (extra > 0) board.ShootBubble(extra);
    const float dt = 1.0f / 60;
    for (int i = 0; i < kSettleSteps; ++i) {
        director->getScheduler()->update(dt); // the drop timers are actions
        board.update(dt);
    }
    Pile pile;
    for (Bubble* bird : board.m_bubbles) pile.top = std::max(pile.top, bird->getPosition().y + kBirdTopMargin);
    for (Bubble* star : board.m_starBubbles) pile.highestStar = std::max(pile.highestStar, star->m_pinPos.y);
    pile.stars = static_cast<int>(board.m_starBubbles.size());
    board.clear();
    layer->board = nullptr;
    return pile;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    eng::installSdlCodecs();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(argc > 1 ? argv[1] : "resources");
    files->addSearchPath("Data");
    eng::View* view = eng::View::getInstance();
    view->setFrameSize(640, 1136);
    view->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
    eng::Director::getInstance()->setView(view);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plumtarn.plist");
    if (!Stage::Create() || !Stage::shareStage()) {
        std::fprintf(stderr, "check_pile: cannot read the level table under %s\n", argc > 1 ? argv[1] : "resources");
        return 2;
    }

    int bad = 0;
    for (const auto& entry : Stage::shareStage()->levels) {
        const Level_Data& d = *entry.second;
        const Pile first = Settle(d.id, 0, 7 + d.id);
        float full = 0;
        for (unsigned seed = 0; seed < 3; ++seed) {
            const int extra = d.overflow - first.stars - d.bubble_base;
            full = std::max(full, Settle(d.id, extra, 11 + d.id + 100 * seed).top);
        }
        const bool ok = full <= kScreenLimit && (first.stars == 0 || first.top >= first.highestStar + kBirdTopMargin);
        if (!ok) ++bad;
        std::printf("level %2d: %2d birds + %2d stars -> %4.0f px; at the limit (%d) -> %4.0f px%s\n", d.id,
                    d.bubble_base, first.stars, first.top, d.overflow, full, ok ? "" : "  <-- check");
    }
    Stage::Destroy();
    eng::Director::destroyInstance();
    return bad ? 1 : 0;
}
