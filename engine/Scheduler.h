#pragma once
// The scheduler drives every timed thing of the engine: first the actions, then the per-frame updates in
// priority order (lower first, equal priorities in registration order), then the keyed timers. Everything may
// be added or removed from inside a callback; iteration order never depends on addresses, so runs repeat.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

class ActionManager;

using UpdateFunc = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = ~0u;

    Scheduler();
    ~Scheduler();

    void setActionManager(ActionManager* manager) { m_actionManager = manager; }
    ActionManager* getActionManager() const { return m_actionManager; }

    // Per-frame update of a target; scheduling again replaces the function and priority.
    void scheduleUpdate(void* target, int priority, UpdateFunc fn, bool paused = false);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // A keyed timer: fires every `interval` seconds (0: every step) after `delay`, `repeat` more times after the
    // first (kRepeatForever: until removed). Scheduling an existing key replaces it.
    void schedule(const std::string& key, void* target, UpdateFunc fn, float interval, unsigned repeat = kRepeatForever,
                  float delay = 0, bool paused = false);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    void unscheduleAllForTarget(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    void update(float dt);

private:
    struct UpdateEntry {
        void* target;
        int priority;
        UpdateFunc fn;
        bool removed;
    };
    struct Timer {
        void* target;
        std::string key;
        UpdateFunc fn;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed;
        bool delayDone;
        unsigned timesExecuted;
        bool removed;
    };
    void compact();

    ActionManager* m_actionManager = nullptr;
    std::vector<UpdateEntry> m_updates;
    std::vector<Timer> m_timers;
    std::unordered_set<void*> m_paused;
    float m_timeScale = 1.0f;
    bool m_ticking = false;
    bool m_pendingSort = false;
};

} // namespace eng
