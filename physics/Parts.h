#pragma once
// One piece of debris: a copy of a burst bird's picture that springs up, swells and fades while passing
// through everything. Its outline is a closed chain, which has no area: a touch can never pick it.
#include "physics/GameObj.h"

class PhysicWorld;
class PhysicsSpriteEx;
class b2Fixture;

class Parts : public GameObj {
public:
    // The upward push of the first frame of dying, in newtons: against gravity of 100 m/s² on 1 kg it throws
    // the piece up for one step, after which it falls through the pile.
    static constexpr float kThrowForce = 500.0f;

    explicit Parts(PhysicWorld* world);
    ~Parts() override = default;

    using GameObj::Create;
    // (x, y) in metres; `kind` has no effect. Does nothing for a null or empty frame name.
    void Create(float x, float y, const char* frame, int kind);
    void Deading() override;
    void Destroy() override;

    PhysicWorld* m_world = nullptr;      // not owned
    b2Fixture* m_fixture = nullptr;      // owned by the body
    PhysicsSpriteEx* m_sprite = nullptr; // a child of the game layer, which keeps it alive
};
