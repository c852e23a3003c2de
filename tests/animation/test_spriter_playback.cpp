// Playback: key choice and tweening, spin, callbacks, time base, blink, tint, blend, opacity, flip and drawing.
#include "AnimKit.h"

#include "engine/Action.h"

using namespace animkit;

namespace {

class PlaybackTest : public AnimTest {
protected:
    // An object's pose is written into the sprite of its file, so the tests can read position,
    // scale and angle from it without drawing.
    eng::Sprite* A(SpriterNode* n) { return n->getSprite(0, 0); }
    eng::Sprite* B(SpriterNode* n) { return n->getSprite(0, 1); }
};

TEST_F(PlaybackTest, TweensBetweenKeysAndBackToTheFirstOnALoop) {
    auto node = Load(
        Doc(TwoKey("walk", "x=\"0\" y=\"10\" scale_x=\"1\" a=\"1\"", "x=\"100\" y=\"30\" scale_x=\"3\" a=\"0.5\"")));
    ASSERT_TRUE(node);
    node->Play("walk");
    struct Row {
        float time, x, y, scaleX;
        int opacity, key;
    } rows[] = {
        {0.0f, 0, 10, 1, 255, 0},   {0.25f, 50, 20, 2, 191, 0}, {0.5f, 100, 30, 3, 127, 1},
        {0.75f, 50, 20, 2, 191, 1}, {1.0f, 0, 10, 1, 255, 0},   {1.25f, 50, 20, 2, 191, 0},
    };
    // The rows build on each other: all but the first advance the same node by another 0.25 s, so
    // their times must rise in equal steps. From 0.75 s the pose runs from the second key back to
    // the first, which it reaches at the loop's end at 1 s.
    for (const Row& r : rows) {
        if (r.time > 0) node->update(0.25f);
        SCOPED_TRACE(r.time);
        EXPECT_FLOAT_EQ(A(node.get())->getPositionX(), r.x);
        EXPECT_FLOAT_EQ(A(node.get())->getPositionY(), r.y);
        EXPECT_FLOAT_EQ(A(node.get())->getScaleX(), r.scaleX);
        // The fraction is cut off, not rounded: alpha 0.75 gives 191.25 and so 191, alpha 0.5
        // gives 127.5 and so 127.
        EXPECT_EQ(A(node.get())->getOpacity(), r.opacity);
        EXPECT_EQ(node->CurFrame(0), r.key);
    }
    EXPECT_FALSE(node->Finish());

    // The offset and the global scale apply to positions only.
    node->GetEntity()->SetPosition(eng::Vec2(10, -5));
    // Positions are divided by the scale before the offset is added: 100 / 2 + 10 = 60 and 30 / 2
    // - 5 = 10. The scale is a global, so it is set back to 1 right after the update, before
    // another test can read it.
    g_fSpriterScale = 2.0f;
    node->update(0.25f); // 0.5 s: the second key
    g_fSpriterScale = 1.0f;
    EXPECT_FLOAT_EQ(A(node.get())->getPositionX(), 10 + 50);
    EXPECT_FLOAT_EQ(A(node.get())->getPositionY(), -5 + 15);
    EXPECT_FLOAT_EQ(A(node.get())->getScaleX(), 3);
}

TEST_F(PlaybackTest, SpinDirection) {
    struct Case {
        float from, to;
        const char* spin;
        float angle; // a quarter of the way
    } cases[] = {
        {350, 10, "", 355},            // counter-clockwise through 360: +20
        {10, 350, "spin=\"-1\"", 5},   // clockwise through 0: -20
        {10, 350, "spin=\"1\"", 95},   // counter-clockwise the long way: +340
        {350, 10, "spin=\"-1\"", 265}, // clockwise the long way: -340
        {10, 350, "spin=\"0\"", 10},   // no turning until the next key
    };
    for (const Case& c : cases) {
        auto node = Load(Doc(TwoKey("s", "angle=\"" + std::to_string(c.from) + "\"",
                                    "angle=\"" + std::to_string(c.to) + "\"", "", c.spin)));
        // The keys lie 0.5 s apart, so 0.125 s is the quarter named in the table. No Play is
        // needed, as a loaded node starts on its first animation.
        node->update(0.125f);
        // Angles in the file grow counter-clockwise and sprite rotation grows clockwise, hence the
        // minus sign.
        EXPECT_NEAR(A(node.get())->getRotation(), -c.angle, 1e-3) << c.from << " to " << c.to << " " << c.spin;
    }
}

TEST_F(PlaybackTest, ReferencesToDifferentTimelinesKeepKeyAsAngleAndPivot) {
    // Object 0 switches from timeline 0 to timeline 1 between the keys; object 1 stays on timeline 2.
    std::string body =
        "<animation name=\"swap\" length=\"1000\"><mainline>"
        "<key><object_ref timeline=\"0\" key=\"0\"/><object_ref timeline=\"2\" key=\"0\"/></key>"
        "<key time=\"500\"><object_ref timeline=\"1\" key=\"0\"/><object_ref timeline=\"2\" key=\"1\"/></key>"
        "</mainline>"
        "<timeline><key><object file=\"0\" angle=\"0\" pivot_x=\"0\" pivot_y=\"1\" a=\"1\"/></key></timeline>"
        "<timeline><key><object file=\"0\" x=\"100\" angle=\"90\" pivot_x=\"1\" pivot_y=\"0\" scale_y=\"3\" "
        "a=\"0\"/></key></timeline>"
        "<timeline><key><object file=\"1\" angle=\"0\" pivot_x=\"0\"/></key>"
        "<key time=\"500\"><object file=\"1\" angle=\"40\" pivot_x=\"1\"/></key></timeline>"
        "</animation>";
    auto node = Load(Doc(body));
    // Halfway to the second key, object 0 still blends position, scale and alpha across its two
    // timelines: x 0 to 100 gives 50, scale_y 1 to 3 gives 2, and alpha 1 to 0 gives 127.
    node->update(0.25f);
    eng::Sprite* a = A(node.get());
    EXPECT_FLOAT_EQ(a->getPositionX(), 50);
    EXPECT_FLOAT_EQ(a->getScaleY(), 2);
    EXPECT_EQ(a->getOpacity(), 127);
    EXPECT_FLOAT_EQ(a->getRotation(), 0);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0, 1));
    eng::Sprite* b = B(node.get());
    // Object 1 has the same timeline in both keys, so its angle and pivot do blend: 0 to 40 gives
    // 20, and pivot_x 0 to 1 gives 0.5.
    EXPECT_FLOAT_EQ(b->getRotation(), -20);
    EXPECT_EQ(b->getAnchorPoint(), eng::Vec2(0.5f, 1));
    node->update(0.25f); // at the second key its own values apply
    EXPECT_FLOAT_EQ(a->getRotation(), -90);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(1, 0));
}

