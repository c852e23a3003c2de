#pragma once
// Every change that makes Box2D recompute a body's mass goes through these calls, so that the mass rule the
// game is tuned for holds everywhere: a dynamic body whose fixtures all have density 0 weighs 1 kg at its
// origin and has no rotational inertia (it never spins). Box2D 2.4 would leave such a body massless, and a
// massless dynamic body ignores gravity.
#include <box2d/box2d.h>

// Applies the rule to `body` after Box2D has computed its mass; bodies with real mass are left alone.
void ApplyZeroDensityMass(b2Body* body);

// b2Body::SetType, then the rule.
void SetBodyType(b2Body* body, b2BodyType type);
// b2Body::CreateFixture, then the rule. Null for a null body or shape.
b2Fixture* AttachFixture(b2Body* body, const b2FixtureDef& def);
b2Fixture* AttachFixture(b2Body* body, const b2Shape* shape, float density);
// b2Body::DestroyFixture, then the rule.
void DetachFixture(b2Body* body, b2Fixture* fixture);
