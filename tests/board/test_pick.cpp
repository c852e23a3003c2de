// The bird under a finger: the board's own pick (GetBall), over birds falling, birds parked before their drop,
// and debris.
#include "BoardKit.h"

#include "physics/Parts.h"

namespace {

TEST_F(BoardTest, PicksTheDynamicBirdUnderThePoint) {
    Board(1);
    Bubble* b = Place(0, 10, 20); // radius 1.5 m
    Bubble* parked = Place(0, 20, 20);
    parked->setPosition(eng::Vec2(20 * 32, 20 * 32), 1); // static while waiting to drop
    board()->GenParts(30, 20, g_bubbleFrameNames[0], 0);
    ASSERT_EQ(board()->m_objects.size(), 1u);
    auto* debris = dynamic_cast<Parts*>(*board()->m_objects.begin());
    ASSERT_NE(debris, nullptr);
    debris->Deading(); // dynamic, but a chain has no inside
    const eng::Size box = debris->m_sprite->boundingBox().size;
    const float halfW = box.width / 64, halfH = box.height / 64;

    struct Case {
        b2Vec2 point;
        b2Body* expected;
    } cases[] = {
        {{10, 20}, b->getBody()},    {{11.4f, 20}, b->getBody()},
        {{10, 18.6f}, b->getBody()}, {{11.6f, 20}, nullptr},
        {{11.1f, 21.1f}, nullptr},   {{20, 20}, nullptr},
        {{30, 20}, nullptr},         {{30 + halfW - 0.001f, 20 + halfH - 0.001f}, nullptr},
        {{-50, -50}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(board()->GetBall(c.point), c.expected) << c.point.x << ", " << c.point.y;
}

TEST_F(BoardTest, WhereTwoBirdsOverlapOneOfThemIsPicked) {
    Board(1);
    Bubble* a = Place(0, 10, 20);
    Bubble* b = Place(0, 11, 20);
    b2Body* picked = board()->GetBall(b2Vec2(10.5f, 20));
    EXPECT_TRUE(picked == a->getBody() || picked == b->getBody());
}

} // namespace
