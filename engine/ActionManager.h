#pragma once
// Runs the actions of every node. Targets with running actions are retained, so a callback that removes its own
// node from the tree does not free it mid-step. Targets are walked in the order their first action arrived.
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(void* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    void update(float dt);

private:
    struct Entry {
        Node* target;
        std::vector<Action*> actions; // null slots are removed actions waiting for compaction
        bool paused;
    };
    Entry* find(const void* target);
    const Entry* find(const void* target) const;
    void compact();

    std::vector<Entry*> m_entries;
    std::unordered_map<const void*, Entry*> m_byTarget;
    std::vector<Action*> m_toRelease;
    bool m_updating = false;
};

} // namespace eng
