// The world itself: construction, the handler table, gravity, the ray, the destruction listener, and the mass
// rule for bodies whose fixtures all have density 0.
#include "PhysicsFixture.h"

#include "physics/BodyMass.h"
#include "physics/Parts.h"

#include <cmath>
#include <set>
#include <utility>

namespace {

using WorldTest = PhysicsTest;

TEST_F(WorldTest, StartsWithDownwardGravityAStaticGroundAndItselfAsContactListener) {
    ASSERT_NE(world->m_world, nullptr);
    EXPECT_EQ(world->m_layer, layer);
    EXPECT_EQ(world->m_world->GetGravity(), b2Vec2(0, -100));
    EXPECT_TRUE(world->m_world->GetAllowSleeping());
    ASSERT_NE(world->m_groundBody, nullptr);
    EXPECT_EQ(world->m_groundBody->GetType(), b2_staticBody);
    EXPECT_EQ(world->m_groundBody->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(world->m_groundBody->GetFixtureList(), nullptr);
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
    EXPECT_EQ(world->m_destructionListener.m_owner, world.get());

    world->SetGravity(-30);
    EXPECT_EQ(world->m_world->GetGravity(), b2Vec2(0, -30));
}

TEST_F(WorldTest, HandlerTableHoldsExactlyTheBirdPairsBothWays) {
    const std::set<std::pair<int, int>> expected = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}, {1, 4}, {4, 1},
                                                    {1, 5}, {5, 1}, {1, 6}, {6, 1}, {1, 7}, {7, 1}};
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            SCOPED_TRACE(testing::Message() << "[" << a << "][" << b << "]");
            EXPECT_EQ(world->m_funcTable[a][b] != nullptr, expected.count({a, b}) == 1);
            EXPECT_NE(world->m_funcTable[a][b], &PhysicWorld::DefaultFunc);
        }
    EXPECT_EQ(world->m_funcTable[1][1], &PhysicWorld::BallAndBall);
    EXPECT_EQ(world->m_funcTable[2][1], &PhysicWorld::BallAndTop);
    EXPECT_EQ(world->m_funcTable[1][3], &PhysicWorld::BallAndLeft);
    EXPECT_EQ(world->m_funcTable[4][1], &PhysicWorld::BallAndRight);
    EXPECT_EQ(world->m_funcTable[1][5], &PhysicWorld::BallAndBottom);
    EXPECT_EQ(world->m_funcTable[6][1], &PhysicWorld::BallAndBottomLeft);
    EXPECT_EQ(world->m_funcTable[1][7], &PhysicWorld::BallAndBottomRight);

    // initFunc rebuilds the same table from scratch.
    world->m_funcTable[9][9] = &PhysicWorld::DefaultFunc;
    world->initFunc();
    EXPECT_EQ(world->m_funcTable[9][9], nullptr);
    EXPECT_EQ(world->m_funcTable[1][1], &PhysicWorld::BallAndBall);
}

struct RayHits : b2RayCastCallback {
    float ReportFixture(b2Fixture* /*fixture*/, const b2Vec2& point, const b2Vec2&, float /*fraction*/) override {
        hits.push_back(point);
        return 1; // every hit along the whole ray
    }
    std::vector<b2Vec2> hits;
};

TEST_F(WorldTest, RayRunsVerticallyThroughTheScreenAtLayerX) {
    bird(10, 20);  // x = 320 px
    bird(10, -40); // below the ray's end at -31.25 m
    bird(20, 0);
    RayHits hits;
    world->RayCast(&hits, 320);
    ASSERT_EQ(hits.hits.size(), 1u);
    EXPECT_NEAR(hits.hits[0].x, 10, 1e-5);
    EXPECT_NEAR(hits.hits[0].y, 21.5, 1e-4); // the top of the bird: the ray comes from above
    world->RayCast(nullptr, 320);            // no callback, no crash
}

struct CountingWorld : PhysicWorld {
    using PhysicWorld::PhysicWorld;
    void JointDestroyed(b2Joint*) override { ++joints; }
    int joints = 0;
};

TEST_F(WorldTest, AJointRemovedWithItsBodyIsReportedToTheWorld) {
    CountingWorld counting(layer);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* a = counting.m_world->CreateBody(&def);
    b2Body* b = counting.m_world->CreateBody(&def);
    b2DistanceJointDef joint;
    joint.Initialize(a, b, b2Vec2(0, 0), b2Vec2(1, 0));
    counting.m_world->CreateJoint(&joint);
    counting.m_world->DestroyBody(a);
    EXPECT_EQ(counting.joints, 1);
}

// --- the mass of bodies whose fixtures all have density 0 -------------------------------------------------

TEST_F(WorldTest, ABirdWeighsOneKilogramAtItsCentreAndCannotSpin) {
    Bubble* b = bird(10, 20);
    b2Body* body = b->getBody();
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
    EXPECT_FLOAT_EQ(body->GetInertia(), 0);
    EXPECT_EQ(body->GetLocalCenter(), b2Vec2(0, 0));

    // Box2D alone would leave it massless, and a massless dynamic body ignores gravity.
    body->ResetMassData();
    EXPECT_FLOAT_EQ(body->GetMass(), 0);
    ApplyZeroDensityMass(body);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
}

