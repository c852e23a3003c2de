// Collecting the birds around a bird (the pick under a finger is the board's, tests/board/test_pick.cpp).
#include "PhysicsFixture.h"

#include <list>

namespace {

// Collects the fixtures near a bird through the world's box query and checks which ones
// AroundQueryCallback keeps. aroundFixtures builds the box about a centre, runs the query and
// returns the callback's list.
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world->SetGravity(0);
    }
    std::list<b2Fixture*> aroundFixtures(const b2Vec2& c) {
        AroundQueryCallback q(c);
        b2AABB box;
        // The box reaches 2 m each way: about (10, 20) it spans x 8 to 12, so a bird at x 13 with
        // radius 1.5, starting at 11.5, overlaps it.
        box.lowerBound = c - b2Vec2(2, 2);
        box.upperBound = c + b2Vec2(2, 2);
        world->m_world->QueryAABB(&q, box);
        return q.m_fixtures;
    }
};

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
