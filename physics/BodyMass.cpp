/*
 * Wraps the Box2D calls that change a body's type or fixtures, each ending in one shared step that
 * gives a dynamic body left without mass a fixed one.
 */
#include "physics/BodyMass.h"

void ApplyZeroDensityMass(b2Body* body) {
    // A body already given 1 kg here also returns, so repeated calls change nothing.
    if (!body || body->GetType() != b2_dynamicBody || body->GetMass() > 0) return;
    b2MassData data;
    data.mass = 1.0f;
    data.center.SetZero();
    data.I = 0.0f;
    body->SetMassData(&data);
}

void SetBodyType(b2Body* body, b2BodyType type) {
    if (!body) return;
    body->SetType(type);
    ApplyZeroDensityMass(body);
}

b2Fixture* AttachFixture(b2Body* body, const b2FixtureDef& def) {
    if (!body || !def.shape) return nullptr;
    b2Fixture* fixture = body->CreateFixture(&def);
    ApplyZeroDensityMass(body);
    return fixture;
}

b2Fixture* AttachFixture(b2Body* body, const b2Shape* shape, float density) {
    if (!shape) return nullptr;
    b2FixtureDef def;
    def.shape = shape;
    def.density = density;
    return AttachFixture(body, def);
}

void DetachFixture(b2Body* body, b2Fixture* fixture) {
    // Box2D destroys a fixture only through the body that owns it.
    if (!body || !fixture || fixture->GetBody() != body) return;
    body->DestroyFixture(fixture);
    ApplyZeroDensityMass(body);
}
