/*
 * Builds one level's board, fills it with birds and advances it frame by frame. Create resets the
 * level's scalars, then initBoard puts up the walls and turns the level row into an overflow, a
 * colour count, a spawn mode and a goal. ShootBubble makes its birds through createBubble and
 * randomBubble, which both append to m_bubbles, the owning list. Birds and walls are made with
 * m_world, so clear() runs before the world is deleted.
 */
#include "board/BubbleManager.h"

#include "data/Stage.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "physics/Border.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <algorithm>

namespace {
// Spawned birds wait here, parked, before they drop one after another.
const eng::Vec2 kSpawnPoint(200.0f, 2000.0f);
// Bird i of a batch gets a delay of i × 0.02, so birds that share the spawn point do not all drop
// at once.
const float kDropGap = 0.02f;
} // namespace

BubbleManager::BubbleManager(eng::Layer* layer) : m_world(new PhysicWorld(layer)) {
    const unsigned seed = eng::randomSeed();
    m_random = eng::RandomSource(seed, kGameStream);
    m_cosmetic = eng::RandomSource(seed, kCosmeticStream);
}

BubbleManager::~BubbleManager() {
    clear();
    delete m_world;
    m_world = nullptr;
}

eng::Layer* BubbleManager::Layer() const { return m_world ? m_world->m_layer : nullptr; }

// A cross-cast: it succeeds only for a node whose class also derives from BoardOwner; a null node
// gives null too.
BubbleManager* BubbleManager::FromLayer(eng::Node* layer) {
    auto* owner = dynamic_cast<BoardOwner*>(layer);
    return owner ? owner->GetManager() : nullptr;
}

void BubbleManager::defaultValue() {
    // Assigning a fresh base object resets all its scalars at once. Birds, walls, debris and both
    // random sources are left alone, so the random sequences run on from level to level.
    static_cast<BoardCounters&>(*this) = BoardCounters();
    static_cast<BoardRules&>(*this) = BoardRules();
    m_arounds.clear();
    m_lastLinked = nullptr;
}

bool BubbleManager::Create(int level) {
    defaultValue();
    return initBoard(level);
}

bool BubbleManager::initBoard(int level) {
    if (!m_border) {
        m_border = new Border(m_world);
        m_border->Create();
    }
    Stage* stage = Stage::shareStage();
    const Level_Data* data = stage ? stage->GetLevel(level) : nullptr;
    if (!data) return true;

    // ShootBubble reads both overflows and the colour count, so they are set before the spawn mode
    // is. A row's 500 becomes m_tableOverflow 500 and m_overflow 300.
    m_overflow = data->overflow;
    m_tableOverflow = 0;
    if (m_overflow > kMostBirds) {
        TellCut("overflow", m_overflow, kMostBirds);
        m_tableOverflow = m_overflow;
        m_overflow = kMostBirds;
    }
    // The colour indexes a nine-entry table through a draw modulo m_colorCount.
    m_colorCount = std::clamp<int>(data->bubbles, 1, kBubbleColorCount);

    switch (SpawnModeOf(data->init_func)) {
    case SpawnMode::AfterBurst:
        CreateCollectStage(this, data->bubble_base, float(data->min_add), float(data->max_add));
        break;
    case SpawnMode::Timed: CreateTimerStage(this, data->bubble_base, data->interval, float(data->add_count)); break;
    case SpawnMode::None: break;
    }
    // A check_func outside 1 ... 9 leaves the board without a goal: the level neither wins nor loses.
    SetGoal(GoalTypeOf(data->check_func), *data);
    return true;
}

Bubble* BubbleManager::createBubble(int color) {
    if (color < 0 || color >= kBubbleColorCount) return nullptr;
    auto* bird = new Bubble(m_world);
    bird->Create(m_tagCounter, g_bubbleFrameNames[color], true);
    bird->setBubbleColor(static_cast<BUBBLE_COLOR>(color));
    m_bubbles.push_back(bird);
    // This list only refers to the bird; clear() disposes of it once, through m_bubbles.
    m_starBubbles.push_back(bird);
    return bird;
}

