// Picking the bird under a finger and collecting the birds around a bird.
#include "PhysicsFixture.h"

#include "physics/Parts.h"

#include <cmath>
#include <list>

namespace {

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world->SetGravity(0);
    }
    // Picking as the board does it: the box point ± 0.001 m.
    b2Fixture* pick(const b2Vec2& p) {
        QueryCallback q(p);
        b2AABB box;
        box.lowerBound = p - b2Vec2(0.001f, 0.001f);
        box.upperBound = p + b2Vec2(0.001f, 0.001f);
        world->m_world->QueryAABB(&q, box);
        return q.m_fixtureFound;
    }
    std::list<b2Fixture*> aroundFixtures(const b2Vec2& c) {
        AroundQueryCallback q(c);
        b2AABB box;
        box.lowerBound = c - b2Vec2(2, 2);
        box.upperBound = c + b2Vec2(2, 2);
        world->m_world->QueryAABB(&q, box);
        return q.m_fixtures;
    }
};

TEST_F(QueryTest, PicksTheDynamicCircleUnderThePoint) {
    Bubble* b = bird(10, 20);
    Bubble* parked = bird(20, 20);
    parked->setPosition(eng::Vec2(20 * 32, 20 * 32), 1); // static while waiting to drop
    Parts* debris = keep(new Parts(world.get()));
    debris->Create(30, 20, kDebrisFrame, 0);
    debris->Deading(); // dynamic, but a chain has no inside

    struct Case {
        b2Vec2 point;
        b2Fixture* expected;
    } cases[] = {
        {{10, 20}, b->m_fixture}, {{11.4f, 20}, b->m_fixture},   {{10, 18.6f}, b->m_fixture},
        {{11.6f, 20}, nullptr},   {{11.1f, 21.1f}, nullptr},     {{20, 20}, nullptr},
        {{30, 20}, nullptr},      {{30.999f, 20.499f}, nullptr}, {{-50, -50}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(pick(c.point), c.expected) << c.point.x << ", " << c.point.y;
}

TEST_F(QueryTest, WhereTwoBirdsOverlapOneOfThemIsPicked) {
    Bubble* a = bird(10, 20);
    Bubble* b = bird(11, 20);
    b2Fixture* f = pick(b2Vec2(10.5f, 20));
    EXPECT_TRUE(f == a->m_fixture || f == b->m_fixture);
}

TEST_F(QueryTest, AroundLeavesOutTheBirdItselfAndBodiesThatDoNotMove) {
    Bubble* centre = bird(10, 20);
    Bubble* right = bird(13, 20);
    Bubble* parked = bird(10, 23);
    parked->setPosition(eng::Vec2(10 * 32, 23 * 32), 1);
    Bubble* left = bird(7, 20);
    std::list<b2Fixture*> fixtures = aroundFixtures(centre->getBody()->GetPosition());
    EXPECT_EQ(fixtures.size(), 2u);
    for (b2Fixture* f : fixtures) EXPECT_TRUE(f == right->m_fixture || f == left->m_fixture);

    // Alone on the board: nothing around.
    right->Destroy();
    left->Destroy();
    EXPECT_TRUE(aroundFixtures(centre->getBody()->GetPosition()).empty());
}

} // namespace
