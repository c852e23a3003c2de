/*
 * Checks the node tree: child order, lifetime, entering and leaving a scene, transforms, cascading
 * opacity and colour, and drawing. Tests that need a running node hang it under the fixture's
 * scene, and those that depend on the release pool or on drawing step whole frames.
 */
#include "EngineFixture.h"

#include "engine/Action.h"
#include "engine/Renderer.h"

namespace {

using namespace eng;

TEST_F(EngineTest, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1, 10);
    parent->addChild(b, -1, 11);
    // Shares z 1 with the first child, so arrival decides between them. It also shares tag 12 with
    // the next child, whose z of 0 puts it earlier in the order, so the lookup finds that one
    // although it was added later.
    parent->addChild(c, 1, 12);
    parent->addChild(d, 0, 12);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    EXPECT_EQ(parent->getChildByTag(12), d); // first in drawing order
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    parent->reorderChild(b, 5);
    EXPECT_EQ(parent->getChildren().back(), b);
    parent->removeChildByTag(10);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
}

TEST_F(EngineTest, RemovedTreesAreFreed) {
    // Read before any node is made, so the count at the end must come back to exactly this number.
    long before = Ref::liveObjectCount();
    {
        Node* root = Node::create();
        scene->addChild(root);
        for (int i = 0; i < 10; ++i) {
            Node* child = Node::create();
            root->addChild(child);
            child->addChild(Sprite::create());
            // Never finishes by itself, so only the clean-up on removal can end it.
            child->runAction(RepeatForever::create(RotateBy::create(1, 90)));
            child->scheduleUpdate();
        }
        frames(3);
        root->removeFromParent(); // with clean-up: actions stop and let go of their targets
    }
    frame(); // the release pool drains
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(EngineTest, EnterExitAndCleanup) {
    struct Probe : Node {
        std::vector<std::string>* log;
        void onEnter() override {
            log->push_back("enter");
            Node::onEnter();
        }
        void onExit() override {
            log->push_back("exit");
            Node::onExit();
        }
    };
    std::vector<std::string> log;
    auto* probe = createNode<Probe>();
    // Must be set before addChild, because onEnter writes through this pointer.
    probe->log = &log;
    // Holds the probe across both removals, each of which drops the parent's reference.
    probe->retain();
    scene->addChild(probe);
    EXPECT_TRUE(probe->isRunning());
    probe->runAction(MoveTo::create(1, Vec2(10, 10)));
    probe->removeFromParentAndCleanup(false);
    EXPECT_EQ(probe->numberOfRunningActions(), 1u); // kept, paused
    scene->addChild(probe);
    // Unlike the removal above, this one cleans up, so the action is gone as well.
    probe->removeFromParent();
    EXPECT_EQ(probe->numberOfRunningActions(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
    probe->release();
}

TEST_F(EngineTest, TransformsAndSpaceConversion) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    child->setRotation(90); // clockwise
    parent->addChild(child);

    // The child's local top-right corner (10, 20): relative to the anchor (5, 10), turned a quarter clockwise
    // gives (10, -5); in the parent (20, -5); in the world (140, 190).
    Vec2 world = child->convertToWorldSpace(Vec2(10, 20));
    EXPECT_NEAR(world.x, 140, 1e-4);
    EXPECT_NEAR(world.y, 190, 1e-4);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 20, 1e-4);

    // The box is in the parent's space, so the parent's scale of 2 does not show. The quarter turn
    // makes 10 x 20 into 20 x 10, centred on the position (10, 0), so its left edge is at 10 - 10
    // = 0.
    Rect box = child->boundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);
}

TEST_F(EngineTest, OpacityCascadesOnlyWhereEnabled) {
    Node* group = Node::create();
    Sprite* inside = Sprite::create();
    group->addChild(inside);
    scene->addChild(group);
    group->setOpacity(128);
    inside->setOpacity(128);
    EXPECT_EQ(inside->getDisplayedOpacity(), 128);
    group->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 is about 64.25, shown as 64. The group's opacity was set before cascading
    // was enabled, so enabling it has to update the children.
    EXPECT_EQ(inside->getDisplayedOpacity(), 64);
    group->setColor(Color3B(255, 0, 0));
    group->setCascadeColorEnabled(true);
    EXPECT_EQ(inside->getDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(EngineTest, InvisibleNodesDrawNothing) {
    CountingRenderer counter;
    director->setRenderer(&counter);
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 255));
    scene->addChild(layer);
    frame();
    EXPECT_EQ(counter.stats().quads, 1u);
    layer->setVisible(false);
    frame();
    // Zero rather than still one shows that the statistics cover a single frame and do not add up.
    EXPECT_EQ(counter.stats().quads, 0u);
    // The counter lives on this function's stack, so the director must let go of it before the
    // test returns.
    director->setRenderer(nullptr);
}

} // namespace
