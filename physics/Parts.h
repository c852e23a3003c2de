#pragma once
// One piece of debris: a copy of a burst bird's picture that springs up, swells and fades while passing
// through everything. Its outline is a closed chain, which has no area: a touch can never pick it.
#include "physics/GameObj.h"

class Parts : public BodyObj {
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
    // Destroy() is the one of BodyObj: fixture, body and sprite go.
};
