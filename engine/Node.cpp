/*
 * Keeps a tree of retained, z-ordered children and takes it through entering, exiting, cleanup and
 * drawing. Adding a child retains it and detaching releases it, and m_running decides whether
 * either step also calls onEnter or onExit. Transforms are worked out on request from position,
 * anchor, scale and rotation, with nothing cached. Drawing passes world transform, opacity and
 * colour down the tree, while the displayed-value getters climb the parent chain instead. Timers
 * and actions live in the director's scheduler and action manager, with this node as their target.
 */
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Touch.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
} // namespace

Node* Node::create() { return createNode<Node>(); }

Node::Node() = default;

Node::~Node() {
    if (Director::exists()) {
        scheduler()->unscheduleAllForTarget(this);
        actionManager()->removeAllActionsFromTarget(this);
    }
    // A child someone else still retains outlives this node, so its parent pointer is cleared
    // before the release.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
}

// --- tree ------------------------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored, not moved; remove it from the old parent
    // first.
    if (!child || child->m_parent || child == this) return;
    child->retain();
    child->m_tag = tag;
    child->m_parent = this;
    insertChild(child, zOrder);
    // Entering comes last so that onEnter finds the parent, tag and z-order set. Under a node that
    // isn't running, the child waits for this node's own onEnter.
    if (m_running) child->onEnter();
}

void Node::insertChild(Node* child, int zOrder) {
    child->m_zOrder = zOrder;
    // After every child of the same or lower z: equal z keeps the order of arrival.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), zOrder,
                                [](int z, const Node* n) { return z < n->m_zOrder; });
    // With children at z -1, 0, 0, 2, a new child at z 0 goes in at index 3.
    m_children.insert(pos, child);
}

// The child counts as newly arrived: even with an unchanged z it moves behind its equals. The
// parent's reference is kept throughout, so there is no retain or release.
void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    insertChild(child, zOrder);
}

// onExit and cleanup run while the child is still linked, so they can use its parent. The release
// must stay last, as it may delete the child.
void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    // onExit or cleanup may already have taken it out
    it = std::find(m_children.begin(), m_children.end(), child);
    // Those callbacks can change the vector and invalidate the first iterator. If the child is
    // already gone, its reference was given up then, and a second release would be one too many.
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->m_parent == this) detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!m_children.empty()) removeChild(m_children.back(), cleanup);
}

// Looks at direct children only; among equal tags the first in z-order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

// --- geometry --------------------------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    float x = m_position.x, y = m_position.y;
    Vec2 anchor = getAnchorPointInPoints();
    // This cancels the anchor shift below when the node is neither scaled nor rotated. For a 100 x
    // 50 node at (10, 10) with anchor (0.5, 0.5), (60, 35) becomes (10, 10) again, the bottom-left
    // corner.
    if (m_ignoreAnchor) {
        x += anchor.x;
        y += anchor.y;
    }
    // Clockwise degrees on screen are a negative angle in the y-up plane.
    float radians = -degreesToRadians(m_rotation);
    float c = 1, s = 0;
    if (m_rotation != 0) {
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // Moves the origin so that the anchor lands on the position, which makes scale and rotation
    // pivot about the anchor.
    if (anchor.x != 0 || anchor.y != 0) {
        x += c * -anchor.x * m_scaleX + -s * -anchor.y * m_scaleY;
        y += s * -anchor.x * m_scaleX + c * -anchor.y * m_scaleY;
    }
    // At 90 degrees c is about 0 and s is -1, so the node's x axis points straight down, a
    // clockwise turn.
    return {c * m_scaleX, s * m_scaleX, -s * m_scaleY, c * m_scaleY, x, y};
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = t.concat(p->nodeToParentTransform());
    return t;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// --- colour ----------------------------------------------------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = m_opacity;
    // Stops at the first ancestor that doesn't cascade, whatever lies above it. Division truncates
    // at each step, and visit multiplies from the top down, so results can differ slightly: 200
    // under 100 under 50 gives 15 here but 14 there.
    for (const Node* p = m_parent; p && p->m_cascadeOpacity; p = p->m_parent) value = value * p->m_opacity / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = m_color.r, g = m_color.g, b = m_color.b;
    for (const Node* p = m_parent; p && p->m_cascadeColor; p = p->m_parent) {
        r = r * p->m_color.r / 255;
        g = g * p->m_color.g / 255;
        b = b * p->m_color.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- life ------------------------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added during the walk is entered by addChild; the
    // m_running test below keeps any child from entering twice.
    m_running = true;
    // Children may be removed by their own onEnter; walk a retained copy.
    std::vector<Node*> children = m_children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this && !c->m_running) c->onEnter();
        c->release();
    }
    resumeSchedulerAndActions();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added meanwhile is not entered.
    m_running = false;
    std::vector<Node*> children = m_children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->m_parent == this && c->m_running) c->onExit();
        c->release();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Node*> children = m_children;
    for (Node* c : children) c->retain();
    // There is no parent check here: a child removed by a sibling's cleanup is still cleaned up.
    for (Node* c : children) {
        c->cleanup();
        c->release();
    }
}

// --- scheduling ------------------------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a bare this, so the schedule must not outlive the node; the destructor
    // unschedules it.
    scheduler()->scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

bool Node::isUpdateScheduled() const { return scheduler()->isUpdateScheduled(const_cast<Node*>(this)); }

void Node::schedule(const std::string& key, UpdateFunc fn, float interval, unsigned repeat, float delay) {
    scheduler()->schedule(key, this, std::move(fn), interval, repeat, delay, !m_running);
}

void Node::unscheduleAllSelectors() { scheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() { scheduler()->pauseTarget(this); }

void Node::resumeSchedulerAndActions() { scheduler()->resumeTarget(this); }

// --- actions ---------------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    actionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, const_cast<Node*>(this)); }

unsigned Node::numberOfRunningActions() const {
    return actionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- drawing ---------------------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // A hidden node skips its whole subtree and keeps the displayed values of its last visit.
    if (!m_visible) return;
    m_displayedOpacity = static_cast<uint8_t>(unsigned(m_opacity) * parentOpacity / 255);
    m_displayedColor = Color3B(static_cast<uint8_t>(unsigned(m_color.r) * parentColor.r / 255),
                               static_cast<uint8_t>(unsigned(m_color.g) * parentColor.g / 255),
                               static_cast<uint8_t>(unsigned(m_color.b) * parentColor.b / 255));
    AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    // Without cascading, children start afresh from 255 or white, so what came from further up
    // stops here too.
    uint8_t childOpacity = m_cascadeOpacity ? m_displayedOpacity : 255;
    Color3B childColor = m_cascadeColor ? m_displayedColor : Color3B::white();

    size_t i = 0;
    // Relies on the z-order sorting: negative children are drawn behind this node, and the second
    // loop continues from the same index with the rest in front.
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i)
        m_children[i]->visit(renderer, toWorld, childOpacity, childColor);
    draw(renderer, toWorld);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, toWorld, childOpacity, childColor);
}

} // namespace eng
