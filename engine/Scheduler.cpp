/*
 * Advances everything timed by one step: the action manager, then the update list, then the
 * timers, all with the same scaled dt. Removal only marks an entry; compact() erases it, at once
 * outside a step and at the end of one inside it, so the indexes of the running loops stay valid.
 * Pauses are kept per target in one set that updates and timers share.
 */
#include "engine/Scheduler.h"

#include "engine/ActionManager.h"

#include <algorithm>

namespace eng {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Dropping the target's earlier entry first leaves at most one live entry per target. With
// priorities 0, 0, 5 in the list, a new 0 goes in at index 2.
void Scheduler::scheduleUpdate(void* target, int priority, UpdateFunc fn, bool paused) {
    unscheduleUpdate(target);
    UpdateEntry entry{target, priority, std::move(fn), false};
    // Stable insertion: after every entry of the same or lower priority.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                [](int p, const UpdateEntry& e) { return p < e.priority; });
    if (m_ticking) {
        // Entries added during a tick run from the next tick on; appending keeps running indexes valid.
        m_updates.push_back(std::move(entry));
        m_updates.back().removed = false;
        m_pendingSort = true;
    } else {
        m_updates.insert(pos, std::move(entry));
    }
    // The pause covers the whole target, its timers included; passing false does not lift an
    // earlier one.
    if (paused) m_paused.insert(target);
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& e : m_updates) {
        if (e.target == target && !e.removed) {
            e.removed = true;
            if (!m_ticking) e.fn = nullptr;
        }
    }
    if (!m_ticking) compact();
}

bool Scheduler::isUpdateScheduled(void* target) const {
    for (const auto& e : m_updates)
        if (e.target == target && !e.removed) return true;
    return false;
}

void Scheduler::schedule(const std::string& key, void* target, UpdateFunc fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    unschedule(key, target);
    // Without a delay the first firing waits one interval; with a delay it comes as soon as the
    // delay is over.
    m_timers.push_back(Timer{target, key, std::move(fn), interval, repeat, delay, 0.0f, delay <= 0, 0, false});
    if (paused) m_paused.insert(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : m_timers)
        if (t.target == target && t.key == key) t.removed = true;
    if (!m_ticking) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (const auto& t : m_timers)
        if (t.target == target && t.key == key && !t.removed) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& e : m_updates)
        if (e.target == target) e.removed = true;
    for (auto& t : m_timers)
        if (t.target == target) t.removed = true;
    // Forgetting the pause lets a later registration of the same pointer start running.
    m_paused.erase(target);
    if (!m_ticking) compact();
}

void Scheduler::pauseTarget(void* target) {
    m_paused.insert(target);
    if (m_actionManager) m_actionManager->pauseTarget(target);
}

void Scheduler::resumeTarget(void* target) {
    m_paused.erase(target);
    if (m_actionManager) m_actionManager->resumeTarget(target);
}

void Scheduler::compact() {
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(), [](const UpdateEntry& e) { return e.removed; }),
                    m_updates.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.removed; }),
                   m_timers.end());
    if (m_pendingSort) {
        // Stable, so entries appended during the step stay behind older ones of equal priority.
        std::stable_sort(m_updates.begin(), m_updates.end(),
                         [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
        m_pendingSort = false;
    }
}

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    m_ticking = true;

    if (m_actionManager) m_actionManager->update(dt);

    // Entries appended during the walk wait for the next step.
    size_t count = m_updates.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_updates[i].removed || m_paused.count(m_updates[i].target)) continue;
        UpdateFunc fn = m_updates[i].fn; // the entry may be replaced while it runs
        fn(dt);
    }

    // Counted only now, so timers added by an action or an update take part in this step.
    count = m_timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer& t = m_timers[i];
        if (t.removed || m_paused.count(t.target)) continue;
        t.elapsed += dt;
        if (!t.delayDone) {
            if (t.elapsed < t.delay) continue;
            t.elapsed -= t.delay;
            t.delayDone = true;
        } else if (t.interval > 0 && t.elapsed < t.interval) {
            continue;
        }
        float elapsed = t.elapsed;
        // The surplus carries over: interval 0.5 with 0.6 elapsed leaves 0.1. Right after a delay
        // the result can be negative and is set to 0.
        t.elapsed = t.interval > 0 ? t.elapsed - t.interval : 0;
        if (t.elapsed < 0 || t.interval <= 0) t.elapsed = 0;
        ++t.timesExecuted;
        // repeat counts the firings after the first: with 2, the third firing is the last.
        bool last = t.repeat != kRepeatForever && t.timesExecuted > t.repeat;
        UpdateFunc fn = t.fn;
        // Marked before the call, so the callback can schedule the same key again. The call may
        // also reallocate m_timers, so t must not be used after it.
        if (last) m_timers[i].removed = true;
        fn(t.interval > 0 ? std::max(elapsed, t.interval) : elapsed);
    }

    m_ticking = false;
    compact();
}

} // namespace eng
