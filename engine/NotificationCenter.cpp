/*
 * Calls the observers registered under a name, in the order they were added. Removal only marks
 * entries, and compact erases them once no post is under way, so indices stay valid during a post.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace eng {

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter();
    return g_center;
}

void NotificationCenter::destroyInstance() {
    delete g_center;
    g_center = nullptr;
}

void NotificationCenter::addObserver(void* observer, const std::string& name, Callback callback) {
    // A repeated registration keeps the first callback and drops the new one; entries marked as
    // removed don't count.
    for (const auto& o : m_observers)
        if (!o.removed && o.owner == observer && o.name == name) return;
    m_observers.push_back(Observer{observer, name, std::move(callback), false});
}

void NotificationCenter::removeObserver(void* observer, const std::string& name) {
    for (auto& o : m_observers)
        if (o.owner == observer && o.name == name) o.removed = true;
    compact();
}

void NotificationCenter::removeAllObservers(void* observer) {
    for (auto& o : m_observers)
        if (o.owner == observer) o.removed = true;
    compact();
}

void NotificationCenter::compact() {
    if (m_posting) return;
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A counter, not a flag, because a callback may post again and the inner post must not compact
    // the list under the outer one.
    ++m_posting;
    size_t count = m_observers.size(); // observers added meanwhile hear the next post
    for (size_t i = 0; i < count; ++i) {
        if (m_observers[i].removed || m_observers[i].name != name) continue;
        // Copied because the callback may add observers and reallocate the vector.
        Callback cb = m_observers[i].callback;
        cb(object);
    }
    --m_posting;
    compact();
}

} // namespace eng
