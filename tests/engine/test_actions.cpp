/*
 * Runs the engine's actions on a sprite in the running scene and checks the state they leave after
 * a counted number of frames. Fixed stepping is on, so each default frame advances the actions by
 * one step of 1/60 s and a duration converts directly to frames: 0.5 s is 30. The sprite is set up
 * afresh for each test.
 */
#include "EngineFixture.h"

#include "engine/Action.h"

namespace {

using namespace eng;

class ActionTest : public EngineTest {
protected:
    // The base set-up must come first: it provides the director and the scene used here.
    void SetUp() override {
        EngineTest::SetUp();
        director->setFixedStepUpdating(true);
        node = Sprite::create();
        scene->addChild(node);
    }
    Sprite* node = nullptr;
};

TEST_F(ActionTest, DelayThenCallbackFiresOnTheThirtiethStep) {
    int firedAt = 0;
    int step = 0;
    // The lambda captures step by reference, so firedAt gets the loop's value at the moment of the
    // call. The loop runs on to 40 so that a late callback shows as a wrong number.
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { firedAt = step; })));
    for (step = 1; step <= 40; ++step) frame();
    EXPECT_EQ(firedAt, 30);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceRunsItsPartsInOrderOverAbsoluteTime) {
    std::vector<std::string> log;
    node->setPosition(0, 0);
    node->runAction(Sequence::create(MoveTo::create(0.25f, Vec2(60, 0)), CallFunc::create([&] { log.push_back("a"); }),
                                     CallFunc::create([&] { log.push_back("b"); }), DelayTime::create(0.25f),
                                     CallFuncN::create([&](Node* n) { log.push_back(n == node ? "n" : "?"); })));
    frames(15); // 0.25 s
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    // Callbacks take no time, so both run in the step that ends the move; "n" waits out the second
    // 0.25 s.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "n"}));
}

TEST_F(ActionTest, IntervalActionsInterpolate) {
    node->setScale(1);
    node->setRotation(10);
    node->setOpacity(200);
    node->runAction(Spawn::create(ScaleTo::create(1, 2, 3), RotateBy::create(1, 90), FadeTo::create(0.5f, 100)));
    frames(30);
    // Halfway through one second: x scale 1 to 2 gives 1.5, y scale 1 to 3 gives 2, and rotation
    // is 10 + 90 / 2 = 55. The half-second fade has already ended.
    EXPECT_NEAR(node->getScaleX(), 1.5f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 2.0f, 1e-4);
    EXPECT_NEAR(node->getRotation(), 55, 1e-3);
    EXPECT_EQ(node->getOpacity(), 100);
    frames(30);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getRotation(), 100);
}

TEST_F(ActionTest, FadeInAndOutRunFromTheEnds) {
    node->setOpacity(128);
    node->runAction(FadeIn::create(0.5f));
    frame();
    // One step of 30 from 0 is about 255 / 30 = 8.5; a fade starting at the current 128 would fail
    // here.
    EXPECT_LT(node->getOpacity(), 20);
    frames(29);
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(FadeOut::create(0.5f));
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, RepeatForeverKeepsItsPeriod) {
    int passes = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++passes; }))));
    frames(60);
    // A pass lasts 6 steps, so 60 steps hold 10; time lost at each restart would lower the count.
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ElasticEaseOutOvershootsThenSettles) {
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(0, 0.3f), 0);
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(1, 0.3f), 1);
    EXPECT_GT(EaseElasticOut::ease(0.2f, 0.3f), 1.0f);
    node->setScale(0);
    node->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 1)));
    frames(30);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
}

TEST_F(ActionTest, AnimateShowsFramesInTurn) {
    Texture2D* tex = Texture2D::createWithImage(Image(40, 10));
    std::vector<SpriteFrame*> frameList;
    for (int i = 0; i < 4; ++i) frameList.push_back(SpriteFrame::create(tex, Rect(i * 10.0f, 0, 10, 10)));
    node->setSpriteFrame(frameList[0]);
    node->runAction(Animate::create(Animation::create(frameList, 0.1f)));
    std::vector<SpriteFrame*> seen;
    for (int i = 0; i < 24; ++i) {
        frame();
        // Only changes are recorded, so 24 steps at 6 per picture must give the four frames once
        // each, in order.
        if (seen.empty() || seen.back() != node->getSpriteFrame()) seen.push_back(node->getSpriteFrame());
    }
    EXPECT_EQ(seen, frameList);
}

TEST_F(ActionTest, CallbackMayRemoveItsOwnNode) {
    long before = Ref::liveObjectCount();
    // The node goes while its sequence still has a part to run, so the action is removed in the
    // middle of its own step.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                     CallFunc::create([] {})));
    frames(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_LT(Ref::liveObjectCount(), before); // node and actions are gone
}

TEST_F(ActionTest, StoppingByTagAndPausing) {
    auto* move = MoveTo::create(1, Vec2(100, 0));
    move->setTag(7);
    node->runAction(move);
    EXPECT_EQ(node->getActionByTag(7), move);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    node->runAction(MoveTo::create(1, Vec2(60, 0)));
    node->pauseSchedulerAndActions();
    // Paused time must not count: otherwise the 60-point move would be at its end, not at 30,
    // after the next 30 frames.
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    node->resumeSchedulerAndActions();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

} // namespace
