// Contact dispatch: which touching pairs the solver may resolve, decided by the two game objects' types.
#include "PhysicsFixture.h"

#include "physics/Border.h"
#include "physics/Parts.h"

namespace {

class DispatchTest : public PhysicsTest {
protected:
    // A dynamic unit circle at (x, 0) whose fixture carries `obj` (may be null).
    b2Body* circle(float x, GameObj* obj) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, 0);
        b2Body* body = world->m_world->CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = 1;
        b2Fixture* f = body->CreateFixture(&shape, 1);
        PhysicWorld::SetGameObj(f, obj);
        return body;
    }
    b2Contact* contactBetween(b2Body* a, b2Body* b) {
        for (b2Contact* c = world->m_world->GetContactList(); c; c = c->GetNext()) {
            b2Body* ba = c->GetFixtureA()->GetBody();
            b2Body* bb = c->GetFixtureB()->GetBody();
            if ((ba == a && bb == b) || (ba == b && bb == a)) return c;
        }
        return nullptr;
    }
};

constexpr int kNoObject = -100; // the fixture carries no game object at all

struct PairCase {
    int typeA, typeB;
    bool enabled;
};

std::ostream& operator<<(std::ostream& os, const PairCase& c) {
    return os << "[" << c.typeA << "][" << c.typeB << "] " << (c.enabled ? "enabled" : "disabled");
}

class PairDispatch : public DispatchTest, public testing::WithParamInterface<PairCase> {};

// Two overlapping circles; after a step the contact is touching and enabled or disabled as the table says, and
// an enabled contact pushes the circles apart while a disabled one leaves them overlapping.
TEST_P(PairDispatch, DecidesTheContactOfTwoOverlappingObjects) {
    const PairCase& pc = GetParam();
    world->SetGravity(0);
    GameObj a(pc.typeA), b(pc.typeB);
    b2Body* ba = circle(0, pc.typeA == kNoObject ? nullptr : &a);
    b2Body* bb = circle(1.5f, pc.typeB == kNoObject ? nullptr : &b);
    for (int i = 0; i < 5; ++i) {
        step();
        b2Contact* c = contactBetween(ba, bb);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->IsTouching());
        EXPECT_EQ(c->IsEnabled(), pc.enabled) << "step " << i;
    }
    float apart = b2Distance(ba->GetPosition(), bb->GetPosition());
    if (pc.enabled) EXPECT_GT(apart, 1.6f);
    else EXPECT_FLOAT_EQ(apart, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairDispatch,
    testing::Values(
        // birds meet birds, lid, walls, floor and slopes
        PairCase{OBJ_BALL, OBJ_BALL, true}, PairCase{OBJ_BALL, OBJ_TOP, true}, PairCase{OBJ_LEFT, OBJ_BALL, true},
        PairCase{OBJ_BALL, OBJ_RIGHT, true}, PairCase{OBJ_BOTTOM, OBJ_BALL, true},
        PairCase{OBJ_BALL, OBJ_BOTTOM_LEFT, true}, PairCase{OBJ_BOTTOM_RIGHT, OBJ_BALL, true},
        // debris meets nothing; empty entries disable
        PairCase{OBJ_PARTS, OBJ_BALL, false}, PairCase{OBJ_BALL, OBJ_PARTS, false},
        PairCase{OBJ_PARTS, OBJ_PARTS, false}, PairCase{OBJ_PARTS, OBJ_LEFT, false}, PairCase{OBJ_BALL, 8, false},
        PairCase{OBJ_BOTTOM, OBJ_LEFT, false}, PairCase{OBJ_NONE, OBJ_BALL, false}, PairCase{OBJ_NONE, OBJ_NONE, false},
        // no game object, or a type outside the table: left as Box2D made it
        PairCase{OBJ_BALL, kNoObject, true}, PairCase{kNoObject, OBJ_PARTS, true}, PairCase{kNoObject, kNoObject, true},
        PairCase{OBJ_BALL, 10, true}, PairCase{10, OBJ_PARTS, true}, PairCase{OBJ_PARTS, 42, true},
        PairCase{-1, OBJ_PARTS, true}, PairCase{10, 11, true}));

// Box2D keeps contacts whose fattened boxes overlap although the shapes do not touch; such a contact has no
// manifold points and is passed through unchanged, whatever the types.
TEST_F(DispatchTest, APairWithoutManifoldPointsIsLeftAsItIs) {
    world->SetGravity(0);
    GameObj debris(OBJ_PARTS), ball(OBJ_BALL);
    b2Body* a = circle(0, &debris);
    b2Body* b = circle(2.05f, &ball);
    step();
    b2Contact* c = contactBetween(a, b);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetManifold()->pointCount, 0);
    for (bool before : {true, false}) {
        c->SetEnabled(before);
        world->PreSolve(c, nullptr);
        EXPECT_EQ(c->IsEnabled(), before);
    }
    world->PreSolve(nullptr, nullptr); // no contact, no crash
}

