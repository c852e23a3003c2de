/*
 * Creates sprites from a file, a cached frame or nothing, and places them by their body when one
 * is set. The node's own position and rotation then have no effect on the transform; its scale and
 * anchor still count.
 */
#include "physics/PhysicsSpriteEx.h"

#include "physics/PhysicWorld.h"

#include <box2d/box2d.h>

#include <cmath>

PhysicsSpriteEx* PhysicsSpriteEx::create(const char* file) {
    if (!file || !*file) return nullptr;
    return eng::createWith<PhysicsSpriteEx>(&PhysicsSpriteEx::initWithFile, file);
}

PhysicsSpriteEx* PhysicsSpriteEx::createFrame(const char* frame) {
    if (!frame) return nullptr;
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName(frame);
    if (!f) return nullptr;
    return eng::createWith<PhysicsSpriteEx>(&PhysicsSpriteEx::initWithSpriteFrame, f);
}

PhysicsSpriteEx* PhysicsSpriteEx::createEmpty() { return eng::createNode<PhysicsSpriteEx>(); }

PhysicsSpriteEx::~PhysicsSpriteEx() = default;

eng::AffineTransform PhysicsSpriteEx::nodeToParentTransform() const {
    if (!m_body) return eng::Sprite::nodeToParentTransform();

    const b2Vec2& p = m_body->GetPosition();
    float x = p.x * kPixelsPerMetre;
    float y = p.y * kPixelsPerMetre;
    eng::Vec2 anchor = getAnchorPointInPoints();
    if (isIgnoreAnchorPointForPosition()) {
        x += anchor.x;
        y += anchor.y;
    }
    // Box2D angles turn counter-clockwise in the y-up plane, as the matrix below expects.
    float angle = m_body->GetAngle();
    float c = std::cos(angle), s = std::sin(angle);
    float sx = getScaleX(), sy = getScaleY();
    // Shifts the origin so that the anchor point lands on the body's position. With angle 0, scale
    // 2, anchor (16, 16) and the body at x = 10 m, x becomes 320 - 32 = 288, so scaling grows the
    // picture around the body.
    if (anchor.x != 0 || anchor.y != 0) {
        x += c * -anchor.x * sx + -s * -anchor.y * sy;
        y += s * -anchor.x * sx + c * -anchor.y * sy;
    }
    m_transform = {c * sx, s * sx, -s * sy, c * sy, x, y};
    return m_transform;
}