Bubble* BubbleManager::randomBubble() {
    int r = m_random.Next();
    auto* bird = new Bubble(m_world);
    int color = r % std::max(m_colorCount, 1);
    bird->Create(m_tagCounter, g_bubbleFrameNames[color], false);
    bird->setBubbleColor(static_cast<BUBBLE_COLOR>(color));
    m_bubbles.push_back(bird);
    return bird;
}

void BubbleManager::TellCut(const char* what, long long asked, long long given) {
    if (m_toldCut) return;
    m_toldCut = true;
    eng::log("BubbleManager: the level's %s of %lld is cut to %lld (the board holds at most %d birds; its spawns "
             "are cut with it, so that the level is lost only where its own numbers lose it)",
             what, asked, given, kMostBirds);
}

bool BubbleManager::ShootBubble(int n) {
    const long long have = static_cast<long long>(m_bubbles.size());
    // One past the overflow loses already. Under a cut overflow, a spawn the row's own overflow would hold
    // fills the board only up to the cut one.
    long long most = std::max(m_overflow, 0) + 1;
    // With 500 cut to 300 and 290 birds present, 50 more stay within 500, so 10 are let in and the
    // level goes on. 250 more would pass 500, so 11 are let in, one past the cut limit.
    if (m_tableOverflow > 0)
        most = have + n <= m_tableOverflow ? std::max(m_overflow - have, 0LL) : m_overflow + 1 - have;
    most = std::max(most, 0LL);
    if (n > most) {
        TellCut("spawn", n, most);
        n = static_cast<int>(most);
    }
    float delay = 0;
    for (int i = 0; i < n; ++i) {
        Bubble* bird = nullptr;
        // createBubble lengthens m_starBubbles as the loop runs: with 4 star birds listed and n =
        // 10, the first two become stars and the other eight plain birds.
        if (m_checkType == GoalType::StarBoss && m_starBubbles.size() < 6)
            bird = createBubble(m_random.Next() % std::max(m_colorCount, 1));
        if (!bird) bird = randomBubble();
        bird->setPosition(kSpawnPoint, 1);
        bird->dropBubble(delay);
        delay += kDropGap;
    }
    return true;
}

void BubbleManager::update(float dt) {
    if (m_world) m_world->Step(dt);
    BubbleExplode(dt);
    if (IsBoss(m_checkType)) UpdateBoss(dt);
    // Physics and explosions run on after the level ends, but pinning and the goal stop, so the
    // first verdict is not overwritten here.
    if (m_result != LevelResult::Playing) return;

    // Falling birds push pinned ones during the step; put them back.
    for (Bubble* bird : m_starBubbles) {
        if (!bird || bird->m_pinPos == eng::Vec2()) continue;
        if (b2Body* body = bird->getBody()) {
            // Box2D ignores velocities on static bodies; on others, leftover speed would carry the
            // bird off its pin in the next step.
            if (body->GetType() != b2_staticBody) {
                body->SetLinearVelocity(b2Vec2(0, 0));
                body->SetAngularVelocity(0);
            }
        }
        bird->setPosition(bird->m_pinPos, 0);
    }

    if (m_checkFunc) m_result = m_checkFunc(this, dt);
    // A finger still down when the level ends lets go of nothing.
    if (m_result != LevelResult::Playing) CancelLink();
}

Bubble* BubbleManager::GetRandomBubble() {
    if (m_bubbles.empty()) return nullptr;
    // Casting before the modulo keeps k below the size even for a negative draw.
    size_t k = static_cast<size_t>(m_cosmetic.Next()) % m_bubbles.size();
    size_t i = 0;
    for (Bubble* bird : m_bubbles) {
        if (i++ >= k && bird) return bird;
    }
    return nullptr;
}

void BubbleManager::clear() {
    for (Bubble* bird : m_bubbles) Bubble::Dispose(bird);
    m_bubbles.clear();
    m_starBubbles.clear();
    // The chain only ever points at birds of m_bubbles; a chain that outlived them would dangle.
    m_linkList.clear();
    m_arounds.clear();
    m_lastLinked = nullptr;
    if (m_border) {
        m_border->Destroy();
        delete m_border;
        // The null makes the next initBoard build new walls.
        m_border = nullptr;
    }
    CleanObjects();
}

void BubbleManager::Destroy() {
    clear();
    delete m_world;
    // The destructor still runs after this; its delete of a null pointer then does nothing.
    m_world = nullptr;
}
