// Level goals, the spawner that feeds the container, and the star layouts of star levels.
#include "board/BubbleManager.h"
#include "data/Stage.h"
#include "engine/Director.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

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
    manager->m_initFunc = 1;
    manager->m_addCount = CountOf(addCount);
    return manager->ShootBubble(base);
}

bool BubbleManager::CreateCollectStage(BubbleManager* manager, int base, float minAdd, float maxAdd) {
    if (!manager) return false;
    manager->m_initFunc = 2;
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

namespace {
bool SetBossHp(BubbleManager* manager, int hp) {
    if (!manager) return false;
    manager->m_bossHp = hp;
    return true;
}
} // namespace

bool BubbleManager::CheckBoss1Collector(BubbleManager* manager, int hp, int) { return SetBossHp(manager, hp); }
bool BubbleManager::CheckBoss2Collector(BubbleManager* manager, int hp, int) { return SetBossHp(manager, hp); }
bool BubbleManager::CheckBoss3Collector(BubbleManager* manager, int hp, int) { return SetBossHp(manager, hp); }
bool BubbleManager::CheckBoss5Collector(BubbleManager* manager, int hp, int) { return SetBossHp(manager, hp); }

bool BubbleManager::CheckBoss4Collector(BubbleManager* manager, int hp, int starLevel) {
    if (!SetBossHp(manager, hp)) return false;
    manager->CreateStarLevel(starLevel);
    return true;
}

// Every goal function is this order with its own win test: win, then the clock of timed levels, then
// overflow, then the spawner. Winning first means a burst that reaches the target as time runs out still wins.
int BubbleManager::CheckCommon(BubbleManager* manager, float dt, bool won, bool timed) {
    if (won) return 1;
    if (timed) {
        manager->m_timer += dt;
        if (manager->m_timer >= manager->m_deadSec) return 2;
    }
    if (static_cast<long>(manager->m_bubbles.size()) > manager->m_overflow) return 2;
    manager->UpdateBase(dt);
    return 0;
}

int BubbleManager::UpdateBubbleCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_collected >= m->m_collect, false) : 0;
}
int BubbleManager::UpdateStarCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_starBubbles.empty(), false) : 0;
}
int BubbleManager::UpdateTimeBubbleCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_collected >= m->m_collect, true) : 0;
}
int BubbleManager::UpdateTimeStarCollector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_starBubbles.empty(), true) : 0;
}
int BubbleManager::UpdateBoss1Collector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : 0;
}
int BubbleManager::UpdateBoss2Collector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : 0;
}
int BubbleManager::UpdateBoss3Collector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : 0;
}
int BubbleManager::UpdateBoss4Collector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : 0;
}
int BubbleManager::UpdateBoss5Collector(BubbleManager* m, float dt) {
    return m ? CheckCommon(m, dt, m->m_bossHp <= 0, false) : 0;
}

void BubbleManager::UpdateBase(float dt) {
    if (m_initFunc == 2) {
        if (m_lastLinkCount <= 0) return;
        // In a wide type: a range across all ints does not fit in one.
        long long count;
        const long long lo = m_minAdd, hi = m_maxAdd;
        if (lo == 0 && hi == 0) count = m_lastLinkCount;
        // A reversed range in a level row would make the modulo meaningless; its lower bound is taken.
        else if (lo >= hi) count = lo;
        else count = lo + std::rand() % (hi - lo + 1);
        ShootBubble(static_cast<int>(std::clamp<long long>(count, INT_MIN, INT_MAX)));
        m_lastLinkCount = 0;
    } else if (m_initFunc == 1) {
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