TEST_F(PlaybackTest, HalfTimeCallbackOncePerPass) {
    auto node = Load(Doc(TwoKey("loop", "", "")));
    Calls calls;
    int tag = 0;
    node->SetCallbackFunc(&Calls::Record, &calls, &tag);
    node->SetTimebase(0.5f);
    std::vector<int> firedAt;
    // The half of the one-second animation is reached after 8 updates and a full pass takes 16,
    // hence 8, 24 and 40. The steps are powers of two, so their sums hit 0.5 s exactly and the
    // update numbers are certain.
    for (int i = 1; i <= 48; ++i) { // 0.0625 s of play per update: three passes
        size_t before = calls.count();
        node->update(0.03125f);
        if (calls.count() != before) firedAt.push_back(i);
    }
    EXPECT_EQ(firedAt, (std::vector<int>{8, 24, 40}));
    EXPECT_FLOAT_EQ(calls.steps[0], 0.0625f) << "the step after the time base";
    // The third argument of the registration comes back untouched as the callback's last one.
    EXPECT_EQ(calls.b, &tag);
}

TEST_F(PlaybackTest, TimedCallbackAtZeroFiresDuringPlay) {
    auto node = Load(Doc(TwoKey("a", "", "") + TwoKey("b", "", "")));
    Calls calls;
    // Set while "a" is the current animation, yet it fires for "b" as well, so the registration is
    // not tied to the animation that is playing.
    node->SetTimeCallbackFunc(&Calls::Record, 0.0f, &calls, nullptr);
    node->Play("b");
    ASSERT_EQ(calls.count(), 1u);
    // Play poses the animation at once with a step of zero, and this is when a callback due at
    // time 0 is called. The next update must not call it a second time in the same pass.
    EXPECT_FLOAT_EQ(calls.steps[0], 0.0f);
    node->update(0.25f);
    EXPECT_EQ(calls.count(), 1u);

    Calls later;
    // No update lands on 0.3 s. The callback is due when the time passes it, which is in the step
    // from 0.25 to 0.5 s and not in the one before.
    node->SetTimeCallbackFunc(&Calls::Record, 0.3f, &later, nullptr);
    node->Play(0);
    EXPECT_EQ(later.count(), 0u);
    node->update(0.25f);
    EXPECT_EQ(later.count(), 0u);
    node->update(0.25f);
    EXPECT_EQ(later.count(), 1u);
}

