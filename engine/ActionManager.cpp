/*
 * Steps the running actions of all nodes and owns a reference to each action and to each node that
 * has any. Each target has one entry, listed in m_entries for the walking order and in m_byTarget
 * for lookup. Removal stops an action, empties its slot and queues it in m_toRelease; compact
 * later closes the holes and does the releases. During update that is put off to the end, so the
 * lists keep their positions while callbacks add and remove actions.
 */
#include "engine/ActionManager.h"

#include "engine/Action.h"
#include "engine/Node.h"

#include <algorithm>

namespace eng {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    compact();
}

ActionManager::Entry* ActionManager::find(const void* target) {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

const ActionManager::Entry* ActionManager::find(const void* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// The paused argument counts only when this call creates the target's entry; a target that already
// has one keeps its present state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        entry = new Entry{target, {}, paused};
        target->retain();
        m_entries.push_back(entry);
        m_byTarget[target] = entry;
    }
    action->retain();
    // Listed before it starts, so a lookup made from within startWithTarget already finds it.
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

// An action that has been stopped has a null target, which has no entry, so removing it again does
// nothing.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getTarget());
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot == action) {
            slot->stop();
            m_toRelease.push_back(slot);
            slot = nullptr;
            break;
        }
    }
    if (!m_updating) compact();
}

// Only the first match goes: with two actions tagged 7, a second call is needed for the other.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (slot && slot->getTag() == tag) {
            slot->stop();
            m_toRelease.push_back(slot);
            slot = nullptr;
            break;
        }
    }
    if (!m_updating) compact();
}

// The address is the lookup key, so pass the same Node pointer value that addAction was given.
void ActionManager::removeAllActionsFromTarget(void* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->actions) {
        if (!slot) continue;
        slot->stop();
        m_toRelease.push_back(slot);
        slot = nullptr;
    }
    if (!m_updating) compact();
}

void ActionManager::removeAllActions() {
    // The targets are copied first because each removal may compact and so change m_entries. The
    // copies serve only as lookup keys, so one whose node is already gone is simply not found.
    std::vector<Node*> targets;
    for (auto* e : m_entries) targets.push_back(e->target);
    for (auto* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    const Entry* entry = find(target);
    if (!entry) return nullptr;
    for (auto* a : entry->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    const Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<unsigned>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](Action* a) { return a; }));
}

// The state belongs to the entry: with no actions listed there is nothing to mark, and a later
// addAction decides by its own argument.
void ActionManager::pauseTarget(void* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(void* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::compact() {
    // Only a removed or finished action leaves a hole (it is then waiting for its release): with none, every
    // list is as it should be, and a step of many running actions costs no walk over all of them.
    if (m_toRelease.empty()) return;
    // Entries without actions let go of their targets; released targets may in turn remove actions, so the
    // lists are settled before anything is freed.
    std::vector<Node*> targetsToRelease;
    // Taken by reference so a deleted entry can be nulled in place and swept out afterwards,
    // keeping the order of the rest.
    for (auto*& entry : m_entries) {
        auto& acts = entry->actions;
        acts.erase(std::remove(acts.begin(), acts.end(), nullptr), acts.end());
        if (acts.empty()) {
            targetsToRelease.push_back(entry->target);
            m_byTarget.erase(entry->target);
            delete entry;
            entry = nullptr;
        }
    }
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), nullptr), m_entries.end());
    std::vector<Action*> actions;
    // A release can run destructors that remove more actions and enter compact again; the swap
    // gives that nested call a fresh queue, so nothing is released twice.
    actions.swap(m_toRelease);
    for (auto* a : actions) a->release();
    for (auto* t : targetsToRelease) t->release();
}

void ActionManager::update(float dt) {
    // While this is set, removals only null their slots, so i, j and entry stay valid through any
    // callback.
    m_updating = true;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* entry = m_entries[i];
        // Checked once per entry: a target paused by one of its own actions still has its
        // remaining actions stepped in this update.
        if (entry->paused) continue;
        // The size is read anew each time and slots are reached by index, because a step may
        // append actions and move the vector's storage. Actions added this way are stepped in the
        // same update.
        for (size_t j = 0; j < entry->actions.size(); ++j) {
            Action* action = entry->actions[j];
            if (!action) continue;
            action->step(dt);
            // The step may have removed this action (slot now null) or finished it.
            if (entry->actions[j] == action && action->isDone()) {
                action->stop();
                entry->actions[j] = nullptr;
                m_toRelease.push_back(action);
            }
        }
    }
    m_updating = false;
    compact();
}

} // namespace eng
