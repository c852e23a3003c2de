/*
 * Routes touches to registered handlers and remembers, per handler, the touches it claimed, so
 * that moves and ends go to claimers alone. The handler list stays sorted by priority and is left
 * unaltered while a dispatch walks it: changes a delegate asks for meanwhile wait in m_toAdd and
 * m_toRemove until applyPending carries them out. Keys and tilt use plain lists, walked as a copy.
 * Delegates are held as bare pointers, so each must be removed before it is destroyed.
 */
#include "engine/Touch.h"

#include <algorithm>

namespace eng {

// lower_bound needs the list sorted already and finds the first handler whose priority is not
// below the new one. With priorities -1, 0, 0, 5 a new 0 goes to index 1, ahead of both zeros.
void TouchDispatcher::insert(const Handler& h) {
    // Before every handler of the same priority: the newest is asked first.
    auto pos = std::lower_bound(m_handlers.begin(), m_handlers.end(), h.priority,
                                [](const Handler& e, int p) { return e.priority < p; });
    m_handlers.insert(pos, h);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) return;
    Handler h{delegate, priority, swallows, {}};
    if (m_dispatching) {
        // Adding takes back a removal queued earlier in this dispatch. The old handler stays in
        // m_handlers with its touches until applyPending calls this method again, which moves them
        // to the new one.
        m_toRemove.erase(std::remove(m_toRemove.begin(), m_toRemove.end(), delegate), m_toRemove.end());
        // The last registration queued for a delegate replaces any queued before it.
        m_toAdd.erase(
            std::remove_if(m_toAdd.begin(), m_toAdd.end(), [&](const Handler& e) { return e.delegate == delegate; }),
            m_toAdd.end());
        m_toAdd.push_back(h);
        return;
    }
    // Registered again (a new priority, say): the touches it holds stay its own.
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if (it->delegate != delegate) continue;
        h.claimed = std::move(it->claimed);
        m_handlers.erase(it);
        break;
    }
    insert(h);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (m_dispatching) {
        // A registration still waiting is dropped as well, or applyPending would bring the
        // delegate back right after removing it.
        m_toAdd.erase(
            std::remove_if(m_toAdd.begin(), m_toAdd.end(), [&](const Handler& e) { return e.delegate == delegate; }),
            m_toAdd.end());
        m_toRemove.push_back(delegate);
        return;
    }
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
        if (it->delegate != delegate) continue;
        // The touches are taken out and the handler erased before cancel runs, so the delegate's
        // answer already finds itself unregistered.
        std::vector<Touch*> held = std::move(it->claimed);
        m_handlers.erase(it);
        cancel(delegate, held);
        return;
    }
}

void TouchDispatcher::removeAllDelegates() {
    if (m_dispatching) {
        m_toAdd.clear();
        for (auto& h : m_handlers) m_toRemove.push_back(h.delegate);
        return;
    }
    std::vector<Handler> gone;
    // Swapped out first: a cancel can end in applyPending, which may put new handlers into
    // m_handlers while this loop still walks the old ones.
    gone.swap(m_handlers);
    for (auto& h : gone) cancel(h.delegate, h.claimed);
}

// A handler that goes while it holds touches would otherwise wait for their end for ever (a chain left drawn,
// a button left pressed): it hears that they are cancelled. Its answer may change the dispatcher again.
void TouchDispatcher::cancel(TouchDelegate* delegate, const std::vector<Touch*>& held) {
    if (held.empty()) return;
    const bool wasDispatching = m_dispatching;
    // Raised so that adds and removals made inside ccTouchCancelled are queued until the loop is
    // done.
    m_dispatching = true;
    for (Touch* touch : held) delegate->ccTouchCancelled(touch);
    m_dispatching = wasDispatching;
    if (!wasDispatching) applyPending();
}

// Answers as things will stand once the queues are applied: a queued add counts as registered, and
// a queued removal counts as gone although its handler is still in m_handlers.
bool TouchDispatcher::isRegistered(TouchDelegate* delegate) const {
    bool removed = std::find(m_toRemove.begin(), m_toRemove.end(), delegate) != m_toRemove.end();
    for (const auto& h : m_toAdd)
        if (h.delegate == delegate) return true;
    if (removed) return false;
    for (const auto& h : m_handlers)
        if (h.delegate == delegate) return true;
    return false;
}

