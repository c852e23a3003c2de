#pragma once
// The scene graph node. Children are kept ordered by z-order, then by arrival; a parent retains its children.
// Positions are design points with y up; rotation is in degrees, clockwise.
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    unsigned getChildrenCount() const { return static_cast<unsigned>(m_children.size()); }
    Node* getParent() const { return m_parent; }

    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }
    int getZOrder() const { return m_zOrder; }

    // --- geometry ---
    virtual void setPosition(const Vec2& p) { m_position = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& a) { m_anchorPoint = a; }
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
    }
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchor = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& s) { m_contentSize = s; }
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float s) { m_scaleX = m_scaleY = s; }
    float getScale() const { return m_scaleX; }
    virtual void setScaleX(float s) { m_scaleX = s; }
    virtual void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    virtual void setVisible(bool v) { m_visible = v; }
    bool isVisible() const { return m_visible; }

    // The node's own transform into its parent's space.
    virtual AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // --- colour ---
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    // When enabled, this node's displayed opacity/colour multiplies into its children's.
    void setCascadeOpacityEnabled(bool on) { m_cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool on) { m_cascadeColor = on; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- life in the running scene ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    // Stops every action and schedule of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- scheduling ---
    virtual void update(float /*dt*/) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    void schedule(const std::string& key, UpdateFunc fn, float interval = 0,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, UpdateFunc fn, float delay) { schedule(key, std::move(fn), 0, 0, delay); }
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- drawing ---
    // Draws this node and its subtree; parentOpacity/parentColor are what cascades from above.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                       const Color3B& parentColor);
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*toWorld*/) {}

protected:
    uint8_t displayedOpacity() const { return m_displayedOpacity; }
    const Color3B& displayedColor() const { return m_displayedColor; }
    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, bool cleanup);

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    void* m_userData = nullptr;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    bool m_ignoreAnchor = false;
    bool m_visible = true;

    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    uint8_t m_displayedOpacity = 255;
    Color3B m_displayedColor;

    bool m_running = false;
};

// The one way to make a node: construct it, initialise it (`init` is a member function of T or a callable
// taking T*, given `args`), and hand its first reference to the release pool. When `init` returns false the
// node is cleaned up (what it started is stopped), released, and null is returned.
template <class T, class Init, class... Args>
T* createWith(Init&& init, Args&&... args) {
    T* node = new T();
    if (!std::invoke(std::forward<Init>(init), node, std::forward<Args>(args)...)) {
        node->cleanup();
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// A node made with its plain init().
template <class T>
T* createNode() {
    return createWith<T>(&T::init);
}

} // namespace eng
