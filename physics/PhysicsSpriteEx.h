#pragma once
// A sprite that is drawn where its body is: position and rotation come from the body every time the engine
// asks for the transform, while the node's scale still applies (so scale actions on birds and debris work).
#include "engine/Sprite.h"

class b2Body;

class PhysicsSpriteEx : public eng::Sprite {
public:
    // Autoreleased; null when the image file cannot be loaded. Birds and debris are made from frames instead
    // (createFrame).
    static PhysicsSpriteEx* create(const char* file);
    // Autoreleased; null when the sprite-frame cache has no such frame.
    static PhysicsSpriteEx* createFrame(const char* frame);
    // Autoreleased, showing nothing.
    static PhysicsSpriteEx* createEmpty();
    ~PhysicsSpriteEx() override;

    void setPhysicsBody(b2Body* body) { m_body = body; }
    b2Body* getPhysicsBody() const { return m_body; }

    // With no body, the ordinary node transform.
    eng::AffineTransform nodeToParentTransform() const override;

    b2Body* m_body = nullptr; // not owned

private:
    mutable eng::AffineTransform m_transform;
};
