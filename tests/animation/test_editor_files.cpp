// Files as the editor writes them: bones composed parent before child, objects in their bone's space, each
// bone and object following its own timeline with its curve and spin, file pivots, z order, and the entity's
// children that are not animations. Expected values are worked out by hand in the comments.
#include "AnimKit.h"

#include <cmath>

using namespace animkit;

namespace {

std::string Corpus(const char* name) { return TempDir::ReadFile(std::string(PLUMTARN_SCML_CORPUS) + "/" + name); }

class EditorFileTest : public AnimTest {
protected:
    eng::Sprite* Image(SpriterNode* n, int file) { return n->getSprite(0, file); }
};

struct Expected {
    float x, y, angle, scaleX, scaleY; // angle counter-clockwise, as in the file
};

void ExpectPose(eng::Sprite* s, const Expected& e) {
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->getPositionX(), e.x, 1e-3);
    EXPECT_NEAR(s->getPositionY(), e.y, 1e-3);
    EXPECT_NEAR(std::remainder(-s->getRotation() - e.angle, 360.0f), 0.0f, 1e-3) << -s->getRotation();
    EXPECT_NEAR(s->getScaleX(), e.scaleX, 1e-5);
    EXPECT_NEAR(s->getScaleY(), e.scaleY, 1e-5);
}

// arm.scml, "wave": the shoulder (root, at 100,50) turns 0 -> 90 ccw and back cw; the elbow (40 along the
// shoulder) turns 90 -> 0 cw, then holds (spin 0) until the loop starts again; the wrist (30 along the elbow)
// stretches x by 2, so the hand, 10 along the wrist, sits 20 along it and is drawn twice as long.
//   0.00 s: elbow at 140,50 turned 90; wrist 140,80; hand 140,100 turned 90.
//   0.25 s: shoulder 45, elbow 45 + 45 = 90 at 100 + 40 cos 45, 50 + 40 sin 45; wrist and hand 30 and 20 above.
//   0.50 s: shoulder 90, elbow 0: elbow 100,90; wrist 100,120; hand 100,140.
//   0.75 s: shoulder back to 45 (clockwise), elbow still 0: elbow 128.284,78.284; wrist 30 and hand 20 further
//           along 45 degrees.
TEST_F(EditorFileTest, ThreeBoneArmPosesAtKeyTimes) {
    auto node = Load(Corpus("arm.scml"));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->GetEntity()->animations.Count(), 2) << "object infos are not animations";
    EXPECT_TRUE(node->GetEntity()->CurrentAnimation()->followTimelines);
    const float r = 40 * std::sqrt(0.5f); // 28.284
    const struct {
        float time;
        Expected hand;
        int key;
    } rows[] = {
        {0.0f, {140, 100, 90, 2, 1}, 0},
        {0.25f, {100 + r, 50 + r + 30 + 20, 90, 2, 1}, 0},
        {0.5f, {100, 140, 90, 2, 1}, 1},
        {0.75f, {100 + r + 50 * std::sqrt(0.5f), 50 + r + 50 * std::sqrt(0.5f), 45, 2, 1}, 1},
        {1.0f, {140, 100, 90, 2, 1}, 0},
    };
    eng::RefPtr<SpriterNode> stepped(SpriterNode::createFromBase(node.get()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.time);
        node->PoseAt(row.time);
        if (row.time > 0) stepped->update(0.25f); // played as the game plays it, from a copy
        for (SpriterNode* n : {node.get(), stepped.get()}) {
            auto quads = Draw(n);
            ASSERT_EQ(quads.size(), 2u);
            EXPECT_EQ(std::string() + quads[0].frame + quads[1].frame, "ab") << "z_index orders the drawing";
            ExpectPose(Image(n, 1), row.hand);
            ExpectPose(Image(n, 0), {100, 40, 0, 1, 1}); // the body, on no bone
            EXPECT_EQ(Image(n, 0)->getOpacity(), 127);
            EXPECT_EQ(n->CurFrame(0), row.key);
        }
    }
    // The hand's quad at the start: b.png is 16 x 8 with the file's pivot (0, 0.5); stretched to 32 and turned
    // up, it spans x 136 .. 144 and y 100 .. 132.
    node->PoseAt(0);
    auto quads = Draw(node.get());
    float minY = 1e9f, maxY = -1e9f;
    for (const auto& v : quads[1].v) {
        minY = std::min(minY, v.pos.y);
        maxY = std::max(maxY, v.pos.y);
    }
    EXPECT_NEAR(quads[1].minX(), 136, 1e-3);
    EXPECT_NEAR(quads[1].maxX(), 144, 1e-3);
    EXPECT_NEAR(minY, 100, 1e-3);
    EXPECT_NEAR(maxY, 132, 1e-3);
    EXPECT_EQ(Image(node.get(), 1)->getAnchorPoint(), eng::Vec2(0, 0.5f));
}

