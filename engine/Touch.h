#pragma once
// Touches and the targeted touch dispatcher. Handlers are asked in ascending priority; at equal priority the
// most recent registration is asked first. A handler that claims a touch (returns true from began) receives its
// moves and its end; a swallowing claimer hides the touch from every handler after it.
#include "engine/Types.h"

#include <vector>

namespace eng {

class Touch {
public:
    Touch(int id, const Vec2& location) : m_id(id), m_location(location), m_previous(location), m_start(location) {}
    int getID() const { return m_id; }
    // Design points, y up.
    const Vec2& getLocation() const { return m_location; }
    const Vec2& getPreviousLocation() const { return m_previous; }
    const Vec2& getStartLocation() const { return m_start; }
    void moveTo(const Vec2& location) {
        m_previous = m_location;
        m_location = location;
    }

private:
    int m_id;
    Vec2 m_location, m_previous, m_start;
};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool ccTouchBegan(Touch* /*touch*/) { return false; }
    virtual void ccTouchMoved(Touch* /*touch*/) {}
    virtual void ccTouchEnded(Touch* /*touch*/) {}
    virtual void ccTouchCancelled(Touch* /*touch*/) {}
};

class TouchDispatcher {
public:
    // Re-adding a delegate replaces its earlier registration; the touches it holds stay its own.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    // A delegate removed while it holds touches gets them cancelled (after the dispatch that removed it).
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(TouchDelegate* delegate) const;
    void setDispatchEvents(bool on) { m_enabled = on; }

    void touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    // The platform took the touch away (a phone's incoming call, a browser losing the pointer): the handlers that
    // claimed it hear ccTouchCancelled and nothing more of it. The desktop hosts never take a touch away; the
    // hosts of phones and browsers call this.
    void touchCancelled(Touch* touch);

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        std::vector<Touch*> claimed;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void dispatchClaimed(Touch* touch, Phase phase);
    void cancel(TouchDelegate* delegate, const std::vector<Touch*>& held);
    void applyPending();
    void insert(const Handler& h);

    std::vector<Handler> m_handlers;
    std::vector<Handler> m_toAdd;
    std::vector<TouchDelegate*> m_toRemove;
    bool m_dispatching = false;
    bool m_enabled = true;
};

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    void dispatchBack();
    void dispatchMenu();

private:
    std::vector<KeypadDelegate*> m_delegates;
};

struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(const Acceleration& /*a*/) {}
};

class Accelerometer {
public:
    void addDelegate(AccelerometerDelegate* d);
    void removeDelegate(AccelerometerDelegate* d);
    void dispatch(const Acceleration& a);

private:
    std::vector<AccelerometerDelegate*> m_delegates;
};

} // namespace eng