TEST_F(PlaybackTest, EndCallbackEveryUpdateAfterTheEndOnlyWhenNotLooping) {
    struct Case {
        const char* attrs;
        int overrideLoop; // -1 none, else Play(name, flag)
        // The fourth update reaches the length of 1 s, and the callback comes on that update and
        // on each one after it: updates 4 to 8 make five calls.
        size_t ends;      // after eight updates of 0.25 s
        bool finished;
    } cases[] = {
        {"", -1, 0, false},
        {"looping=\"false\"", -1, 5, true},
        {"", 0, 5, true}, // Play(name, false) overrides the file
        {"looping=\"false\"", 1, 0, false},
    };
    for (const Case& c : cases) {
        auto node = Load(Doc(TwoKey("once", "x=\"0\"", "x=\"100\"", c.attrs)));
        Calls calls;
        node->SetActionEndCallbackFunc(&Calls::Record, &calls, nullptr);
        // Play comes after the registration on purpose: choosing the loop flag this way must keep
        // the callback.
        if (c.overrideLoop >= 0) node->Play("once", c.overrideLoop == 1);
        for (int i = 0; i < 8; ++i) node->update(0.25f);
        SCOPED_TRACE(std::string(c.attrs) + " " + std::to_string(c.overrideLoop));
        EXPECT_EQ(calls.count(), c.ends);
        EXPECT_EQ(node->Finish(), c.finished);
        if (c.finished) {
            // The time stops at the length and does not run on, though four more updates follow
            // the one that reached it.
            EXPECT_FLOAT_EQ(node->GetEntity()->CurrentAnimation()->time, 1.0f);
            EXPECT_FLOAT_EQ(A(node.get())->getPositionX(), 100.0f) << "rests on the last pose";
        }
    }
}

TEST_F(PlaybackTest, CallbackMayPlayAnotherAnimation) {
    auto node = Load(
        Doc(TwoKey("first", "x=\"0\"", "x=\"100\"", "looping=\"false\"") + TwoKey("second", "x=\"-7\"", "x=\"-9\"")));
    struct Ctx {
        SpriterNode* node;
        int calls = 0;
    } ctx{node.get()};
    // The callback is a plain function pointer, so the lambda cannot capture anything; node and
    // counter travel through the context pointer instead.
    node->SetActionEndCallbackFunc(
        [](float, void* a, void*) {
            auto* c = static_cast<Ctx*>(a);
            ++c->calls;
            c->node->Play("second");
        },
        &ctx, nullptr);
    for (int i = 0; i < 4; ++i) node->update(0.25f);
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(node->GetActionName(), "second");
    // The fourth update ends "first" and the callback starts "second" from inside that update.
    // What is left of the update must not write the pose of "first", x 100, over the new one.
    EXPECT_FLOAT_EQ(A(node.get())->getPositionX(), -7.0f) << "the new animation's pose stands";
}