void TouchDispatcher::applyPending() {
    std::vector<TouchDelegate*> toRemove;
    // Both queues are emptied into locals first, because removeDelegate may cancel touches and the
    // answers can queue more changes and enter this method again.
    toRemove.swap(m_toRemove);
    std::vector<Handler> toAdd;
    toAdd.swap(m_toAdd);
    for (auto* d : toRemove) removeDelegate(d);
    for (auto& h : toAdd) addTargetedDelegate(h.delegate, h.priority, h.swallows);
}

void TouchDispatcher::touchBegan(Touch* touch) {
    if (!m_enabled) return;
    m_dispatching = true;
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        TouchDelegate* d = m_handlers[i].delegate;
        // A handler removed earlier in this dispatch is not asked.
        if (std::find(m_toRemove.begin(), m_toRemove.end(), d) != m_toRemove.end()) continue;
        // A delegate that removes itself in ccTouchBegan and still returns true is recorded as a
        // claimer; applyPending then removes it and cancels the touch.
        if (d->ccTouchBegan(touch)) {
            m_handlers[i].claimed.push_back(touch);
            if (m_handlers[i].swallows) break;
        }
    }
    m_dispatching = false;
    applyPending();
}

void TouchDispatcher::dispatchClaimed(Touch* touch, Phase phase) {
    if (!m_enabled) return;
    m_dispatching = true;
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        auto& claimed = m_handlers[i].claimed;
        auto it = std::find(claimed.begin(), claimed.end(), touch);
        if (it == claimed.end()) continue;
        TouchDelegate* d = m_handlers[i].delegate;
        // Removed earlier in this dispatch: it keeps the touch until the removal cancels it.
        if (std::find(m_toRemove.begin(), m_toRemove.end(), d) != m_toRemove.end()) continue;
        // The claim goes before the call, so a delegate that removes itself while answering an end
        // is not sent a cancel for the same touch.
        if (phase != Phase::Moved) claimed.erase(it);
        switch (phase) {
        case Phase::Moved: d->ccTouchMoved(touch); break;
        case Phase::Ended: d->ccTouchEnded(touch); break;
        case Phase::Cancelled: d->ccTouchCancelled(touch); break;
        }
        if (m_handlers[i].swallows) break;
    }
    m_dispatching = false;
    applyPending();
}

void TouchDispatcher::touchMoved(Touch* touch) { dispatchClaimed(touch, Phase::Moved); }
void TouchDispatcher::touchEnded(Touch* touch) { dispatchClaimed(touch, Phase::Ended); }
void TouchDispatcher::touchCancelled(Touch* touch) { dispatchClaimed(touch, Phase::Cancelled); }

// --- keys and tilt ---------------------------------------------------------------------------------------------

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    // Keeping null and repeats out means a key reaches a delegate once, however often it was
    // added.
    if (d && std::find(m_delegates.begin(), m_delegates.end(), d) == m_delegates.end()) m_delegates.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), d), m_delegates.end());
}

void KeypadDispatcher::dispatchBack() {
    // A delegate may remove itself or others: walk a copy and skip the ones gone meanwhile.
    auto copy = m_delegates;
    for (auto* d : copy)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) d->keyBackClicked();
}

void KeypadDispatcher::dispatchMenu() {
    // A delegate added during the walk is not in the copy and hears the next press first.
    auto copy = m_delegates;
    for (auto* d : copy)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) d->keyMenuClicked();
}

void Accelerometer::addDelegate(AccelerometerDelegate* d) {
    if (d && std::find(m_delegates.begin(), m_delegates.end(), d) == m_delegates.end()) m_delegates.push_back(d);
}

void Accelerometer::removeDelegate(AccelerometerDelegate* d) {
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), d), m_delegates.end());
}

void Accelerometer::dispatch(const Acceleration& a) {
    // The copy keeps the walk valid when didAccelerate changes the list, and the lookup skips
    // delegates removed meanwhile, which may already be destroyed.
    auto copy = m_delegates;
    for (auto* d : copy)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) d->didAccelerate(a);
}

} // namespace eng
