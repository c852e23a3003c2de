// Birds: two-phase creation, links, parking and pinning, dropping, explosion hand-off, removal, and the sprite
// that follows its body.
#include "PhysicsFixture.h"

#include "engine/FileUtils.h"
#include "physics/PhysicsSpriteEx.h"
#include "tests/support/TempDir.h"

#include <SDL_image.h>

#include <cmath>
#include <unistd.h>

namespace {

using BubbleTest = PhysicsTest;

TEST_F(BubbleTest, ConstructionOnlyStoresDefaults) {
    Bubble b(world.get());
    EXPECT_EQ(b.m_type, OBJ_BALL);
    EXPECT_EQ(b.m_world, world.get());
    EXPECT_EQ(b.m_bubbleColor, BUBBLE_COLOR_NONE);
    EXPECT_EQ(b.m_pinPos, eng::Vec2(0, 0));
    EXPECT_TRUE(b.m_links.empty());
    EXPECT_TRUE(b.m_frameName.empty());
    EXPECT_EQ(b.m_tag, -1);
    EXPECT_FALSE(b.m_dead);
    EXPECT_EQ(b.m_deadTime, 0);
    EXPECT_EQ(b.m_sprite, nullptr);
    EXPECT_EQ(b.m_fixture, nullptr);
    // The one body is the world's own ground body; the constructor adds none.
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
}

TEST_F(BubbleTest, FrameNamesByColour) {
    const char* expected[] = {"Bird_01.png", "Bird_02.png",  "Bird_03.png",  "Bird_04.png", "Bird_05.png",
                              "Bird_06.png", "bubble_6.png", "bubble_7.png", "bubble_8.png"};
    // The expected list has nine names, so it must grow along with kBubbleColorCount.
    for (int i = 0; i < kBubbleColorCount; ++i) EXPECT_STREQ(g_bubbleFrameNames[i], expected[i]);
    EXPECT_EQ(BUBBLE_COLOR_8, 8);
    // NONE is one past the last colour, so it must not be used as an index into the frame names.
    EXPECT_EQ(BUBBLE_COLOR_NONE, 9);
}

TEST_F(BubbleTest, CreateBuildsADynamicCircleAndATaggedSpriteThatFindEachOther) {
    Bubble* b = keep(new Bubble(world.get()));
    // The counter is passed by reference: the bird takes its current value as its tag and leaves
    // it one higher for the next bird.
    b->Create(tagCounter, g_bubbleFrameNames[3], false);
    EXPECT_EQ(tagCounter, 1001);
    EXPECT_EQ(b->m_tag, 1000);
    EXPECT_EQ(b->m_frameName, "Bird_04.png");

    ASSERT_NE(b->m_sprite, nullptr);
    EXPECT_EQ(layer->getChildByTag(1000), b->m_sprite);
    EXPECT_EQ(b->m_sprite->getZOrder(), 0);
    // The bird is reachable from both sides: callbacks that receive a node find it through the
    // sprite's user data, and contacts find it through the fixture.
    EXPECT_EQ(b->m_sprite->getUserData(), b);
    EXPECT_EQ(b->m_sprite->getScale(), 1.0f);
    EXPECT_EQ(b->m_sprite->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(b->m_sprite->getChildren().empty());
    EXPECT_EQ(b->m_sprite->getSpriteFrame(), eng::SpriteFrameCache::getInstance()->spriteFrameByName("Bird_04.png"));

    ASSERT_NE(b->m_fixture, nullptr);
    b2Body* body = b->m_fixture->GetBody();
    EXPECT_EQ(b->m_sprite->m_body, body);
    EXPECT_EQ(PhysicWorld::GetGameObj(b->m_fixture), b);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // Create takes no position, so the body starts at the origin until it is moved.
    EXPECT_EQ(body->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetGravityScale(), 1);
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_EQ(b->m_fixture->GetType(), b2Shape::e_circle);
    // 1.5 m is 48 pixels, half the width of the 96-pixel picture.
    EXPECT_EQ(b->m_fixture->GetShape()->m_radius, 1.5f);
    // With no density the circle adds no mass of its own; the body still weighs 1, as other tests
    // here check, so the bird's mass does not depend on its radius.
    EXPECT_EQ(b->m_fixture->GetDensity(), 0);
    EXPECT_FLOAT_EQ(b->m_fixture->GetFriction(), 0.2f);
    EXPECT_EQ(b->m_fixture->GetRestitution(), 0);

    // Each Create consumes one tag, so tags are unique on the board.
    Bubble* second = keep(new Bubble(world.get()));
    second->Create(tagCounter, g_bubbleFrameNames[0], false);
    EXPECT_EQ(second->m_tag, 1001);
    EXPECT_EQ(tagCounter, 1002);
}

TEST_F(BubbleTest, AStarBirdWearsAStarAndIsDrawnSmallerButCollidesTheSame) {
    Bubble* b = bird(10, 20, true);
    EXPECT_EQ(b->m_sprite->getScale(), 0.8f);
    ASSERT_EQ(b->m_sprite->getChildren().size(), 1u);
    auto* star = static_cast<eng::Sprite*>(b->m_sprite->getChildren()[0]);
    EXPECT_EQ(star->getSpriteFrame(), eng::SpriteFrameCache::getInstance()->spriteFrameByName("star.png"));
    // The star is a child of the sprite, so its position is in the picture's unscaled pixels,
    // where (48, 48) is the middle, and it shrinks together with the bird.
    EXPECT_EQ(star->getPosition(), eng::Vec2(48, 48));
    EXPECT_EQ(star->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(b->m_fixture->GetShape()->m_radius, 1.5f);
    // Drawn at 0.8, still centred on its body.
    eng::Vec2 centre = b->m_sprite->nodeToParentTransform().apply(eng::Vec2(48, 48));
    EXPECT_NEAR(centre.x, 320, 1e-3);
    EXPECT_NEAR(centre.y, 640, 1e-3);
}

TEST_F(BubbleTest, AMissingPictureGivesAnInvisibleButWholeBird) {
    Bubble* b = keep(new Bubble(world.get()));
    // A missing frame must not stop creation: the bird gets an empty sprite but still takes a tag
    // and a body, so the board's physics and lookups by tag go on working.
    b->Create(tagCounter, "no_such_bird.png", false);
    ASSERT_NE(b->m_sprite, nullptr);
    EXPECT_EQ(b->m_sprite->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(layer->getChildByTag(1000), b->m_sprite);
    EXPECT_EQ(tagCounter, 1001);
    EXPECT_FLOAT_EQ(b->getBody()->GetMass(), 1);
}

TEST_F(BubbleTest, WithoutALayerOrWorldNothingIsBuiltAndNothingCrashes) {
    PhysicWorld bare(nullptr);
    Bubble b(&bare);
    b.Create(tagCounter, g_bubbleFrameNames[0], true);
    // Create gives up before taking a tag, so the counter has no gap, and before making a body, so
    // only the ground body remains.
    EXPECT_EQ(tagCounter, 1000);
    EXPECT_EQ(b.m_sprite, nullptr);
    EXPECT_EQ(bare.m_world->GetBodyCount(), 1);

    Bubble orphan(nullptr);
    orphan.Create(tagCounter, g_bubbleFrameNames[0], false);
    for (Bubble* x : {&b, &orphan}) {
        EXPECT_EQ(x->getPosition(), eng::Vec2(0, 0));
        x->setPosition(eng::Vec2(10, 10), 0);
        // Mode 0 records the pin position on a built bird, as the parking test shows. A pin still
        // at zero means the call returned before storing anything.
        EXPECT_EQ(x->m_pinPos, eng::Vec2(0, 0));
        x->dropBubble(0);
        x->Explode();
        // Both birds live on the stack. For a built bird this call ends in deletion, so without a
        // sprite it must do nothing at all.
        x->removeBubbleAction();
        x->Destroy();
    }
    Bubble::callbackDropBubble(nullptr);
    Bubble::callbackRemoveBubble(nullptr);
    Bubble::callbackDropBubble(layer); // a node that carries no bird
    EXPECT_TRUE(layer->requests.empty());
}

TEST_F(BubbleTest, LinksAreASetOfTags) {
    Bubble b(world.get());
    b.AddLink(1003);
    b.AddLink(1001);
    // A repeated tag is stored once, so a single RemoveLink is enough to undo any number of
    // AddLink calls.
    b.AddLink(1003);
    EXPECT_EQ(b.m_links, (std::set<int>{1001, 1003}));
    EXPECT_TRUE(b.IsLinked(1001));
    EXPECT_FALSE(b.IsLinked(1002));
    // Removing a tag that was not linked leaves the set as it was.
    b.RemoveLink(1002);
    EXPECT_EQ(b.m_links.size(), 2u);
    b.RemoveLink(1001);
    EXPECT_EQ(b.m_links, (std::set<int>{1003}));
    b.ClearLink();
    for (int tag : {1001, 1002, 1003}) EXPECT_FALSE(b.IsLinked(tag));
    b.setBubbleColor(BUBBLE_COLOR_5);
    EXPECT_EQ(b.getBubbleColor(), BUBBLE_COLOR_5);
}

// Mode 1 parks a bird as a static body and leaves the pin position alone. Modes 0 and 2 both keep
// it dynamic, switch its gravity off and record the pin position in pixels.
TEST_F(BubbleTest, ParkingAndPinning) {
    struct Case {
        int mode;
        b2BodyType type;
        float gravityScale;
        bool pinned;
    } cases[] = {{1, b2_staticBody, 1, false}, {0, b2_dynamicBody, 0, true}, {2, b2_dynamicBody, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Bubble* b = bird(1, 1);
        // The body is turned first, so the angle check below proves that setPosition straightens
        // it.
        b->getBody()->SetTransform(b2Vec2(1, 1), 2.0f);
        b->setPosition(eng::Vec2(200, 2000), c.mode);
        b2Body* body = b->getBody();
        EXPECT_EQ(body->GetType(), c.type);
        EXPECT_EQ(body->GetGravityScale(), c.gravityScale);
        // Pixels become metres: 200 / 32 = 6.25 and 2000 / 32 = 62.5.
        EXPECT_EQ(body->GetPosition(), b2Vec2(6.25f, 62.5f));
        EXPECT_EQ(body->GetAngle(), 0);
        EXPECT_EQ(b->m_pinPos, c.pinned ? eng::Vec2(200, 2000) : eng::Vec2(0, 0));
        EXPECT_EQ(b->getPosition(), eng::Vec2(200, 2000));
        if (c.type == b2_dynamicBody) {
            // Box2D gives static bodies no mass, so the mass is checked just for the dynamic ones.
            EXPECT_FLOAT_EQ(body->GetMass(), 1);
        }
    }
    // A pinned bird floats: no gravity acts on it.
    step(30);
    // Index 1 is the second bird made in the loop, the one pinned with mode 0.
    EXPECT_EQ(static_cast<Bubble*>(objects[1].get())->getPosition(), eng::Vec2(200, 2000));
}

// The drop draws two numbers from the board's game source: r1 mod 101 hundredths of 2 m/s sideways, r2's
// parity the side.
TEST_F(BubbleTest, ADroppedBirdLeavesAtTwoMetresPerSecondDownAndAtMostTwoSideways) {
    std::vector<Bubble*> birds;
    for (int i = 0; i < 40; ++i) {
        Bubble* b = bird(10, 100);
        b->setPosition(eng::Vec2(200, 2000), 1);
        birds.push_back(b);
    }
    for (unsigned seed : {1u, 7u, 2024u}) {
        layer->random = eng::RandomSource(seed);
        // A copy of the generator replays the numbers the callbacks will draw without using up the
        // layer's own. It must be taken after seeding and before the first drop.
        eng::RandomSource draws = layer->random;
        std::vector<float> expected;
        for (size_t i = 0; i < birds.size(); ++i) {
            // Each bird uses two numbers in this order; drawing a different count or swapping them
            // would shift the expected values of the birds after it.
            int r1 = draws.Next(), r2 = draws.Next();
            // For r1 = 250 the remainder is 48, which gives 0.48 and a sideways speed of 0.96 m/s;
            // an odd r2 makes it -0.96.
            float x = (r1 % 101) / 100.0f;
            expected.push_back(r2 % 2 ? -x : x);
        }
        int left = 0, right = 0;
        for (size_t i = 0; i < birds.size(); ++i) {
            Bubble* b = birds[i];
            // The previous seed's round left the bird dynamic and moving, so it is parked again
            // before each drop.
            b->setPosition(eng::Vec2(200, 2000), 1);
            Bubble::callbackDropBubble(b->m_sprite);
            b2Body* body = b->getBody();
            b2Vec2 v = body->GetLinearVelocity();
            EXPECT_EQ(body->GetType(), b2_dynamicBody);
            EXPECT_TRUE(body->IsAwake());
            EXPECT_EQ(body->GetGravityScale(), 1);
            // The world is not stepped between the drop and this reading, so gravity has not yet
            // changed the launch speed and an exact comparison works.
            EXPECT_EQ(v.y, -2.0f);
            EXPECT_LE(std::fabs(v.x), 2.0f);
            EXPECT_FLOAT_EQ(v.x, 2 * expected[i]);
            // In steps of 0.02 m/s.
            EXPECT_NEAR(v.x * 50, std::round(v.x * 50), 1e-3);
            (v.x < 0 ? left : right)++;
        }
        // A bird with no sideways speed counts as right, so the left count proves that real
        // negative speeds occur.
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
    }
}

TEST_F(BubbleTest, DropBubbleReleasesTheBirdAfterItsDelay) {
    Bubble* b = bird(10, 100);
    b->setPosition(eng::Vec2(200, 2000), 1);
    b->dropBubble(0.25f);
    // The two runs of ten frames lie on either side of the 0.25 s delay: the bird is still parked
    // after the first and released by the end of the second.
    frames(10);
    EXPECT_EQ(b->getBody()->GetType(), b2_staticBody);
    frames(10);
    EXPECT_EQ(b->getBody()->GetType(), b2_dynamicBody);
    // Frames advance the engine's actions but do not step the world, so the speed is still that of
    // the launch.
    EXPECT_EQ(b->getBody()->GetLinearVelocity().y, -2.0f);
    step(30);
    // Thirty steps are half a second. At 2 m/s plus a gravity of 100 the bird falls about 1 + 12.5
    // = 13.5 m, well past the 10 m asked for.
    EXPECT_LT(b->getPosition().y, 2000 - 32 * 10) << "then it falls";
}

TEST_F(BubbleTest, ExplodeHandsTheBirdsPictureAndPlaceToTheBoard) {
    Bubble* b = bird(10, 20);
    b->Explode();
    ASSERT_EQ(layer->requests.size(), 1u);
    // The request holds the place in metres, as the body has it, not in the layer's pixels.
    EXPECT_FLOAT_EQ(layer->requests[0].x, 10);
    EXPECT_FLOAT_EQ(layer->requests[0].y, 20);
    EXPECT_EQ(layer->requests[0].frame, "Bird_01.png");
    EXPECT_EQ(layer->requests[0].kind, 0);

    // A layer without a board: nothing happens.
    eng::Layer* plain = eng::Layer::create();
    scene->addChild(plain);
    PhysicWorld other(plain);
    Bubble lone(&other);
    int tag = 1;
    lone.Create(tag, g_bubbleFrameNames[2], false);
    lone.Explode();
    // The count is still the one request from the first bird.
    EXPECT_EQ(layer->requests.size(), 1u);
    // The bird is taken apart while its world and layer still exist.
    lone.Destroy();
}

TEST_F(BubbleTest, DestroyRemovesBodyAndSpriteAndMayBeRepeated) {
    Bubble* b = bird(10, 20);
    eng::Node* sprite = b->m_sprite;
    // Destroy takes the sprite off the layer, which could free it. The extra reference keeps it
    // readable for the check below and is given back at the end.
    sprite->retain();
    EXPECT_EQ(world->m_world->GetBodyCount(), 2);
    b->Destroy();
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
    EXPECT_EQ(layer->getChildByTag(1000), nullptr);
    // The link back to the bird is cleared, so a callback that still receives this sprite finds no
    // bird instead of a dangling pointer.
    EXPECT_EQ(sprite->getUserData(), nullptr);
    EXPECT_EQ(b->m_sprite, nullptr);
    EXPECT_EQ(b->m_fixture, nullptr);
    EXPECT_EQ(b->getPosition(), eng::Vec2(0, 0));
    b->Destroy();
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
    sprite->release();
}

TEST_F(BubbleTest, RemoveBubbleActionFadesTheBirdThenDestroysAndDeletesIt) {
    // The bird is not handed to keep, because a second owner would delete it again.
    auto* b = new Bubble(world.get()); // deleted by its own removal
    b->Create(tagCounter, g_bubbleFrameNames[0], false);
    // A type other than the default shows that removal itself sets the type back to a ball.
    b->m_type = OBJ_PARTS;
    b->removeBubbleAction();
    EXPECT_TRUE(b->m_dead);
    EXPECT_EQ(b->m_type, OBJ_BALL);
    frames(3);
    ASSERT_NE(layer->getChildByTag(1000), nullptr);
    frames(20);
    // The bird has deleted itself by now and must not be read, so the outcome is checked through
    // the layer and the world.
    EXPECT_EQ(layer->getChildByTag(1000), nullptr);
    EXPECT_EQ(world->m_world->GetBodyCount(), 1);
}

// --- the body-following sprite -------------------------------------------------------------------------------

TEST_F(BubbleTest, TheSpriteIsDrawnWhereItsBodyIsAndTurnsWithIt) {
    Bubble* b = bird(10, 20);
    b->m_sprite->setPosition(eng::Vec2(-500, -500)); // ignored while a body is attached
    // This rotation must be ignored as well: the expected values below come from the body's angle
    // alone.
    b->m_sprite->setRotation(45);
    struct Case {
        float angle, scale;
    } cases[] = {{0, 1}, {b2_pi / 2, 1}, {0.3f, 0.8f}, {-2.0f, 1.5f}};
    for (const Case& c : cases) {
        b->getBody()->SetTransform(b2Vec2(10, 20), c.angle);
        b->m_sprite->setScale(c.scale);
        // The matrix takes angle and place from the body but scale from the sprite. At 0.3 rad and
        // scale 0.8, a is about 0.764, b about 0.236, and c is minus b.
        eng::AffineTransform t = b->m_sprite->nodeToParentTransform();
        EXPECT_NEAR(t.a, std::cos(c.angle) * c.scale, 1e-5);
        EXPECT_NEAR(t.b, std::sin(c.angle) * c.scale, 1e-5);
        EXPECT_NEAR(t.c, -std::sin(c.angle) * c.scale, 1e-5);
        EXPECT_NEAR(t.d, std::cos(c.angle) * c.scale, 1e-5);
        eng::Vec2 centre = t.apply(eng::Vec2(48, 48)); // the middle of the picture
        EXPECT_NEAR(centre.x, 320, 1e-3);
        EXPECT_NEAR(centre.y, 640, 1e-3);
    }
    // Anchored at its corner, the picture's corner sits on the body.
    b->getBody()->SetTransform(b2Vec2(10, 20), 0);
    b->m_sprite->setScale(1);
    b->m_sprite->setAnchorPoint(eng::Vec2(0, 0));
    eng::Vec2 corner = b->m_sprite->nodeToParentTransform().apply(eng::Vec2(0, 0));
    EXPECT_NEAR(corner.x, 320, 1e-3);
    EXPECT_NEAR(corner.y, 640, 1e-3);
    // Ignoring the anchor for positioning puts the anchor point on the body's position plus the anchor.
    b->m_sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    b->m_sprite->ignoreAnchorPointForPosition(true);
    // The anchor now sits at 320 + 48 = 368, so the picture's corner, which tx gives at angle 0,
    // is at 320 instead of 272.
    EXPECT_NEAR(b->m_sprite->nodeToParentTransform().tx, 320, 1e-3);
    frame(); // drawn through the engine without trouble
}

TEST_F(BubbleTest, WithoutABodyTheSpriteIsAnOrdinarySprite) {
    PhysicsSpriteEx* s = PhysicsSpriteEx::createFrame("Bird_02.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(eng::Vec2(100, 200));
    s->setRotation(30);
    s->setScale(0.5f);
    eng::AffineTransform mine = s->nodeToParentTransform();
    // The qualified name calls the base class version past the override, giving the result an
    // ordinary sprite would have.
    eng::AffineTransform plain = s->eng::Sprite::nodeToParentTransform();
    EXPECT_EQ(mine.a, plain.a);
    EXPECT_EQ(mine.c, plain.c);
    EXPECT_EQ(mine.tx, plain.tx);
    EXPECT_EQ(mine.ty, plain.ty);
    EXPECT_EQ(s->m_body, nullptr);
}

TEST_F(BubbleTest, SpritesComeFromFramesOrFilesAndAreNullWhenNeitherExists) {
    EXPECT_EQ(PhysicsSpriteEx::createFrame("missing.png"), nullptr);
    EXPECT_EQ(PhysicsSpriteEx::createFrame(nullptr), nullptr);
    EXPECT_EQ(PhysicsSpriteEx::create("missing.png"), nullptr);
    EXPECT_EQ(PhysicsSpriteEx::create(nullptr), nullptr);
    EXPECT_EQ(PhysicsSpriteEx::create(""), nullptr);

    TempDir dir;
    // A real image is written to disk so that loading by path is tested apart from the frame
    // cache; the sprite must take the picture's size of 20 x 10.
    std::string file = dir.file("piece.png");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    PhysicsSpriteEx* s = PhysicsSpriteEx::create(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), eng::Size(20, 10));
}

} // namespace
