// Debris: built static on a chain loop, thrown up on its first frame of dying, swelling and fading, removed.
#include "PhysicsFixture.h"

#include "engine/Action.h"
#include "physics/Parts.h"
#include "physics/PhysicsSpriteEx.h"

namespace {

using PartsTest = PhysicsTest;

TEST_F(PartsTest, CreateBuildsAStaticChainAroundThePicture) {
    Parts* p = keep(new Parts(world.get()));
    EXPECT_EQ(p->m_type, OBJ_PARTS);
    EXPECT_EQ(p->m_tag, -1);
    EXPECT_EQ(p->m_sprite, nullptr);
    p->Create(10, 20, kDebrisFrame, 7);

    ASSERT_NE(p->m_sprite, nullptr);
    EXPECT_EQ(p->m_sprite->getParent(), layer);
    EXPECT_EQ(p->m_sprite->getZOrder(), 2);
    // Debris takes no tag from the board's counter, so a search by a bird's tag cannot return it.
    EXPECT_EQ(p->m_sprite->getTag(), -1);
    EXPECT_EQ(p->m_sprite->getScale(), 1.0f);
    EXPECT_EQ(p->m_sprite->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(p->m_sprite->getPosition(), eng::Vec2(320, 640));

    b2Body* body = p->m_sprite->m_body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 20));
    EXPECT_EQ(body->GetAngle(), 0);
    ASSERT_NE(p->m_fixture, nullptr);
    EXPECT_EQ(p->m_fixture->GetBody(), body);
    // Contact dispatch reads the type from this object; it is what lets birds and walls ignore the
    // debris.
    EXPECT_EQ(PhysicWorld::GetGameObj(p->m_fixture), p);
    EXPECT_EQ(p->m_fixture->GetDensity(), 0);
    ASSERT_EQ(p->m_fixture->GetType(), b2Shape::e_chain);
    auto* chain = static_cast<b2ChainShape*>(p->m_fixture->GetShape());
    // A closed loop of the picture's four corners (64 x 32 px: 1 m x 0.5 m either side).
    ASSERT_EQ(chain->m_count, 5);
    // Box2D closes a loop by storing the first corner again at the end, hence five points for four
    // corners. Half of 64 pixels is 1 m and half of 32 is 0.5 m.
    const b2Vec2 corners[] = {{-1, 0.5f}, {1, 0.5f}, {1, -0.5f}, {-1, -0.5f}, {-1, 0.5f}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(chain->m_vertices[i], corners[i]) << i;

    // Drawn on its body.
    eng::Vec2 centre = p->m_sprite->nodeToParentTransform().apply(eng::Vec2(32, 16));
    EXPECT_NEAR(centre.x, 320, 1e-3);
    EXPECT_NEAR(centre.y, 640, 1e-3);
}

TEST_F(PartsTest, WithoutAPictureThereIsNoDebrisAndDyingOrRemovingDoesNothing) {
    // The cast gives all the list's entries one type; a bare nullptr beside string literals would
    // not compile here.
    for (const char* frame : {static_cast<const char*>(nullptr), "", "missing.png"}) {
        Parts p(world.get());
        p.Create(10, 20, frame, 0);
        EXPECT_EQ(p.m_sprite, nullptr);
        EXPECT_EQ(p.m_fixture, nullptr);
        // Only the ground body may remain.
        EXPECT_EQ(world->m_world->GetBodyCount(), 1) << "no body left behind";
        p.Deading();
        p.Destroy();
    }
    EXPECT_TRUE(layer->getChildren().empty());
    Parts worldless(nullptr);
    worldless.Create(1, 1, kDebrisFrame, 0);
    worldless.Deading();
    worldless.Destroy();
    EXPECT_EQ(worldless.m_sprite, nullptr);
}

TEST_F(PartsTest, DyingThrowsItUpAndItSwellsAndFades) {
    Parts* p = keep(new Parts(world.get()));
    p->Create(10, 20, kDebrisFrame, 0);
    p->Deading();
    b2Body* body = p->m_sprite->m_body;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(body->IsAwake());
    // Swelling and fading run as one combined action.
    EXPECT_EQ(p->m_sprite->numberOfRunningActions(), 1u);
    step();
    // Box2D clears forces after each step, so the push lasts for one: (500 - 100) / 60 is about
    // 6.67 m/s, after which gravity alone acts.
    EXPECT_NEAR(body->GetLinearVelocity().y, (500 - 100) / 60.0f, 1e-3); // 500 N up on 1 kg, for one step
    EXPECT_EQ(body->GetLinearVelocity().x, 0);

    frames(15);
    EXPECT_GT(p->m_sprite->getScale(), 1.2f);
    EXPECT_LT(p->m_sprite->getOpacity(), 200);
    frames(20);
    // The action ends with the sprite still in place, doubled in size and invisible; dying does
    // not remove the debris, so Destroy has to be called for that.
    EXPECT_FLOAT_EQ(p->m_sprite->getScale(), 2.0f);
    EXPECT_EQ(p->m_sprite->getOpacity(), 0);
}

TEST_F(PartsTest, DestroyRemovesBodyAndSpriteOnce) {
    Parts* p = keep(new Parts(world.get()));
    p->Create(10, 20, kDebrisFrame, 0);
    // Destroy is called while the swelling and fading are still running, so it must also cope with
    // a sprite in mid-action.
    p->Deading();
    step(5);
    EXPECT_EQ(world->m_world->GetBodyCount(), 2);
    p->Destroy();
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(p->m_sprite, nullptr);
    EXPECT_EQ(p->m_fixture, nullptr);
    p->Destroy();
    // Dying after removal finds no sprite and must do nothing.
    p->Deading();
    // Further frames give any action left behind the chance to run on the removed sprite.
    frames(2);
}

} // namespace