TEST_F(PlaybackTest, CallbackThatRestartsItsOwnAnimationAtZeroDoesNotRecurseForever) {
    auto node = Load(Doc(TwoKey("a", "", "")));
    struct Ctx {
        SpriterNode* node;
        int calls = 0;
    } ctx{node.get()};
    node->SetTimeCallbackFunc(
        [](float, void* a, void*) {
            auto* c = static_cast<Ctx*>(a);
            ++c->calls;
            // Play poses at time 0 and so can call this callback again from within itself. The
            // test leaves the exact number of calls open and asks only that the nesting ends soon.
            c->node->Play(0);
        },
        0.0f, &ctx, nullptr);
    node->Play(0);
    EXPECT_GT(ctx.calls, 0);
    EXPECT_LT(ctx.calls, 20);
}

TEST_F(PlaybackTest, CallbackMayRemoveTheNodeFromTheScene) {
    Write("r.scml", Doc(TwoKey("a", "", "", "looping=\"false\"")));
    // The test takes no reference of its own, so removing the node from the scene can destroy it
    // while its own update is still running. For the same reason `node` must not be used after the
    // loop below.
    SpriterNode* node = SpriterNode::create("r.scml", true);
    ASSERT_NE(node, nullptr);
    m_scene->addChild(node);
    node->SetActionEndCallbackFunc([](float, void* a, void*) { static_cast<SpriterNode*>(a)->removeFromParent(); },
                                   node, nullptr);
    auto* d = eng::Director::getInstance();
    // The animation ends after about 60 frames; 90 is the limit should the callback not come, and
    // the loop stops as soon as the scene is empty.
    for (int i = 0; i < 90 && m_scene->getChildrenCount() > 0; ++i) d->mainLoop(1.0 / 60);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    // Further frames would bring to light an update that is still scheduled for the removed node.
    for (int i = 0; i < 3; ++i) d->mainLoop(1.0 / 60);
}

TEST_F(PlaybackTest, PlaySelection) {
    auto node = Load(Doc(TwoKey("idle", "", "") + TwoKey("hit", "", "") + TwoKey("die", "", "")));
    EXPECT_EQ(node->GetActionName(), "idle");
    // The steps run in order on one node, so each expectation depends on the step before. Indexes
    // and names that do not exist leave the current animation alone, and PlayNext goes from the
    // last animation back to the first.
    struct Step {
        std::function<void(SpriterNode*)> play;
        const char* expected;
    } steps[] = {
        {[](SpriterNode* n) { n->Play(2); }, "die"},           {[](SpriterNode* n) { n->Play(3); }, "die"},
        {[](SpriterNode* n) { n->Play(-1); }, "die"},          {[](SpriterNode* n) { n->PlayNext(); }, "idle"},
        {[](SpriterNode* n) { n->PlayNext(); }, "hit"},        {[](SpriterNode* n) { n->Play("HIT"); }, "hit"},
        {[](SpriterNode* n) { n->Play("nope"); }, "hit"},      {[](SpriterNode* n) { n->Play("idle"); }, "idle"},
        {[](SpriterNode* n) { n->Play("die", true); }, "die"},
    };
    for (const auto& s : steps) {
        s.play(node.get());
        EXPECT_EQ(node->GetActionName(), s.expected);
    }
    node->Play(1);
    node->update(0.5f);
    // CurFrame answers only for the animation that is playing, here with key 1, reached at 0.5 s;
    // any other index gives -1.
    EXPECT_EQ(node->CurFrame(1), 1);
    EXPECT_EQ(node->CurFrame(2), -1);
    EXPECT_EQ(node->CurFrame(0), -1);
}

