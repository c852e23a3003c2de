// Level goals (the goal table: one row of setter and goal function per goal type), the spawner that feeds the
// container, and the star layouts of star levels.
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "engine/Director.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace {
// A count handed over as a float, truncated; huge values stay huge (the spawner cuts them) instead of being
// converted out of int's range.
int CountOf(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}
} // namespace

bool BubbleManager::CreateTimerStage(BubbleManager* manager, int base, float interval, float addCount) {
    if (!manager) return false;
    manager->m_interval = interval;
    manager->m_initFunc = SpawnMode::Timed;
    manager->m_addCount = CountOf(addCount);
    return manager->ShootBubble(base);
}

bool BubbleManager::CreateCollectStage(BubbleManager* manager, int base, float minAdd, float maxAdd) {
    if (!manager) return false;
    manager->m_initFunc = SpawnMode::AfterBurst;
    manager->m_minAdd = CountOf(minAdd);
    manager->m_maxAdd = CountOf(maxAdd);
    return manager->ShootBubble(base);
}

bool BubbleManager::CheckBubbleCollector(BubbleManager* manager, int collect, int) {
    if (!manager) return false;
    manager->m_collect = collect;
    return true;
}

bool BubbleManager::CheckStarCollector(BubbleManager* manager, int starLevel, int) {
    if (!manager) return false;
    manager->CreateStarLevel(starLevel);
    return true;
}

bool BubbleManager::CheckTimeBubbleCollector(BubbleManager* manager, int deadSec, int collect) {
    if (!manager) return false;
    manager->m_deadSec = static_cast<float>(deadSec);
    manager->m_collect = collect;
    return true;
}

bool BubbleManager::CheckTimeStarCollector(BubbleManager* manager, int starLevel, int deadSec) {
    if (!manager) return false;
    manager->m_deadSec = static_cast<float>(deadSec);
    manager->CreateStarLevel(starLevel);
    return true;
}

bool BubbleManager::CheckBossCollector(BubbleManager* manager, int hp, int) {
    if (!manager) return false;
    manager->m_bossHp = hp;
    return true;
}

bool BubbleManager::CheckBoss4Collector(BubbleManager* manager, int hp, int starLevel) {
    if (!CheckBossCollector(manager, hp, starLevel)) return false;
    manager->CreateStarLevel(starLevel);
    return true;
}

// Every goal function is this order with its own win test: win, then the clock of timed levels, then
// overflow, then the spawner. Winning first means a burst that reaches the target as time runs out still wins.
LevelResult BubbleManager::CheckCommon(BubbleManager* manager, float dt, bool won, bool timed) {
    if (won) return LevelResult::Won;
    if (timed) {
        manager->m_timer += dt;
        if (manager->m_timer >= manager->m_deadSec) return LevelResult::Lost;
    }
    if (static_cast<long>(manager->m_bubbles.size()) > manager->m_overflow) return LevelResult::Lost;
    manager->UpdateBase(dt);
    return LevelResult::Playing;
}

// The clock is looked at before the birds, and it stops with the result.
bool BubbleManager::LostToTheClock() const {
    return m_result == LevelResult::Lost && IsTimed(m_checkType) && m_timer >= m_deadSec;
}

LevelResult BubbleManager::UpdateBubbleCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_collected >= m->m_collect, false) : LevelResult::Playing;
}
LevelResult BubbleManager::UpdateStarCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_starBubbles.empty(), false) : LevelResult::Playing;
}
LevelResult BubbleManager::UpdateTimeBubbleCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_collected >= m->m_collect, true) : LevelResult::Playing;
}
LevelResult BubbleManager::UpdateTimeStarCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_starBubbles.empty(), true) : LevelResult::Playing;
}
LevelResult BubbleManager::UpdateBossCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : LevelResult::Playing;
}

