// Menus: claiming touches on enabled visible items, activation only when the touch ends on the item it began
// on, disabled menus letting touches through, label buttons growing while pressed, cascading opacity.
#include "UiTestSupport.h"

#include "engine/Action.h"
#include "engine/Menu.h"
#include "tests/support/EngineWorld.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Each test starts with a scene holding a probe layer of priority 0 and one menu with items a and
// b. Tests send touches through the director fixture and read the outcome from activated and
// senders, which the item callbacks fill. The probe is the detector for claiming: a touch the menu
// swallows leaves probe->began unchanged, while one it lets through raises it by one.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe = uitest::ProbeLayer::create(0);
        director.scene->addChild(probe);
        menu = Menu::create();
        director.scene->addChild(menu);
        a = addItem(100, 100, "a");
        b = addItem(300, 100, "b");
    }
    // Runs before the fixture's members are destroyed, so the callbacks' captured this still
    // points at a live fixture while the engine is torn down.
    void TearDown() override { ReleaseEngineWorld(); }

    // A 100 × 50 item centred on (x, y) that records its activations.
    MenuItem* addItem(float x, float y, const std::string& name) {
        // The name is captured by value because the items keep their callbacks long after the
        // caller's string has gone.
        MenuItem* item = MenuItem::create([this, name](Ref* sender) {
            activated.push_back(name);
            senders.push_back(sender);
        });
        item->setContentSize(Size(100, 50));
        item->setPosition(x, y);
        menu->addChild(item);
        return item;
    }

    uitest::DirectorFixture director;
    uitest::ProbeLayer* probe = nullptr;
    Menu* menu = nullptr;
    MenuItem* a = nullptr;
    MenuItem* b = nullptr;
    std::vector<std::string> activated;
    // Bare pointers, kept for comparing addresses only; nothing here keeps the senders alive.
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, ATapOnAnItemActivatesItOnceWithItselfAsSender) {
    // Item a covers x 50..150 and y 75..125, so this point is off centre but still inside.
    director.tap(110, 90);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
    EXPECT_EQ(senders, std::vector<Ref*>{a});
    EXPECT_EQ(probe->began, 0); // swallowed
}

TEST_F(MenuTest, ActivationHappensWhenTheTouchEndsNotWhenItBegins) {
    director.down(100, 100);
    EXPECT_TRUE(activated.empty());
    EXPECT_TRUE(a->isSelected());
    // Between down and up the menu already knows its pressed item and shows it as selected, yet
    // the callback has not run.
    EXPECT_EQ(menu->getPressedItem(), a);
    director.up(100, 100);
    EXPECT_EQ(activated.size(), 1u);
    EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, EndingOnAnotherItemActivatesNothing) {
    director.down(100, 100);
    director.move(300, 100);
    // The press stays bound to a. Sliding onto b deselects a but does not hand the press over, so
    // b stays unselected and the release activates neither.
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    director.up(300, 100);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, EndingOutsideActivatesNothingButComingBackDoes) {
    director.down(100, 100);
    director.move(100, 400);
    EXPECT_FALSE(a->isSelected());
    director.up(100, 400);
    EXPECT_TRUE(activated.empty());

    // A second, separate press on the same item: leaving it only suspends the selection, and
    // returning before the release restores it. The earlier press left no entry in activated, so
    // exactly one "a" is expected at the end.
    director.down(100, 100);
    director.move(100, 400);
    director.move(120, 110);
    EXPECT_TRUE(a->isSelected());
    director.up(120, 110);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, ATouchBesideTheItemsGoesThrough) {
    director.tap(500, 500);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(probe->began, 1);
    EXPECT_EQ(probe->ended, 1);
}

TEST_F(MenuTest, ADisabledMenuIgnoresEverythingAndLetsTheTouchThrough) {
    // The same tap is made twice, first with the menu disabled and then enabled. The final count
    // of 1 shows that the first tap was not stored and replayed later.
    menu->setEnabled(false);
    director.tap(100, 100);
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(probe->began, 1);
    menu->setEnabled(true);
    director.tap(100, 100);
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, DisablingTheMenuDuringATouchCancelsTheActivation) {
    director.down(100, 100);
    // The item was already claimed and selected by the down, so the menu's enabled state has to
    // count at the release too, not just when the touch begins.
    menu->setEnabled(false);
    director.up(100, 100);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, DisabledOrInvisibleItemsAreNotHit) {
    a->setEnabled(false);
    director.tap(100, 100);
    EXPECT_TRUE(activated.empty());
    // The count goes to 1 here and to 2 after the tap on hidden b, so each refused touch reaches
    // the layer behind instead of being swallowed without effect.
    EXPECT_EQ(probe->began, 1);
    b->setVisible(false);
    director.tap(300, 100);
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(probe->began, 2);
    menu->setVisible(false);
    // Item a is enabled again so that the hidden menu is the only thing left that can block the
    // tap.
    a->setEnabled(true);
    director.tap(100, 100);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, APlainHolderWithoutSizeIsNeverHit) {
    // The holder gets no content size. It is tapped exactly on its position and one unit beside
    // it, both far from a, whose area starts at (50, 75), so an entry could come only from the
    // holder.
    MenuItem* holder = MenuItem::create([this](Ref*) { activated.push_back("holder"); });
    holder->setPosition(0, 0);
    menu->addChild(holder);
    director.tap(0, 0);
    director.tap(1, 1);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, TheMenuPositionAndItemScaleAreRespected) {
    menu->setPosition(1000, 0); // slid off-screen
    // With the menu at x 1000, item a lies around x 1100 and the old spot is empty.
    director.tap(100, 100);
    EXPECT_TRUE(activated.empty());
    menu->setPosition(0, 0);
    a->setScale(2); // 200 × 100 around (100, 100)
    // The scaled item covers x 0..200 and y 50..150. Unscaled it would end at x 150 and y 125, so
    // this point hits only if the scale enters the hit test.
    director.tap(190, 140);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
}

