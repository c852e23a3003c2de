// The container: six edges with their markers, on windows of different heights, and a long run in which no bird
// gets out.
#include "PhysicsFixture.h"

#include "physics/Border.h"

#include <cmath>

namespace {

using BorderTest = PhysicsTest;

// The field is a pointer to member, so one loop can read each of the border's fixtures in turn and
// name the failing one in the trace.
struct Edge {
    b2Fixture* Border::*field;
    const char* name;
    float x1, y1, x2, y2; // pixels, with W and B filled in below
    int type;
};

// The expected floor height is written out rather than computed, so Border::FloorY is checked
// against independent numbers: 1136 gives 128 and 1280 gives 200, half of the extra 144 pixels.
struct WindowCase {
    float w, h, floorY;
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) { return os << c.w << " x " << c.h; }

class BorderGeometry : public BorderTest, public testing::WithParamInterface<WindowCase> {};

// The window size is set before the border is made, because the expected edges follow from it.
TEST_P(BorderGeometry, SixEdgesOnTheGroundBodyWithTheirMarkers) {
    const WindowCase& wc = GetParam();
    SetWindow(wc.w, wc.h);
    Border* border = keep(new Border(world.get()));
    EXPECT_EQ(border->m_type, OBJ_TOP);
    EXPECT_EQ(border->m_tag, -1);
    EXPECT_EQ(border->m_top, nullptr);
    border->Create();

    // For a 640 x 1280 window B is 200: the floor runs from x 150 to 490, each slope climbs from
    // 200 to 264 at its wall, and the walls go on from there up to the lid at 11360.
    const float W = wc.w, B = wc.floorY;
    EXPECT_FLOAT_EQ(Border::FloorY(wc.h), B);
    const Edge edges[] = {
        {&Border::m_top, "lid", 0, 11360, W, 11360, OBJ_TOP},
        {&Border::m_bottom, "floor", W / 2 - 170, B, W / 2 + 170, B, OBJ_BOTTOM},
        {&Border::m_bottomLeft, "left slope", 0, B + 64, W / 2 - 170, B, OBJ_BOTTOM_LEFT},
        {&Border::m_bottomRight, "right slope", W / 2 + 170, B, W, B + 64, OBJ_BOTTOM_RIGHT},
        {&Border::m_left, "left wall", 0, B + 64, 0, 11360, OBJ_LEFT},
        {&Border::m_right, "right wall", W, B + 64, W, 11360, OBJ_RIGHT},
    };
    // Counting the ground body's fixtures catches a surplus edge, which the loop over the six
    // fields would not notice.
    int count = 0;
    for (b2Fixture* f = world->m_groundBody->GetFixtureList(); f; f = f->GetNext()) ++count;
    EXPECT_EQ(count, 6);
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        b2Fixture* f = border->*e.field;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetBody(), world->m_groundBody);
        EXPECT_EQ(f->GetDensity(), 0);
        ASSERT_EQ(f->GetType(), b2Shape::e_edge);
        // The cast relies on the shape type asserted just above, which ends the test before a
        // wrong type could be read.
        auto* edge = static_cast<b2EdgeShape*>(f->GetShape());
        EXPECT_FALSE(edge->m_oneSided);
        EXPECT_FLOAT_EQ(edge->m_radius, 0.01f);
        // Vertices are stored in metres, 32 pixels each. The y checks are looser because near
        // 11360 neighbouring floats already lie about 0.001 apart.
        EXPECT_NEAR(edge->m_vertex1.x * 32, e.x1, 1e-3);
        EXPECT_NEAR(edge->m_vertex1.y * 32, e.y1, 1e-2);
        EXPECT_NEAR(edge->m_vertex2.x * 32, e.x2, 1e-3);
        EXPECT_NEAR(edge->m_vertex2.y * 32, e.y2, 1e-2);
        GameObj* marker = PhysicWorld::GetGameObj(f);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->m_type, e.type);
        EXPECT_EQ(marker->m_tag, -1);
        // The lid carries the Border itself as its marker. The other edges need separate objects,
        // since one game object has a single type and each edge must report its own.
        if (e.type == OBJ_TOP) EXPECT_EQ(marker, border);
        else EXPECT_NE(marker, border);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, BorderGeometry,
                         testing::Values(WindowCase{640, 1136, 128}, WindowCase{640, 1280, 200},
                                         WindowCase{768, 1136, 128}, WindowCase{710, 1136, 128}));

TEST_F(BorderTest, DestroyRemovesEveryEdgeAndCanBeRepeated) {
    Border* border = keep(new Border(world.get()));
    border->Create();
    border->Destroy();
    EXPECT_EQ(world->m_groundBody->GetFixtureList(), nullptr);
    for (b2Fixture* f : {border->m_top, border->m_bottom, border->m_bottomLeft, border->m_bottomRight, border->m_left,
                         border->m_right})
        EXPECT_EQ(f, nullptr);
    // The fields are null by now, so the second call must find nothing to remove.
    border->Destroy();
    // Built again after a Destroy, and a second Create does not leave the first edges behind.
    border->Create();
    border->Create();
    int count = 0;
    for (b2Fixture* f = world->m_groundBody->GetFixtureList(); f; f = f->GetNext()) ++count;
    EXPECT_EQ(count, 6);

    // One border has a world but no edges, the other has no world at all; each call on them must
    // return without touching a fixture.
    Border unbuilt(world.get());
    unbuilt.Destroy();
    Border worldless(nullptr);
    worldless.Create();
    worldless.ShiftDown(100);
    worldless.Destroy();
    EXPECT_EQ(worldless.m_top, nullptr);
}

