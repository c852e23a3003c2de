// The modal dialog over a screen that records what reaches it: answers, blocking, stacking, the countdown.
#include "tests/hud/HudKit.h"

#include "animation/SpriterNode.h"
#include "screens/AlertLayer.h"

#include <vector>

namespace {

// The screen behind the dialogs: takes every touch that reaches it and records each answer with the tag the
// dialog had when it answered.
class Screen : public eng::Layer, public AlertDelegate {
public:
    // Touch has to be enabled here, or `touches` would stay at 0 even when a dialog let a tap
    // through.
    static Screen* create() {
        Screen* s = eng::createNode<Screen>();
        s->setTouchEnabled(true);
        return s;
    }
    // Returning true claims the touch, so a count of 0 means that something above took it first.
    bool ccTouchBegan(eng::Touch*) override {
        ++touches;
        return true;
    }
    // The tag is read inside the callback, because the dialog's tag is -1 once it has answered.
    void onAlertOk(AlertLayer* a) override { oks.push_back({a->getTag(), frame}); }
    void onAlertCancel(AlertLayer* a) override { cancels.push_back({a->getTag(), frame}); }
    struct Answer {
        int tag;
        int frame;
    };
    std::vector<Answer> oks, cancels;
    int touches = 0;
    // Step raises this before it runs the frame, so an answer given during the n-th frame is
    // stamped n.
    int frame = 0;
};

class AlertLayerTest : public HudWorldTest {
protected:
    void SetUp() override {
        HudWorldTest::SetUp();
        scene = eng::Scene::create();
        screen = Screen::create();
        scene->addChild(screen);
        director->runWithScene(scene);
        Step(1);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            ++screen->frame;
            frame();
        }
    }
    // The same tag goes to the dialog and to addChild, so a test can look the dialog up by the
    // number its answer will carry. One frame does not finish the fade-in: tests that tap a button
    // first step 20 more.
    AlertLayer* Open(int tag, AlertType type) {
        AlertLayer* a = AlertLayer::create("title", "Leave?", tag, screen, type);
        scene->addChild(a, 1, tag);
        Step(1);
        return a;
    }
    // Null when the dialog has no such button. The menu itself must exist for every type, even one
    // without buttons, since it is dereferenced unchecked.
    eng::Node* Button(AlertLayer* a, int tag) { return a->getChildByTag(AlertLayer::kMenuTag)->getChildByTag(tag); }

    eng::Scene* scene = nullptr;
    Screen* screen = nullptr;
};

TEST_F(AlertLayerTest, LayoutByType) {
    struct Case {
        AlertType type;
        bool ok, cancel;
        float okX, cancelX;
    };
    // A coordinate of 0 beside a false flag is a filler: positions are compared only for buttons
    // that exist.
    const Case cases[] = {{ALERT_OK_CANCEL, true, true, 420, 220},
                          {ALERT_OK, true, false, 320, 0},
                          {ALERT_CANCEL, false, true, 0, 320},
                          {AlertType(3), false, false, 0, 0}};
    for (const Case& c : cases) {
        AlertLayer* a = Open(40 + int(c.type), c.type);
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(a->getUserData(), reinterpret_cast<void*>(intptr_t(40 + int(c.type))));
        EXPECT_EQ(a->m_text, "Leave?");
        ASSERT_NE(a->getChildByTag(AlertLayer::kMaskTag), nullptr);
        EXPECT_EQ(a->getChildByTag(AlertLayer::kMaskTag)->getOpacity(), 200);
        eng::Node* ok = Button(a, AlertLayer::kOkTag);
        eng::Node* cancel = Button(a, AlertLayer::kCancelTag);
        ASSERT_EQ(ok != nullptr, c.ok);
        ASSERT_EQ(cancel != nullptr, c.cancel);
        if (ok) {
            EXPECT_EQ(ok->getPosition(), eng::Vec2(c.okX, 160));
        }
        if (cancel) {
            EXPECT_EQ(cancel->getPosition(), eng::Vec2(c.cancelX, 160));
        }
        // Each case removes its dialog so that the next one is alone over the screen.
        a->removeFromParentAndCleanup(true);
    }
}