// arm.scml, "mirror": the shoulder is flipped (scale_x -1); the elbow sits at 40,10 under it turned 30, the
// wrist 20 along the elbow turned 60, the hand 10 along the wrist. Under the mirror x runs left and angles
// turn the other way: elbow at -40,10 turned -30; wrist at -40 - 20 cos 30, 10 + 20 sin 30 = -57.32,20 turned
// -90; hand 10 further along -90 in the mirrored space: -57.32,30, still turned -90 and flipped.
TEST_F(EditorFileTest, MirroredParentTurnsChildrenTheOtherWay) {
    auto node = Load(Corpus("arm.scml"));
    node->Play("mirror");
    Draw(node.get());
    ExpectPose(Image(node.get(), 1), {-40 - 20 * std::sqrt(0.75f), 30, -90, -1, 1});
    // The drawn quad agrees with the whole chain of matrices: x -61.32 .. -53.32, y 30 .. 46.
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].minX(), -61.3205f, 1e-3);
    EXPECT_NEAR(quads[0].maxX(), -53.3205f, 1e-3);
}

TEST_F(EditorFileTest, CurvesEaseTheTimelineAndTheMainline) {
    // One object moving x 0 -> 100 between timeline keys at 0 and 800 ms of a 1000 ms loop; the mainline has a
    // key at 0 only (and at 500 when the mainline itself eases), so the object follows its own timeline.
    struct Case {
        const char* curve;     // attributes of the first timeline key
        const char* mainCurve; // attributes of the first mainline key
        float time, x;
    } cases[] = {
        {"", "", 0.4f, 50},
        {"curve_type=\"linear\"", "", 0.2f, 25},
        {"curve_type=\"instant\"", "", 0.79f, 0},
        {"curve_type=\"quadratic\" c1=\"0.8\"", "", 0.4f, 65},                      // 2(.5)(.5)(.8) + .25
        {"curve_type=\"cubic\" c1=\"0.1\" c2=\"0.2\"", "", 0.4f, 23.75f},           // .0375 + .075 + .125
        {"curve_type=\"quartic\" c1=\".1\" c2=\".2\" c3=\".3\"", "", 0.4f, 23.75f}, // .025 + .075 + .075 + .0625
        {"curve_type=\"quintic\" c1=\".1\" c2=\".2\" c3=\".3\" c4=\".4\"", "", 0.4f, 26.5625f},
        {"curve_type=\"bezier\" c1=\".9\" c2=\".9\" c3=\".9\" c4=\".9\"", "", 0.4f, 50}, // not read: linear
        {"", "curve_type=\"instant\"", 0.4f, 0}, // the mainline holds its time until its next key at 500
        {"", "curve_type=\"quadratic\" c1=\"0\"", 0.25f, 15.625f}, // eased to 125 ms: x = 125 / 800 * 100
        {"spin=\"-1\"", "", 0.4f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.curve) + " | " + c.mainCurve + " at " + std::to_string(c.time));
        const std::string second = std::string(c.mainCurve).empty()
            ? ""
            : "<key id=\"1\" time=\"500\"><object_ref timeline=\"0\" key=\"0\"/></key>";
        auto node = Load(Doc("<animation name=\"ease\" length=\"1000\"><mainline><key id=\"0\" " +
                             std::string(c.mainCurve) + "><object_ref timeline=\"0\" key=\"0\"/></key>" + second +
                             "</mainline><timeline><key id=\"0\" " + c.curve +
                             "><object file=\"0\" x=\"0\"/></key><key id=\"1\" time=\"800\"><object file=\"0\" "
                             "x=\"100\"/></key></timeline></animation>"));
        node->PoseAt(c.time);
        Draw(node.get());
        EXPECT_NEAR(Image(node.get(), 0)->getPositionX(), c.x, 1e-3);
    }
}

