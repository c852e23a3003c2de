/*
 * Checks how touches, keys, tilt and notifications reach their receivers. The touch tests share a
 * fixture holding one dispatcher, one touch and one log; handlers append their name and the event
 * to that log, and a test compares it whole, so a wrong order, a missing call and an extra call
 * all fail. Handlers can also change the dispatcher from inside a dispatch. The key and tilt test
 * goes through the director's own dispatchers, and the notification test uses a local center, so
 * no observers carry over.
 */
#include "EngineFixture.h"

#include "engine/NotificationCenter.h"
#include "engine/Touch.h"

#include <string>

namespace {

using namespace eng;

// The value of claims is the answer to began, which decides whether the handler hears the rest of
// the touch. The log is borrowed and must outlive the handler. onBegan runs after the log entry
// and before the answer, so whatever it changes happens in the middle of a dispatch.
struct Handler : TouchDelegate {
    std::string name;
    bool claims;
    std::vector<std::string>* log;
    std::function<void()> onBegan;
    Handler(std::string n, bool c, std::vector<std::string>* l) : name(std::move(n)), claims(c), log(l) {}
    bool ccTouchBegan(Touch*) override {
        log->push_back(name + ".began");
        if (onBegan) onBegan();
        return claims;
    }
    void ccTouchMoved(Touch*) override { log->push_back(name + ".moved"); }
    void ccTouchEnded(Touch*) override { log->push_back(name + ".ended"); }
    void ccTouchCancelled(Touch*) override { log->push_back(name + ".cancelled"); }
};

class DispatcherTest : public ::testing::Test {
protected:
    TouchDispatcher dispatcher;
    std::vector<std::string> log;
    Touch touch{0, Vec2(10, 10)};
    // Sends one touch through its whole life. The touch is moved from (10, 10) to (20, 20) before
    // touchMoved, since the dispatcher is handed the same object each time.
    void gesture() {
        dispatcher.touchBegan(&touch);
        touch.moveTo(Vec2(20, 20));
        dispatcher.touchMoved(&touch);
        dispatcher.touchEnded(&touch);
    }
};

TEST_F(DispatcherTest, LowerPriorityFirstAndSwallowingClaimerStops) {
    Handler menu("menu", true, &log), layer("layer", true, &log);
    dispatcher.addTargetedDelegate(&layer, 0, true);
    // Added second but asked first, because -128 is below 0. It claims and swallows, so the layer
    // hears nothing, neither began nor the later events.
    dispatcher.addTargetedDelegate(&menu, -128, true);
    gesture();
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began", "menu.moved", "menu.ended"}));
}

TEST_F(DispatcherTest, DecliningOrNonSwallowingHandlersLetTheTouchThrough) {
    Handler first("first", false, &log), second("second", true, &log), third("third", true, &log);
    dispatcher.addTargetedDelegate(&first, -10, true);
    // Claims without swallowing, so the third handler is asked too and both then hold the touch.
    // The first handler swallows only what it claims: it declines, and gets no moved or ended.
    dispatcher.addTargetedDelegate(&second, 0, false);
    dispatcher.addTargetedDelegate(&third, 5, true);
    gesture();
    EXPECT_EQ(log,
              (std::vector<std::string>{"first.began", "second.began", "third.began", "second.moved", "third.moved",
                                        "second.ended", "third.ended"}));
}

TEST_F(DispatcherTest, AtEqualPriorityTheNewestIsAskedFirst) {
    // A dialog's blocker, then the dialog's own menu (same priority): the menu answers; a second dialog on top
    // blocks both.
    Handler blocker("blocker", true, &log), menu("menu", true, &log), top("top", true, &log);
    dispatcher.addTargetedDelegate(&blocker, -128, true);
    dispatcher.addTargetedDelegate(&menu, -128, true);
    dispatcher.touchBegan(&touch);
    // Registered while the menu holds the touch. The end still goes to the menu alone, because the
    // receivers were settled at began; only the next touch asks the newcomer first.
    dispatcher.addTargetedDelegate(&top, -128, true);
    dispatcher.touchEnded(&touch);
    Touch second(1, Vec2(0, 0));
    dispatcher.touchBegan(&second);
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began", "menu.ended", "top.began"}));
}

TEST_F(DispatcherTest, ChangesDuringDispatchAreSafe) {
    Handler a("a", false, &log), b("b", true, &log), c("c", true, &log);
    a.onBegan = [&] {
        dispatcher.removeDelegate(&b);                 // not asked any more in this dispatch
        dispatcher.addTargetedDelegate(&c, -50, true); // asked from the next touch on
    };
    dispatcher.addTargetedDelegate(&a, -100, true);
    dispatcher.addTargetedDelegate(&b, 0, true);
    // The first handler declines, so without the removal b would be asked next. Although c's
    // priority of -50 lies between the two, this touch does not reach it.
    dispatcher.touchBegan(&touch);
    dispatcher.touchEnded(&touch);
    Touch next(1, Vec2(0, 0));
    // The callback runs again here, removing b and adding c a second time. The log still shows
    // c.began once, so a repeated registration does not make a handler be asked twice.
    dispatcher.touchBegan(&next);
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "a.began", "c.began"}));
    EXPECT_FALSE(dispatcher.isRegistered(&b));
}