TEST_F(AlertLayerTest, CancelAnswersOnceWithTheTagAsCreatedThenTheDialogGoes) {
    AlertLayer* a = Open(7, ALERT_OK_CANCEL);
    Step(20); // faded in
    eng::Node* cancel = Button(a, AlertLayer::kCancelTag);
    Tap(cancel);
    Tap(cancel); // during the fade-out: no second answer
    ASSERT_EQ(screen->cancels.size(), 1u);
    EXPECT_EQ(screen->cancels[0].tag, 7);
    EXPECT_TRUE(screen->oks.empty());
    // The answer above carried 7 while the tag is now -1, so the delegate was called before the
    // tag was cleared.
    EXPECT_EQ(a->getTag(), -1);
    EXPECT_EQ(CountClick(), 1);
    EXPECT_EQ(screen->touches, 0);
    // With the tag cleared, the lookup by 7 would be null even during the fade. The child count of
    // 1, the screen alone, is what shows that the dialog has really left.
    Step(25);
    EXPECT_EQ(scene->getChildByTag(7), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(AlertLayerTest, TheDimmedAreaAndAButtonlessNoticeSwallowEveryTouch) {
    AlertLayer* notice = Open(9, AlertType(3));
    TapAt(320, 160);
    TapAt(50, 1000);
    EXPECT_EQ(screen->touches, 0);
    EXPECT_TRUE(screen->oks.empty() && screen->cancels.empty());
    // The tap that was swallowed at (50, 1000) is repeated without the notice, which shows that
    // the point does reach the screen otherwise.
    notice->removeFromParentAndCleanup(true);
    TapAt(50, 1000);
    EXPECT_EQ(screen->touches, 1) << "the blocker leaves with the dialog";
}

TEST_F(AlertLayerTest, OfTwoStackedDialogsOnlyTheTopOnesButtonsAnswer) {
    AlertLayer* below = Open(1, ALERT_OK_CANCEL);
    AlertLayer* top = Open(2, ALERT_OK);
    Step(20);
    Tap(Button(below, AlertLayer::kCancelTag)); // not covered by the top one's button
    Tap(Button(below, AlertLayer::kOkTag));
    EXPECT_TRUE(screen->oks.empty() && screen->cancels.empty());
    EXPECT_EQ(screen->touches, 0);
    Tap(Button(top, AlertLayer::kOkTag));
    ASSERT_EQ(screen->oks.size(), 1u);
    EXPECT_EQ(screen->oks[0].tag, 2);
    // The top dialog needs these frames to fade out; after them the lower one's buttons answer
    // again.
    Step(25);
    Tap(Button(below, AlertLayer::kCancelTag));
    ASSERT_EQ(screen->cancels.size(), 1u);
    EXPECT_EQ(screen->cancels[0].tag, 1);
    EXPECT_EQ(screen->touches, 0);
}

TEST_F(AlertLayerTest, CountdownAnswersOkOnceAfterAboutTwoAndAHalfSecondsAndGoes) {
    AlertLayer* c = AlertLayer::CreateCountdown(0, 15, screen);
    scene->addChild(c, 10, 15);
    const int start = screen->frame;
    ASSERT_NE(dynamic_cast<SpriterNode*>(c->getChildByTag(AlertLayer::kCountdownFirstTag)), nullptr)
        << "the ready-go animation from the cache";
    TapAt(320, 568);
    EXPECT_EQ(screen->touches, 0);
    Step(100); // 1.3 s in: the ready animation made way for "Go"
    EXPECT_EQ(c->getChildByTag(AlertLayer::kCountdownFirstTag), nullptr);
    ASSERT_NE(c->getChildByTag(0), nullptr);
    EXPECT_TRUE(screen->oks.empty());
    // 200 frames in all run well past the answer, so a second one would show up in `oks`.
    Step(100);
    ASSERT_EQ(screen->oks.size(), 1u);
    EXPECT_EQ(screen->oks[0].tag, 15);
    // At 60 frames a second, 150 to 162 frames are 2.5 to 2.7 s.
    const int took = screen->oks[0].frame - start;
    EXPECT_GE(took, 150);
    EXPECT_LE(took, 162);
    EXPECT_TRUE(screen->cancels.empty());
    EXPECT_EQ(scene->getChildByTag(15), nullptr);
}

} // namespace