TEST_F(MenuTest, TheMenuIsAskedBeforeLayersOfPriorityAboveMinus128) {
    // -127 is the nearest whole priority above -128, which makes this the tightest case in which
    // the menu must still come first and swallow the touch.
    uitest::ProbeLayer* high = uitest::ProbeLayer::create(-127);
    director.scene->addChild(high);
    director.tap(100, 100);
    EXPECT_EQ(activated.size(), 1u);
    EXPECT_EQ(high->began, 0);
}

TEST_F(MenuTest, ANewerMenuAtTheSamePriorityIsAskedFirst) {
    Menu* top = Menu::create();
    MenuItem* over = MenuItem::create([this](Ref*) { activated.push_back("top"); });
    over->setContentSize(Size(100, 50));
    // Same place and size as a, so both menus could claim the tap; a single "top" entry shows that
    // the newer one swallowed it.
    over->setPosition(100, 100);
    top->addChild(over);
    director.scene->addChild(top);
    director.tap(100, 100);
    EXPECT_EQ(activated, std::vector<std::string>{"top"});
}

TEST_F(MenuTest, TheTopmostOverlappingItemWins) {
    // Item c covers x 70..170 and overlaps a, which covers 50..150. It was added last, so it lies
    // on top, and the tap at x 110 is inside both.
    MenuItem* c = addItem(120, 100, "c");
    (void)c;
    director.tap(110, 100);
    EXPECT_EQ(activated, std::vector<std::string>{"c"});
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    // Replaces the recording callback from addItem, so this one adds the entry itself. It removes
    // the menu while the menu is still handling the touch, and the dispatch has to survive that.
    // The second tap then finds no menu, and the count stays at 1.
    a->setCallback([this](Ref*) {
        activated.push_back("a");
        menu->removeFromParent();
    });
    director.tap(100, 100);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
    director.frame();
    director.tap(100, 100);
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuTest, AnItemRemovedWhilePressedIsForgotten) {
    director.down(100, 100);
    // The menu had a as its pressed item. After the removal that pointer must not be used at the
    // release, and the test does not touch a again either.
    a->removeFromParent();
    director.up(100, 100);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, LabelButtonsGrowWhilePressedAndSettleBack) {
    Node* caption = Node::create();
    caption->setContentSize(Size(80, 40));
    caption->setTag(100);
    int taps = 0;
    MenuItemLabel* button = MenuItemLabel::create(caption, [&](Ref*) { ++taps; });
    button->setPosition(320, 600);
    menu->addChild(button);
    EXPECT_EQ(button->getContentSize(), Size(80, 40));
    EXPECT_EQ(button->getChildByTag(100), caption);
    // The button takes the caption's size and moves the caption's anchor to its corner, so the
    // caption fills the button exactly from (0, 0).
    EXPECT_EQ(caption->getAnchorPoint(), Vec2(0, 0));

    director.down(320, 600);
    // Long enough for the growth to finish; the scale is compared with its final value, not with
    // one on the way.
    director.seconds(0.2);
    EXPECT_FLOAT_EQ(button->getScale(), MenuItemLabel::kPressedScale);
    director.move(320, 900); // off the button: it shrinks back
    director.seconds(0.2);
    EXPECT_FLOAT_EQ(button->getScale(), 1);
    director.move(320, 600);
    // Two frames only start the growth again. The release then comes mid-animation, and with no
    // further frame the scale must already be 1.
    director.frame(2);
    EXPECT_GT(button->getScale(), 1);
    director.up(320, 600);
    EXPECT_EQ(taps, 1);
    EXPECT_FLOAT_EQ(button->getScale(), 1); // back at once when activated
}