TEST_F(PlaybackTest, TimeBase) {
    struct Case {
        float timebase, dt, x;
    } cases[] = {{0.5f, 0.125f, 50}, {2.0f, 0.5f, 50}, {1.0f, 0.25f, 50}, {0.0f, 0.25f, 0}};
    // The step is divided by the time base: 0.125 / 0.5 and 0.5 / 2 both play 0.25 s, halfway to
    // the second key. A time base of 0 must hold the pose at its start.
    for (const Case& c : cases) {
        auto node = Load(Doc(TwoKey("t", "x=\"0\"", "x=\"100\"")));
        node->SetTimebase(c.timebase);
        node->update(c.dt);
        EXPECT_FLOAT_EQ(A(node.get())->getPositionX(), c.x) << c.timebase;
    }
}

// Red or not at each update of `dt` for `seconds`, as drawn.
std::vector<bool> RedFrames(SpriterNode* node, float dt, float seconds) {
    std::vector<bool> red;
    // Half a step is taken off the limit so that rounding in the sum of `t` cannot add an update:
    // 1.5 s in steps of 1/32 s gives 48.
    for (float t = 0; t < seconds - dt / 2; t += dt) {
        node->update(dt);
        auto quads = Draw(node);
        // Green 0 marks the blink's red. It works as long as the tint has some green in it, as
        // white and the (0, 200, 255) used below do.
        red.push_back(!quads.empty() && quads[0].color().g == 0);
    }
    return red;
}

// The updates (1-based) at which the red state changed.
std::vector<int> Toggles(const std::vector<bool>& red) {
    std::vector<int> out;
    // Starting from "not red" makes a blink that is red at once count as a change at update 1:
    // red, red, plain, red gives 1, 3, 4.
    bool last = false;
    for (size_t i = 0; i < red.size(); ++i) {
        if (red[i] != last) out.push_back(int(i) + 1);
        last = red[i];
    }
    return out;
}

TEST_F(PlaybackTest, BlinkTogglesEveryIntervalThenReturnsToTheTint) {
    for (float timebase : {1.0f, 2.0f}) {
        SCOPED_TRACE(timebase);
        auto node = Load(Doc(TwoKey("a", "", "")));
        node->SetRGBColor(eng::Color3B(0, 200, 255));
        node->SetTimebase(timebase);
        node->Blink(1.0f, 0.1f);
        // Steps of 1/32 s of play time: a toggle every 3.2 steps, so at the 4th, 7th/8th, ... update.
        auto red = RedFrames(node.get(), timebase / 32, 1.5f * timebase);
        auto toggles = Toggles(red);
        // The second of blinking holds ten intervals of 0.1 s, and the bound leaves room for one
        // change lost to rounding.
        ASSERT_GE(toggles.size(), 9u);
        EXPECT_EQ(toggles[0], 1) << "red at the next update";
        // The last change is left out, since the end of the blink may cut its interval short. An
        // interval of 3.2 steps shows as a gap of 3 or 4 updates.
        for (size_t i = 1; i + 1 < toggles.size(); ++i) {
            int gap = toggles[i] - toggles[i - 1];
            EXPECT_TRUE(gap == 3 || gap == 4) << gap;
        }
        // Over after 1.0 s of play time: from the 33rd update on (32 steps of 1/32 s) it is never red again.
        int lastRed = 0;
        for (size_t i = 0; i < red.size(); ++i)
            if (red[i]) lastRed = int(i) + 1;
        // Red fills every other interval beginning with the first, so the ninth is the last red
        // one; it ends at 0.9 s, which is 28.8 steps.
        EXPECT_GE(lastRed, 28);
        EXPECT_LE(lastRed, 32);
        EXPECT_EQ(Draw(node.get())[0].color(), eng::Color4B(0, 200, 255, 255));
    }
    auto node = Load(Doc(TwoKey("a", "", "")));
    node->Blink(5.0f, 0.1f);
    // Far shorter than the interval of 0.1 s, so the change of colour seen after BlinkReset cannot
    // come from the blink's own rhythm.
    node->update(0.01f);
    EXPECT_EQ(Draw(node.get())[0].color().g, 0);
    node->BlinkReset();
    node->update(0.01f);
    EXPECT_EQ(Draw(node.get())[0].color().g, 255);
}

