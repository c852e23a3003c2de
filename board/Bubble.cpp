/*
 * Builds a bird as a Box2D circle with a sprite on the world's layer, moves it, and releases or
 * removes it. The constructor makes neither body nor sprite, so Create has to run first; until
 * then the methods that need them return early or give a zero position. The sprite owns the link
 * to the body and carries the bird as user data, which is how the delayed static callbacks find it
 * again.
 */
#include "board/Bubble.h"

#include "app/UIHelpers.h"
#include "board/BoardHost.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "physics/BodyMass.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"

#include <box2d/box2d.h>

// Indexed by BUBBLE_COLOR, so order matters: colour 0 is Bird_01.png, but colour 6 is
// bubble_6.png. BUBBLE_COLOR_NONE (9) lies past the end and must not be used as an index.
const char* const g_bubbleFrameNames[kBubbleColorCount] = {
    "Bird_01.png", "Bird_02.png",  "Bird_03.png",  "Bird_04.png",  "Bird_05.png",
    "Bird_06.png", "bubble_6.png", "bubble_7.png", "bubble_8.png",
};

Bubble::Bubble(PhysicWorld* world) : BodyObj(OBJ_BALL, world) {}

b2Body* Bubble::getBody() const { return m_sprite ? m_sprite->m_body : nullptr; }

void Bubble::Create(int& tag, std::string frameName, bool star) {
    // A second call on a bird that has its sprite does nothing and leaves the caller's counter
    // alone.
    if (!m_world || !m_world->m_world || !m_world->m_layer || m_sprite) return;

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0, 0);
    def.angle = 0;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    def.gravityScale = 1;
    b2Body* body = m_world->m_world->CreateBody(&def);
    SetBodyType(body, b2_dynamicBody);

    // The bird keeps the same tag as its sprite, because the board finds the sprite to tint by
    // m_tag. With a counter of 7, both get 7 and the caller is left with 8.
    m_tag = tag;
    m_frameName = frameName;

    // A picture missing from the sheet leaves the bird invisible but whole, so that the board's counts, links
    // and tags stay consistent.
    m_sprite = PhysicsSpriteEx::createFrame(frameName.c_str());
    if (!m_sprite) m_sprite = PhysicsSpriteEx::createEmpty();
    m_sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_sprite->setPosition(eng::Vec2(0, 0));
    m_sprite->setPhysicsBody(body);
    m_sprite->setUserData(this);
    m_world->m_layer->addChild(m_sprite, 0, tag);
    ++tag;

    if (star) {
        // The star picture is cached as a frame on first use, so later star birds find it at once.
        if (eng::Sprite* starSprite = CreateSpriteA("star.png", true)) {
            const eng::Size& size = m_sprite->getContentSize();
            starSprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            starSprite->setPosition(eng::Vec2(size.width / 2, size.height / 2));
            m_sprite->addChild(starSprite);
        }
        m_sprite->setScale(0.8f);
    } else {
        m_sprite->setScale(1.0f);
    }

    b2CircleShape circle;
    circle.m_p.SetZero();
    circle.m_radius = kRadius;
    m_fixture = AttachFixture(body, &circle, 0.0f);
    // Touch picking and the neighbour search get from a fixture back to its bird through this
    // link.
    PhysicWorld::SetGameObj(m_fixture, this);
}

eng::Vec2 Bubble::getPosition() const {
    b2Body* body = getBody();
    if (!body) return eng::Vec2();
    const b2Vec2& p = body->GetPosition();
    return eng::Vec2(p.x * kPixelsPerMetre, p.y * kPixelsPerMetre);
}

void Bubble::setPosition(const eng::Vec2& point, int mode) {
    b2Body* body = getBody();
    if (!body) return;
    const b2Vec2 at(point.x / kPixelsPerMetre, point.y / kPixelsPerMetre);
    // Parking leaves m_pinPos as it was; only the pinning branch below records a point.
    if (mode == 1) {
        SetBodyType(body, b2_staticBody);
        body->SetTransform(at, 0);
        return;
    }
    m_pinPos = point;
    SetBodyType(body, b2_dynamicBody);
    body->SetGravityScale(0);
    body->SetTransform(at, 0);
}

void Bubble::Explode() {
    if (!m_world) return;
    auto* host = dynamic_cast<BoardHost*>(m_world->m_layer);
    if (!host) return;
    eng::Vec2 p = getPosition();
    // GenParts takes metres, so the pixels are divided back. The place is read from the body, so
    // this must run before Dispose.
    host->GenParts(p.x / kPixelsPerMetre, p.y / kPixelsPerMetre, m_frameName.c_str(), 0);
}

void Bubble::dropBubble(float delay) {
    if (!m_sprite) return;
    m_sprite->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFuncN::create(&Bubble::callbackDropBubble)));
}

void Bubble::callbackDropBubble(eng::Node* node) {
    if (!node) return;
    auto* bird = static_cast<Bubble*>(node->getUserData());
    if (!bird) return;
    b2Body* body = bird->getBody();
    if (!body) return;
    SetBodyType(body, b2_dynamicBody);
    auto* host = dynamic_cast<BoardHost*>(bird->m_world ? bird->m_world->m_layer : nullptr);
    eng::RandomSource* random = host ? host->GameRandom() : nullptr;
    float x = 0;
    if (random) {
        // Both draws happen in this order whatever they give, so a fixed seed replays the same drops.
        int r1 = random->Next();
        int r2 = random->Next();
        // The first draw gives 0 to 1 in hundredths, the second the sign: 150 then an odd number
        // gives -0.49, a sideways speed of -0.98 m/s.
        x = static_cast<float>(r1 % 101) / 100.0f;
        if (r2 % 2 != 0) x = -x;
    }
    // Box2D ignores a velocity set on a static body.
    if (body->GetType() != b2_staticBody) {
        body->SetLinearVelocity(b2Vec2(2 * x, -2));
        body->SetAwake(true);
    }
}

void Bubble::removeBubbleAction() {
    m_dead = true;
    m_type = OBJ_BALL;
    if (!m_sprite) return;
    // The callback comes last in the sequence because it deletes the bird.
    m_sprite->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::FadeOut::create(0.1f),
                                              eng::CallFuncN::create(&Bubble::callbackRemoveBubble)));
}

void Bubble::callbackRemoveBubble(eng::Node* node) {
    if (!node) return;
    Dispose(static_cast<Bubble*>(node->getUserData()));
}

void Bubble::Dispose(Bubble* bird) {
    if (!bird) return;
    // The pointer dangles after this call, so Burst reads the position and unlists the bird
    // beforehand.
    bird->Destroy();
    delete bird;
}