TEST_F(MenuTest, ALabelButtonFollowsItsWrappedNodesSize) {
    Node* caption = Node::create();
    caption->setContentSize(Size(50, 20));
    MenuItemLabel* button = MenuItemLabel::create(caption, nullptr);
    menu->addChild(button);
    // Resized after the button was made. The point at x 375 is outside a 50 wide button, which
    // ends at 345, and inside a 120 wide one, which ends at 380. It is tested before
    // getContentSize is called, so the hit test itself has to pick up the new size.
    caption->setContentSize(Size(120, 30));
    button->setPosition(320, 800);
    EXPECT_TRUE(button->containsWorldPoint(Vec2(320 + 55, 800)));
    EXPECT_EQ(button->getContentSize(), Size(120, 30));
}

TEST_F(MenuTest, DisabledLabelButtonsAreGreyedAndIgnored) {
    Node* caption = Node::create();
    caption->setContentSize(Size(80, 40));
    caption->setColor(Color3B(255, 200, 100));
    int taps = 0;
    MenuItemLabel* button = MenuItemLabel::create(caption, [&](Ref*) { ++taps; });
    button->setPosition(320, 600);
    menu->addChild(button);
    button->setEnabled(false);
    // Disabling overwrites the caption's own colour, so the button has to remember it: enabling
    // brings back (255, 200, 100), not white.
    EXPECT_EQ(caption->getColor(), button->getDisabledColor());
    director.tap(320, 600);
    EXPECT_EQ(taps, 0);
    button->setEnabled(true);
    EXPECT_EQ(caption->getColor(), Color3B(255, 200, 100));
    director.tap(320, 600);
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuTest, PictureItemsShowTheirStates) {
    Node* normal = Node::create();
    normal->setContentSize(Size(60, 30));
    Node* pressed = Node::create();
    Node* disabled = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(60, 30));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    // The item is in no menu, so the test switches its states directly. One picture is visible at
    // a time, and each change hides the one before.
    item->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    item->unselected();
    item->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(MenuTest, AnEmptyPictureItemTakesAFrameAsItsNormalPicture) {
    Texture2D* t = Texture2D::createWithImage(Image(40, 20));
    MenuItemImage* item = MenuItemImage::create();
    // Without a picture the size is zero, so such an item cannot be hit until a frame gives it
    // one.
    EXPECT_EQ(item->getContentSize(), Size());
    item->setNormalSpriteFrame(SpriteFrame::create(t, Rect(0, 0, 40, 20)));
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    ASSERT_NE(item->getNormalImage(), nullptr);
    // Missing files leave the pictures out; the item still exists.
    MenuItemImage* missing = MenuItemImage::create("nothing.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getNormalImage(), nullptr);
}

TEST_F(MenuTest, FadingTheMenuFadesItsItemsChildren) {
    Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithImage(Image(8, 8)));
    sprite->setOpacity(200);
    a->addChild(sprite);
    // Opacity is multiplied down from the menu through item a to the sprite. Halfway through the
    // 0.3 second fade the menu is at about half, so the sprite's 200 shows as about 100; the
    // tolerance of 3 covers frame steps and rounding. At the end the full 200 is back, not 255.
    menu->setOpacity(0);
    menu->runAction(FadeIn::create(0.3f));
    uitest::RecordingRenderer r;
    r.drawTree(director.scene);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_EQ(r.quads[0].v[0].color.a, 0);
    director.seconds(0.15);
    r.drawTree(director.scene);
    EXPECT_NEAR(r.quads[0].v[0].color.a, 100, 3);
    director.seconds(0.2);
    r.drawTree(director.scene);
    EXPECT_EQ(r.quads[0].v[0].color.a, 200);
    EXPECT_EQ(menu->getOpacity(), 255);
}

TEST_F(MenuTest, AlignItemsVerticallyStacksThemCentred) {
    Menu* m = Menu::create();
    MenuItem* i1 = MenuItem::create();
    i1->setContentSize(Size(10, 20));
    MenuItem* i2 = MenuItem::create();
    i2->setContentSize(Size(10, 40));
    m->addChild(i1);
    m->addChild(i2);
    m->alignItemsVertically(10); // 20 + 10 + 40 = 70 high
    // The stack of 70 runs from 35 down to -35. The first item takes 35..15, so its centre is 25;
    // after the gap of 10 the second takes 5..-35, centre -15.
    EXPECT_EQ(i1->getPosition(), Vec2(0, 25));
    EXPECT_EQ(i2->getPosition(), Vec2(0, -15));
    m->alignItemsHorizontally(0);
    // Two widths of 10 without a gap span -10..10, giving centres -5 and 5. The y values left by
    // the vertical layout are reset to 0.
    EXPECT_EQ(i1->getPosition(), Vec2(-5, 0));
    EXPECT_EQ(i2->getPosition(), Vec2(5, 0));
}

TEST_F(MenuTest, AMenuThatLeavesTheStageUnregisters) {
    menu->removeFromParent();
    director.tap(100, 100);
    EXPECT_TRUE(activated.empty());
    // The touch now reaches the probe, so the menu no longer claims anything once it is out of the
    // scene.
    EXPECT_EQ(probe->began, 1);
}

} // namespace