TEST_F(WorldTest, ABirdFallsUnderGravity) {
    Bubble* b = bird(10, 100);
    step(30);
    b2Body* body = b->getBody();
    EXPECT_NEAR(body->GetLinearVelocity().y, -50, 1e-3); // 100 m/s² for half a second
    EXPECT_NEAR(body->GetLinearVelocity().x, 0, 1e-6);
    EXPECT_LT(body->GetPosition().y, 100 - 12); // about g t² / 2 = 12.5 m
}

TEST_F(WorldTest, ABirdKnockedSidewaysStaysUpright) {
    world->SetGravity(0);
    Bubble* resting = bird(10, 20);
    Bubble* striker = bird(4, 21.2); // hits above the centre: friction would set both turning
    striker->getBody()->SetLinearVelocity(b2Vec2(20, 0));
    // A push off the centre gives no turn either.
    resting->getBody()->ApplyLinearImpulse(b2Vec2(0, 3), b2Vec2(11.5, 20), true);
    bool touched = false;
    for (int i = 0; i < 60; ++i) {
        step();
        touched = touched || b2Distance(striker->getBody()->GetPosition(), resting->getBody()->GetPosition()) < 3.05f;
        EXPECT_EQ(resting->getBody()->GetAngle(), 0);
        EXPECT_EQ(striker->getBody()->GetAngle(), 0);
        EXPECT_EQ(resting->getBody()->GetAngularVelocity(), 0);
    }
    EXPECT_TRUE(touched);
    EXPECT_GT(resting->getBody()->GetLinearVelocity().x, 1); // the knock did move it
}

TEST_F(WorldTest, DebrisPushedUpRisesForOneStepThenFalls) {
    Parts* p = keep(new Parts(world.get()));
    p->Create(10, 20, kDebrisFrame, 0);
    p->Deading();
    b2Body* body = p->m_sprite->m_body;
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
    EXPECT_FLOAT_EQ(body->GetInertia(), 0);

    step();
    float vy = body->GetLinearVelocity().y;
    EXPECT_NEAR(vy, (500 - 100) * kDt, 1e-3); // the push acts for this one step
    EXPECT_GT(body->GetPosition().y, 20);
    for (int i = 0; i < 60; ++i) { // a second, before Box2D's speed cap of 2 m per step matters
        step();
        float now = body->GetLinearVelocity().y;
        EXPECT_NEAR(now, vy - 100 * kDt, 1e-3); // from here on gravity alone
        vy = now;
        EXPECT_EQ(body->GetAngle(), 0);
    }
    EXPECT_LT(body->GetPosition().y, 20);
}

// Every change that recomputes mass keeps the rule, and real density still counts.
TEST_F(WorldTest, TheRuleHoldsAfterEveryMassChange) {
    b2BodyDef def;
    b2Body* body = world->m_world->CreateBody(&def);
    b2CircleShape unit;
    unit.m_radius = 1;
    b2CircleShape offCentre;
    offCentre.m_radius = 1;
    offCentre.m_p.Set(3, 0);

    AttachFixture(body, &unit, 0);
    EXPECT_FLOAT_EQ(body->GetMass(), 0) << "static bodies have no mass";
    SetBodyType(body, b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);

    b2Fixture* ghost = AttachFixture(body, &offCentre, 0);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
    EXPECT_EQ(body->GetLocalCenter(), b2Vec2(0, 0)) << "at the origin, not the shapes' centre";
    DetachFixture(body, ghost);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);

    b2Fixture* dense = AttachFixture(body, &unit, 2);
    EXPECT_NEAR(body->GetMass(), 2 * b2_pi, 1e-4) << "real density is Box2D's business";
    EXPECT_GT(body->GetInertia(), 0);
    DetachFixture(body, dense);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);
    EXPECT_FLOAT_EQ(body->GetInertia(), 0);

    SetBodyType(body, b2_staticBody);
    EXPECT_FLOAT_EQ(body->GetMass(), 0);
    SetBodyType(body, b2_kinematicBody);
    EXPECT_FLOAT_EQ(body->GetMass(), 0);
    SetBodyType(body, b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetMass(), 1);

    // Null bodies, shapes and foreign fixtures are ignored.
    SetBodyType(nullptr, b2_dynamicBody);
    EXPECT_EQ(AttachFixture(nullptr, &unit, 0), nullptr);
    EXPECT_EQ(AttachFixture(body, nullptr, 0), nullptr);
    b2Body* other = world->m_world->CreateBody(&def);
    b2Fixture* foreign = AttachFixture(other, &unit, 0);
    DetachFixture(body, foreign);
    EXPECT_EQ(other->GetFixtureList(), foreign);
    DetachFixture(body, nullptr);
}

TEST_F(WorldTest, DeletingTheWorldFreesBodiesStillInIt) {
    // A bird whose body is left in the world: Box2D frees the body (the sanitizer reports no leak), the bird
    // object is its owner's to delete, and its sprite stays with the layer.
    std::unique_ptr<Bubble> b(new Bubble(world.get()));
    b->Create(tagCounter, g_bubbleFrameNames[1], false);
    world.reset();
    b->m_sprite->setPhysicsBody(nullptr); // its body went with the world
    EXPECT_NE(layer->getChildByTag(1000), nullptr);
}

} // namespace
