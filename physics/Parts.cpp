/*
 * Builds a piece of debris as a motionless static body with a sprite that follows it, and sets it
 * flying when it dies. Create needs a live world and a layer, and returns at once while a sprite
 * is already held. Deading works on the body and sprite that Create stored.
 */
#include "physics/Parts.h"

#include "engine/Action.h"
#include "engine/Layer.h"
#include "physics/BodyMass.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <box2d/box2d.h>

Parts::Parts(PhysicWorld* world) : BodyObj(OBJ_PARTS, world) {}

void Parts::Create(float x, float y, const char* frame, int /*kind*/) {
    if (!frame || !*frame) return;
    if (!m_world || !m_world->m_world || !m_world->m_layer || m_sprite) return;

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(x, y);
    def.angle = 0;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.gravityScale = 1;
    b2Body* body = m_world->m_world->CreateBody(&def);

    PhysicsSpriteEx* sprite = PhysicsSpriteEx::createFrame(frame);
    if (!sprite) {
        // Without a picture there is nothing to show; leave no invisible body behind either.
        m_world->m_world->DestroyBody(body);
        return;
    }
    m_sprite = sprite;
    eng::Size size = m_sprite->boundingBox().size;
    m_sprite->setScale(1.0f);
    m_sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_sprite->setPosition(eng::Vec2(x * kPixelsPerMetre, y * kPixelsPerMetre));
    m_sprite->setPhysicsBody(body);
    m_world->m_layer->addChild(m_sprite, 2);

    // The picture's outline in metres; w/64 is half the width.
    const float hw = size.width / (2 * kPixelsPerMetre), hh = size.height / (2 * kPixelsPerMetre);
    // A picture of 64 x 32 pixels gives hw = 1 and hh = 0.5, so the corners lie 1 m and 0.5 m from
    // the body's centre. CreateLoop joins the last corner to the first itself.
    b2Vec2 outline[4] = {b2Vec2(-hw, hh), b2Vec2(hw, hh), b2Vec2(hw, -hh), b2Vec2(-hw, -hh)};
    b2ChainShape chain;
    chain.CreateLoop(outline, 4);
    m_fixture = AttachFixture(body, &chain, 0.0f);
    // PreSolve reads the type through this pointer; row 9 of its table is empty, so contacts with
    // birds and walls are disabled.
    PhysicWorld::SetGameObj(m_fixture, this);
}

void Parts::Deading() {
    if (!m_sprite || !m_sprite->m_body) return;
    b2Body* body = m_sprite->m_body;
    // The type must change first, because Box2D ignores a force on a body that is not dynamic.
    SetBodyType(body, b2_dynamicBody);
    if (body->GetType() == b2_dynamicBody) {
        body->SetAwake(true);
        body->ApplyForce(b2Vec2(0.0f, kThrowForce), body->GetWorldCenter(), true);
    }
    m_sprite->runAction(eng::Spawn::create(eng::ScaleTo::create(0.5f, 2.0f), eng::FadeOut::create(0.5f)));
}