TEST_F(DispatchTest, HandlersOnlyEnableOrDisable) {
    world->SetGravity(0);
    b2Body* a = circle(0, nullptr);
    b2Body* b = circle(1.5f, nullptr);
    step();
    b2Contact* c = contactBetween(a, b);
    ASSERT_NE(c, nullptr);
    float friction = c->GetFriction();
    PhysicWorld::DefaultFunc(nullptr, nullptr, c);
    EXPECT_FALSE(c->IsEnabled());
    for (ContactFunc f :
         {&PhysicWorld::BallAndBall, &PhysicWorld::BallAndTop, &PhysicWorld::BallAndLeft, &PhysicWorld::BallAndRight,
          &PhysicWorld::BallAndBottom, &PhysicWorld::BallAndBottomLeft, &PhysicWorld::BallAndBottomRight}) {
        c->SetEnabled(false);
        f(nullptr, nullptr, c);
        EXPECT_TRUE(c->IsEnabled());
        f(nullptr, nullptr, nullptr);
    }
    PhysicWorld::DefaultFunc(nullptr, nullptr, nullptr);
    EXPECT_EQ(c->GetFriction(), friction);
}

// --- what it means in play ---------------------------------------------------------------------------------

class PlayTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        border = keep(new Border(world.get()));
        border->Create();
    }
    float floorY() const { return Border::FloorY(1136) / 32; } // 4 m
    Border* border = nullptr;
};

TEST_F(PlayTest, BirdsRestOnTheFloorAndOnEachOtherAndStayInContact) {
    Bubble* low = bird(10, 8);
    Bubble* high = bird(10, 12);
    step(180);
    EXPECT_NEAR(low->getBody()->GetPosition().y, floorY() + 1.5f, 0.05f);
    EXPECT_NEAR(high->getBody()->GetPosition().y, floorY() + 4.5f, 0.1f);
    EXPECT_NEAR(high->getBody()->GetLinearVelocity().y, 0, 0.05f);
    // Resting on each other however long: the contact is enabled every step.
    for (int i = 0; i < 120; ++i) {
        step();
        int touching = 0;
        for (b2Contact* c = world->m_world->GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching()) continue;
            ++touching;
            EXPECT_TRUE(c->IsEnabled());
        }
        EXPECT_EQ(touching, 2); // floor-low and low-high
    }
}

struct RestCase {
    const char* name;
    float gx, gy;
    // Where the bird's centre comes to rest on the axis the gravity points along, in metres.
    bool alongX;
    float rest;
};

std::ostream& operator<<(std::ostream& os, const RestCase& c) { return os << c.name; }

class RestAgainst : public PlayTest, public testing::WithParamInterface<RestCase> {};

TEST_P(RestAgainst, ABirdRestsAgainstTheEdgeGravityPushesItOnto) {
    const RestCase& rc = GetParam();
    world->m_world->SetGravity(b2Vec2(rc.gx, rc.gy));
    Bubble* b = bird(10, 300);
    step(rc.gy > 0 ? 420 : 240); // the lid is a long way up
    b2Vec2 p = b->getBody()->GetPosition();
    EXPECT_NEAR(rc.alongX ? p.x : p.y, rc.rest, 0.05f) << rc.name;
}

INSTANTIATE_TEST_SUITE_P(Edges, RestAgainst,
                         testing::Values(RestCase{"left wall", -100, 0, true, 1.5f},
                                         RestCase{"right wall", 100, 0, true, 20 - 1.5f},
                                         RestCase{"lid", 0, 100, false, 355 - 1.5f}),
                         [](const testing::TestParamInfo<RestCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(PlayTest, FallingDebrisPassesThroughBirdsAndWalls) {
    Bubble* resting = bird(10, floorY() + 1.5f);
    step(30);
    b2Vec2 before = resting->getBody()->GetPosition();
    Parts* p = keep(new Parts(world.get()));
    p->Create(10, 12, kDebrisFrame, 0);
    p->Deading();
    step(120);
    b2Body* debris = p->m_sprite->m_body;
    EXPECT_LT(debris->GetPosition().y, floorY() - 10) << "through the bird and the floor";
    EXPECT_NEAR(resting->getBody()->GetPosition().x, before.x, 1e-3);
    EXPECT_NEAR(resting->getBody()->GetPosition().y, before.y, 0.02f);

    // Sideways, it leaves through a wall.
    Parts* side = keep(new Parts(world.get()));
    side->Create(19, 20, kDebrisFrame, 0);
    side->Deading();
    side->m_sprite->m_body->SetLinearVelocity(b2Vec2(30, 0));
    step(30);
    EXPECT_GT(side->m_sprite->m_body->GetPosition().x, 20 + 2);
}

TEST_F(PlayTest, ABirdOnDebrisFallsThroughIt) {
    Parts* p = keep(new Parts(world.get()));
    p->Create(10, 20, kDebrisFrame, 0); // still static, as debris is at birth
    Bubble* b = bird(10, 22);
    step(60);
    EXPECT_LT(b->getBody()->GetPosition().y, 15);
    EXPECT_EQ(p->m_sprite->m_body->GetType(), b2_staticBody);
}

} // namespace