TEST_F(PlaybackTest, DrawsInDocumentOrderWithSharedSpritesPosedByTheLaterObject) {
    // Mainline order c, a, b, a (z_index says otherwise): a appears twice and takes the last pose.
    std::string body =
        "<animation name=\"o\" length=\"1000\"><mainline><key>"
        "<object_ref timeline=\"2\" key=\"0\" z_index=\"0\"/><object_ref timeline=\"0\" key=\"0\" z_index=\"3\"/>"
        "<object_ref timeline=\"1\" key=\"0\" z_index=\"1\"/><object_ref timeline=\"3\" key=\"0\" z_index=\"2\"/>"
        "</key></mainline>"
        "<timeline><key><object file=\"0\" x=\"1\"/></key></timeline>"
        "<timeline><key><object file=\"1\" x=\"2\"/></key></timeline>"
        "<timeline><key><object file=\"2\" x=\"3\"/></key></timeline>"
        "<timeline><key><object file=\"0\" x=\"40\"/></key></timeline>"
        "</animation>";
    auto node = Load(Doc(body));
    node->update(0.1f);
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 4u);
    std::string order;
    for (const auto& q : quads) order += q.frame;
    EXPECT_EQ(order, "caba");
    // Both references to a.png lead to the same sprite. Timeline 0 puts it at 1, then timeline 3
    // at 40, and drawing begins only after all poses are set, so both quads stand at 40.
    EXPECT_FLOAT_EQ(quads[1].minX(), quads[3].minX());
    EXPECT_FLOAT_EQ(quads[1].minX(), 40.0f) << "pivot (0, 1): the left edge sits at x";
    for (const auto& q : quads) EXPECT_EQ(q.blend, eng::BlendFunc::alphaPremultiplied());

    // No update follows: blend and tint must show in the very next drawing.
    node->SetBlend();
    node->SetRGBColor(eng::Color3B(10, 20, 30));
    quads = Draw(node.get());
    for (const auto& q : quads) {
        EXPECT_EQ(q.blend, eng::BlendFunc::additive());
        EXPECT_EQ(q.color(), eng::Color4B(10, 20, 30, 255));
    }
}

TEST_F(PlaybackTest, FlipMirrorsTheDrawingAboutTheOrigin) {
    auto node = Load(Doc(TwoKey("a", "x=\"20\"", "x=\"20\"")));
    node->setPosition(100, 0);
    node->update(0.1f);
    auto plain = Draw(node.get());
    node->setFlipX(true);
    EXPECT_TRUE(node->flipped);
    EXPECT_TRUE(node->isFlipX());
    auto flipped = Draw(node.get());
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(flipped.size(), 1u);
    EXPECT_FLOAT_EQ(plain[0].minX(), 120);
    EXPECT_FLOAT_EQ(plain[0].maxX(), 128);
    // The node stands at 100 and the image, 8 wide, begins 20 to its right, at 120 to 128.
    // Mirrored about the node's origin, it covers 72 to 80.
    EXPECT_FLOAT_EQ(flipped[0].minX(), 72);
    EXPECT_FLOAT_EQ(flipped[0].maxX(), 80);
    // Setting the flip that is already set must change nothing; a mere toggle would mirror the
    // drawing back to 120.
    node->setFlipX(true);
    EXPECT_FLOAT_EQ(Draw(node.get())[0].minX(), 72);
    node->setFlipX(false);
    EXPECT_FLOAT_EQ(Draw(node.get())[0].minX(), 120);
}