TEST_F(EditorFileTest, EntityChildrenThatAreNotAnimations) {
    auto node = Load(Corpus("editor_nodes.scml"));
    ASSERT_TRUE(node);
    const SCMLHelper::Entity* e = node->GetEntity();
    ASSERT_EQ(e->animations.Count(), 2);
    EXPECT_EQ(e->animations.At(0)->name, "idle");
    EXPECT_EQ(e->animations.At(1)->name, "walk");
    EXPECT_TRUE(e->hasEditorNodes);
    // A new node plays the first animation, drawn at once; the point of the "spot" timeline is never drawn.
    EXPECT_EQ(node->GetActionName(), "idle");
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(std::string() + quads[0].frame + quads[1].frame, "ab");
    // Objects without a pivot of their own take their file's; one attribute given overrides only itself.
    EXPECT_EQ(Image(node.get(), 0)->getAnchorPoint(), eng::Vec2(0.25f, 0.75f));
    EXPECT_EQ(Image(node.get(), 1)->getAnchorPoint(), eng::Vec2(1, 0));
    const SCMLHelper::Object* second = e->animations.At(0)->timelines.At(0)->GetKeyframe(1)->GetObject(0);
    EXPECT_FLOAT_EQ(second->pivot_x, 0);
    EXPECT_FLOAT_EQ(second->pivot_y, 0.75f);
    // The body follows its own timeline although the mainline has one key: halfway to its second key at 0.25 s.
    node->update(0.25f);
    Draw(node.get());
    EXPECT_NEAR(Image(node.get(), 0)->getPositionX(), 20, 1e-4);
    EXPECT_NEAR(Image(node.get(), 0)->getAnchorPoint().x, 0.125f, 1e-6);
    node->Play("walk");
    EXPECT_EQ(node->GetActionName(), "walk");
    EXPECT_TRUE(Draw(node.get()).empty());
}

TEST_F(EditorFileTest, FilePivotsAlsoServeFilesOfTheOldSubset) {
    std::string folder = "<folder id=\"0\"><file id=\"0\" name=\"a.png\" width=\"8\" height=\"8\" pivot_x=\"0.5\" "
                         "pivot_y=\"0.5\"/></folder>";
    auto node = Load(Doc(TwoKey("a", "x=\"20\"", "x=\"20\""), folder));
    EXPECT_FALSE(node->GetEntity()->CurrentAnimation()->followTimelines);
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].minX(), 16);
}

TEST_F(EditorFileTest, ObjectsSharingAnImageEachKeepTheirPose) {
    // Two hands show a.png under one bone, which the old subset would draw twice at the later hand's place.
    std::string body = "<obj_info name=\"b\" type=\"bone\"/><animation name=\"hands\" length=\"1000\"><mainline><key>"
                       "<bone_ref timeline=\"2\" key=\"0\"/>"
                       "<object_ref parent=\"0\" timeline=\"0\" key=\"0\" z_index=\"0\"/>"
                       "<object_ref parent=\"0\" timeline=\"1\" key=\"0\" z_index=\"1\"/></key></mainline>"
                       "<timeline><key><object file=\"0\" x=\"-10\"/></key></timeline>"
                       "<timeline><key><object file=\"0\" x=\"10\"/></key></timeline>"
                       "<timeline object_type=\"bone\"><key><bone x=\"50\" y=\"5\"/></key></timeline>"
                       "</animation>";
    auto node = Load(Doc(body));
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].minX(), 40);
    EXPECT_FLOAT_EQ(quads[1].minX(), 60);
}

} // namespace