namespace {

// One goal type: its setter with the two columns of the level row it is given (none: 0), and its goal function.
struct Goal {
    GoalType type;
    BubbleManager::GoalSetter check;
    int32_t Level_Data::*first;
    int32_t Level_Data::*second;
    BubbleManager::CheckFunc update;
};

using M = BubbleManager;
using L = Level_Data;

// The goals, indexed by GoalType. Star layouts are placed by the setters of types 2, 4 and 8.
constexpr Goal kGoals[] = {
    {GoalType::None, nullptr, nullptr, nullptr, nullptr},
    {GoalType::Birds, M::CheckBubbleCollector, &L::collect, nullptr, M::UpdateBubbleCollector},
    {GoalType::Stars, M::CheckStarCollector, &L::star_level, nullptr, M::UpdateStarCollector},
    {GoalType::TimedBirds, M::CheckTimeBubbleCollector, &L::dead_sec, &L::collect, M::UpdateTimeBubbleCollector},
    {GoalType::TimedStars, M::CheckTimeStarCollector, &L::star_level, &L::dead_sec, M::UpdateTimeStarCollector},
    {GoalType::Boss1, M::CheckBoss1Collector, &L::hp, &L::star_level, M::UpdateBoss1Collector},
    {GoalType::Boss2, M::CheckBoss2Collector, &L::hp, &L::star_level, M::UpdateBoss2Collector},
    {GoalType::Boss3, M::CheckBoss3Collector, &L::hp, &L::star_level, M::UpdateBoss3Collector},
    {GoalType::StarBoss, M::CheckBoss4Collector, &L::hp, &L::star_level, M::UpdateBoss4Collector},
    {GoalType::Boss5, M::CheckBoss5Collector, &L::hp, &L::star_level, M::UpdateBoss5Collector},
};

constexpr bool InTypeOrder() {
    if (std::size(kGoals) != static_cast<size_t>(GoalType::Boss5) + 1) return false;
    for (size_t i = 0; i < std::size(kGoals); ++i)
        if (kGoals[i].type != static_cast<GoalType>(i)) return false;
    return true;
}
static_assert(InTypeOrder(), "the goal table has one row per GoalType, in order");

} // namespace

void BubbleManager::SetGoal(GoalType type, const Level_Data& data) {
    const Goal& goal = kGoals[static_cast<size_t>(type)];
    if (!goal.update) return;
    goal.check(this, data.*goal.first, goal.second ? data.*goal.second : 0);
    m_checkFunc = goal.update;
    m_checkType = type;
}

void BubbleManager::UpdateBase(float dt) {
    if (m_initFunc == SpawnMode::AfterBurst) {
        if (m_lastLinkCount <= 0) return;
        // In a wide type: a range across all ints does not fit in one.
        long long count;
        const long long lo = m_minAdd, hi = m_maxAdd;
        if (lo == 0 && hi == 0) count = m_lastLinkCount;
        // A reversed range in a level row would make the modulo meaningless; its lower bound is taken.
        else if (lo >= hi) count = lo;
        else count = lo + m_random.Next() % (hi - lo + 1);
        ShootBubble(static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX)));
        m_lastLinkCount = 0;
    } else if (m_initFunc == SpawnMode::Timed) {
        m_addTimer += dt;
        // At most one spawn a frame: a long frame only carries its excess into the next interval.
        if (m_addTimer >= m_interval) {
            m_addTimer -= m_interval;
            ShootBubble(m_addCount);
        }
    }
}

void BubbleManager::CreateStarLevel(int id) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    Stage* stage = Stage::shareStage();
    const Stars* stars = stage ? stage->GetStarLevel(id) : nullptr;
    if (!stars) return;
    int placed = 0;
    for (const StarCell& cell : stars->cells) {
        if (placed == kMostBirds) {
            TellCut("star layout", static_cast<long long>(stars->cells.size()), kMostBirds);
            break;
        }
        Bubble* bird = createBubble(cell.value);
        if (!bird) continue;
        ++placed;
        float x = win.width / 2 + float(cell.column - 9) * 32.0f;
        float y =
            static_cast<float>(static_cast<int>((win.height - 1136.0f) / 2 + 128.0f + float(30 - cell.row) * 32.0f));
        bird->setPosition(eng::Vec2(x, y), 0);
    }
}
