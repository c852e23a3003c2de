#include "physics/GameObj.h"

#include "physics/BodyMass.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <box2d/box2d.h>

// Out of line so that the class's virtual table has one home.
GameObj::~GameObj() = default;

void BodyObj::Destroy() {
    if (!m_world || !m_world->m_world || !m_sprite) return;
    if (b2Body* body = m_sprite->m_body) {
        if (m_fixture) DetachFixture(body, m_fixture);
        m_world->m_world->DestroyBody(body);
        m_sprite->setPhysicsBody(nullptr);
    }
    m_fixture = nullptr;
    // The sprite may still be fading; it must not lead back to an object that is about to be deleted.
    m_sprite->setUserData(nullptr);
    m_sprite->removeFromParentAndCleanup(true);
    m_sprite = nullptr;
}