// A touch the platform takes away reaches only the handlers that claimed it, as a cancel, and then no more.
TEST_F(DispatcherTest, ATouchTakenAwayIsCancelledForItsClaimersOnly) {
    Handler game("game", true, &log), below("below", true, &log), watcher("watcher", false, &log);
    dispatcher.addTargetedDelegate(&watcher, -10, true);
    // Does not swallow, so that the handler below can claim the same touch and there are two
    // claimers to cancel.
    dispatcher.addTargetedDelegate(&game, 0, false);
    dispatcher.addTargetedDelegate(&below, 5, true);
    dispatcher.touchBegan(&touch);
    dispatcher.touchCancelled(&touch);
    // The cancel has already ended both claims, so this adds nothing to the log.
    dispatcher.touchEnded(&touch);
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"watcher.began", "game.began", "below.began", "game.cancelled", "below.cancelled"}));
}

// A handler taken out of the dispatcher while it holds a touch hears that the touch is cancelled (at once, or
// when the dispatch that removed it is over) and nothing more of it; one registered again keeps its touch.
TEST_F(DispatcherTest, RemovingAHandlerCancelsTheTouchesItHolds) {
    Handler game("game", true, &log), menu("menu", true, &log);
    dispatcher.addTargetedDelegate(&game, 0, true);
    dispatcher.touchBegan(&touch);
    // No dispatch is running, so the cancel is logged at once, and the move and end that follow
    // find no claimer.
    dispatcher.removeDelegate(&game);
    touch.moveTo(Vec2(20, 20));
    dispatcher.touchMoved(&touch);
    dispatcher.touchEnded(&touch);
    EXPECT_EQ(log, (std::vector<std::string>{"game.began", "game.cancelled"}));

    log.clear();
    dispatcher.addTargetedDelegate(&game, 0, true);
    dispatcher.touchBegan(&touch);
    dispatcher.addTargetedDelegate(&game, 0, true); // registered again: still its touch
    dispatcher.touchMoved(&touch);
    Touch second(1, Vec2(0, 0));
    menu.onBegan = [&] { dispatcher.removeDelegate(&game); }; // a pause button under a second finger
    dispatcher.addTargetedDelegate(&menu, -128, true);
    // The menu removes the game while the second touch is being dispatched, yet it is the first
    // touch that the game holds and loses. The log has menu.began before game.cancelled, as the
    // cancel waits for the dispatch to finish.
    dispatcher.touchBegan(&second);
    dispatcher.touchEnded(&touch);
    dispatcher.touchEnded(&second);
    dispatcher.removeDelegate(&game); // not registered any more: nothing to cancel
    // The menu's touch has already ended, so its removal logs no cancel.
    dispatcher.removeDelegate(&menu);
    EXPECT_EQ(log,
              (std::vector<std::string>{"game.began", "game.moved", "menu.began", "game.cancelled", "menu.ended"}));

    log.clear();
    dispatcher.addTargetedDelegate(&game, 0, true);
    dispatcher.touchBegan(&touch);
    dispatcher.removeAllDelegates();
    dispatcher.touchEnded(&touch);
    EXPECT_EQ(log, (std::vector<std::string>{"game.began", "game.cancelled"}));
}

TEST_F(EngineTest, LayersReceiveKeysAndTiltOnlyWhileEnabledAndRunning) {
    struct Probe : Layer {
        int backs = 0, menus = 0;
        double lastX = 0;
        void keyBackClicked() override { ++backs; }
        void keyMenuClicked() override { ++menus; }
        void didAccelerate(const Acceleration& a) override { lastX = a.x; }
    };
    auto* layer = createNode<Probe>();
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    director->getKeypadDispatcher()->dispatchBack();
    director->getKeypadDispatcher()->dispatchMenu();
    Acceleration a;
    a.x = -0.5;
    director->getAccelerometer()->dispatch(a);
    EXPECT_EQ(layer->backs, 1);
    EXPECT_EQ(layer->menus, 1);
    EXPECT_EQ(layer->lastX, -0.5);
    // Keeps the layer alive after its parent lets go of it, so that its counters can still be
    // read.
    layer->retain();
    layer->removeFromParent();
    // The keypad was never switched off, so it is leaving the scene that stops the keys: the count
    // stays at 1.
    director->getKeypadDispatcher()->dispatchBack();
    EXPECT_EQ(layer->backs, 1);
    layer->release();
}

TEST(NotificationCenterTest, ObserversMayLeaveDuringAPost) {
    NotificationCenter center_;
    NotificationCenter* center = &center_;
    int a = 0, b = 0, c = 0;
    // Only the addresses are used, as the observers' identities; the values are never read.
    int ka, kb, kc;
    center->addObserver(&ka, "APP_ENTER_BACKGROUND", [&](Ref*) {
        ++a;
        center->removeObserver(&kb, "APP_ENTER_BACKGROUND");
        center->addObserver(&kc, "APP_ENTER_BACKGROUND", [&](Ref*) { ++c; });
    });
    center->addObserver(&kb, "APP_ENTER_BACKGROUND", [&](Ref*) { ++b; });
    // The first observer removes the second and adds a third during this post. The removed one is
    // not called any more, and the new one has to wait for the next post.
    center->postNotification("APP_ENTER_BACKGROUND");
    center->postNotification("OTHER");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    // Takes the first observer out, so the next post reaches only the third: a stays 1 and c
    // becomes 1.
    center->removeAllObservers(&ka);
    center->postNotification("APP_ENTER_BACKGROUND");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 1);
}

} // namespace