TEST_F(PlaybackTest, OpacityReachesThePartsAndFadesWork) {
    auto node = Load(Doc(TwoKey("a", "a=\"0.5\"", "a=\"0.5\"")));
    node->setOpacity(200);
    EXPECT_EQ(node->GetEntity()->opacity, 200);
    EXPECT_EQ(node->getOpacity(), 200);
    node->update(0.1f);
    // The node's 200 times the object's alpha of 0.5 gives 100; with a parent at 128 of 255 that
    // becomes 50.2, drawn as 50.
    EXPECT_EQ(Draw(node.get())[0].color().a, 100);
    EXPECT_EQ(Draw(node.get(), 128)[0].color().a, 50) << "a cascading parent's opacity multiplies in";

    // Actions advance only for a node that is running in the scene, so it has to be added before
    // the fade can be seen.
    m_scene->addChild(node.get());
    node->runAction(eng::FadeTo::create(0.5f, 0));
    auto* d = eng::Director::getInstance();
    d->mainLoop(1.0 / 60);
    // One frame is a thirtieth of the half-second fade: 200 falls to about 193, drawn at half
    // alpha as about 96. A fade starting from 255 would give more than 100.
    uint8_t mid = Draw(node.get())[0].color().a;
    EXPECT_LT(mid, 100);
    EXPECT_GT(mid, 90) << "the fade starts from the node's opacity";
    for (int i = 0; i < 40; ++i) d->mainLoop(1.0 / 60);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(Draw(node.get())[0].color().a, 0);
    node->runAction(eng::FadeIn::create(0.25f));
    for (int i = 0; i < 20; ++i) d->mainLoop(1.0 / 60);
    // The fade ends at the full 255, not at the 200 set earlier; the object's alpha of 0.5 makes
    // that 127.
    EXPECT_EQ(Draw(node.get())[0].color().a, 127);
}

TEST_F(PlaybackTest, RunsOnTheSchedulerUntilRemovedWithCleanup) {
    auto node = Load(Doc(TwoKey("a", "x=\"0\"", "x=\"100\"")));
    auto* d = eng::Director::getInstance();
    d->mainLoop(1.0 / 60);
    EXPECT_FLOAT_EQ(node->GetEntity()->CurrentAnimation()->time, 0.0f) << "not in the scene: paused";
    m_scene->addChild(node.get());
    for (int i = 0; i < 15; ++i) d->mainLoop(1.0 / 60);
    // Fifteen frames of 1/60 s make a quarter of a second, but 1/60 has no exact binary form,
    // hence a tolerance.
    EXPECT_NEAR(node->GetEntity()->CurrentAnimation()->time, 0.25f, 1e-4);
    EXPECT_NEAR(A(node.get())->getPositionX(), 50.0f, 0.01f);
    node->removeFromParent();
    EXPECT_FALSE(node->scheduled);
    // Being added again does not bring the schedule back, so the time stays at the 0.25 s it had
    // when the node was removed.
    m_scene->addChild(node.get());
    for (int i = 0; i < 5; ++i) d->mainLoop(1.0 / 60);
    EXPECT_NEAR(node->GetEntity()->CurrentAnimation()->time, 0.25f, 1e-4);
}

TEST_F(PlaybackTest, EmptyNodesIgnoreEverything) {
    // Two kinds of emptiness: a document without any entity, and an entity that has no animations.
    for (const std::string& text : {std::string("<spriter_data/>"), Doc("")}) {
        auto node = Load(text);
        ASSERT_TRUE(node);
        Calls calls;
        node->Play(0);
        node->Play("a");
        node->Play("a", false);
        node->PlayNext();
        node->Blink(1, 0.1f);
        node->BlinkReset();
        node->SetRGBColor(eng::Color3B::red());
        node->SetBlend();
        node->setOpacity(3);
        node->SetCallbackFunc(&Calls::Record, &calls, nullptr);
        // A callback due at time 0 is the one most easily called by mistake, since it would not
        // need any time to pass; with nothing to play it must stay silent.
        node->SetTimeCallbackFunc(&Calls::Record, 0, &calls, nullptr);
        node->SetActionEndCallbackFunc(&Calls::Record, &calls, nullptr);
        node->update(1);
        node->setFlipX(true);
        EXPECT_TRUE(Draw(node.get()).empty());
        EXPECT_EQ(node->GetActionName(), "");
        EXPECT_EQ(node->CurFrame(0), -1);
        // With no animation there is no end to have reached, so the answer is false and not true.
        EXPECT_FALSE(node->Finish());
        EXPECT_EQ(calls.count(), 0u);
    }
}

} // namespace