TEST_F(BorderTest, ShiftDownMovesTheLid) {
    Border* border = keep(new Border(world.get()));
    border->Create();
    // The argument is the lid's new height in pixels, not a distance: 2000 puts it at 62.5 m.
    border->ShiftDown(2000);
    auto* lid = static_cast<b2EdgeShape*>(border->m_top->GetShape());
    EXPECT_FLOAT_EQ(lid->m_vertex1.y * 32, 2000);
    EXPECT_FLOAT_EQ(lid->m_vertex2.x * 32, 640);
    // The moved lid must still carry its marker, or contacts with it could no longer be told apart
    // by type. The count below shows that the old lid is gone.
    EXPECT_EQ(PhysicWorld::GetGameObj(border->m_top), border);
    int count = 0;
    for (b2Fixture* f = world->m_groundBody->GetFixtureList(); f; f = f->GetNext()) ++count;
    EXPECT_EQ(count, 6);

    // Positive gravity pulls upwards. A bird's radius is 48 pixels, so its centre stops at 1952.
    world->SetGravity(100);
    Bubble* b = bird(10, 40);
    step(120);
    EXPECT_NEAR(b->getPosition().y, 2000 - 48, 1);
}

TEST_F(BorderTest, ABirdOnTheLeftSlopeSlidesDownOntoTheFloor) {
    Border* border = keep(new Border(world.get()));
    border->Create();
    // At x 1.6 m a bird of radius 1.5 m clears the wall by 0.1 m.
    Bubble* b = bird(1.6f, (128 + 64 + 48 + 4) / 32.0f); // just above the slope's top, by the wall
    float lowest = 1e9f;
    for (int i = 0; i < 300; ++i) {
        step();
        lowest = std::min(lowest, b->getPosition().y);
    }
    eng::Vec2 p = b->getPosition();
    EXPECT_NEAR(p.y, 128 + 48, 1) << "resting on the floor";
    EXPECT_GE(p.x, 320 - 170);
    EXPECT_LE(p.x, 320 + 170);
    EXPECT_GT(lowest, 128 + 48 - 2) << "never sank into the floor";
}

// Birds are thrown about by gravity that turns left and right, flips up to the lid and back, as tilting and
// shaking do; every bird stays inside the walls, above the floor and below the lid throughout.
TEST_F(BorderTest, NoBirdEscapesOverALongRunWithTiltedGravity) {
    for (float h : {1136.0f, 1280.0f}) {
        SCOPED_TRACE(h);
        SetWindow(640, h);
        // A fresh board for each window, the previous one taken down in the board's order.
        for (auto& obj : objects) obj->Destroy();
        // The objects point to their world, so they are destroyed and deleted before it is
        // replaced.
        objects.clear();
        world = std::make_unique<PhysicWorld>(layer);

        Border* border = keep(new Border(world.get()));
        border->Create();
        const float floorY = Border::FloorY(h) / 32;
        std::vector<Bubble*> birds;
        // Eight columns span x 2 to 17.4 m. They are 2.2 m apart while a bird is 3 m wide, so
        // neighbours start overlapped and the solver has to push them apart.
        for (int i = 0; i < 80; ++i) birds.push_back(bird(2 + (i % 8) * 2.2f, floorY + 4 + (i / 8) * 3.1f));

        const b2Vec2 gravities[] = {{0, -100}, {-70, -70}, {90, -40}, {0, 100},  {0, -100},
                                    {-100, 0}, {100, 0},   {30, 95},  {-95, 30}, {0, -100}};
        int worst = 0;
        for (const b2Vec2& g : gravities) {
            // Set on the Box2D world directly, because these gravities have a sideways part.
            world->m_world->SetGravity(g);
            for (int i = 0; i < 150; ++i) {
                step();
                for (Bubble* b : birds) {
                    b2Vec2 p = b->getBody()->GetPosition();
                    // The limits apply to a bird's centre, in metres: 640 / 32 = 20 for the right
                    // wall and 11360 / 32 = 355 for the lid.
                    bool inside = p.x > 0 && p.x < 20 && p.y > floorY && p.y < 355;
                    // Counts one for each bird and step spent outside; it is not a distance.
                    if (!inside) ++worst;
                }
            }
        }
        EXPECT_EQ(worst, 0);
        // An exact comparison holds because fixtures of density 0 give a body no rotational
        // inertia, so contacts cannot turn it.
        for (Bubble* b : birds) EXPECT_EQ(b->getBody()->GetAngle(), 0);
    }
}

} // namespace
