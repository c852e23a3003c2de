// Loading SCML into records and copying them: attribute defaults, positions as indexes, sprites per node, and
// files that are broken in every way we could think of.
#include "AnimKit.h"

#include <cmath>

using namespace animkit;
using SCMLHelper::Animation;
using SCMLHelper::Entity;

namespace {

class LoaderTest : public AnimTest {};

TEST_F(LoaderTest, AttributeDefaultsAndUnits) {
    // Four animations: looping absent / "true" / "false" / "False"; the first's timeline keys carry the spin
    // variants absent, 1, 0, -1; objects carry no pivot, scale or alpha.
    std::string spinKeys;
    // The array index is also the position of the key in the timeline, so spins[i], ccw[i] and
    // keyframe i below speak of the same key. Only key 1 is given a time.
    const char* spins[] = {"", "spin=\"1\"", "spin=\"0\"", "spin=\"-1\""};
    for (int i = 0; i < 4; ++i)
        spinKeys += "<key id=\"" + std::to_string(i) + "\" " + spins[i] + (i == 1 ? " time=\"250\"" : "") +
            "><object folder=\"0\" file=\"0\"/></key>";
    // The id 3 differs from the animation's position 0, so the checks below can tell the stored id
    // from the index that reaches the record.
    std::string body = "<animation id=\"3\" name=\"absent\" length=\"1500\"><mainline><key id=\"0\"/></mainline>"
                       "<timeline id=\"0\">" +
        spinKeys +
        "</timeline></animation>"
        "<animation name=\"true\" length=\"1\" looping=\"true\"/>"
        "<animation name=\"false\" length=\"1\" looping=\"false\"/>"
        "<animation name=\"False\" length=\"1\" looping=\"False\"/>";
    auto node = Load(Doc(body));
    ASSERT_TRUE(node);
    Entity* e = node->GetEntity();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "E");
    ASSERT_EQ(e->animations.Count(), 4);

    const Animation* first = e->animations.At(0);
    EXPECT_EQ(first->id, 3);
    EXPECT_FLOAT_EQ(first->length, 1.5f);
    // Looping is switched off by the exact lower-case word "false" alone: the animation without
    // the attribute and the one that says "False" both loop.
    const bool loops[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->animations.At(i)->looping, loops[i]) << e->animations.At(i)->name;

    const SCMLHelper::Timeline* line = first->timelines.At(0);
    ASSERT_EQ(line->GetKeyframeCount(), 4);
    // Spin -1 is the one variant here that clears the flag. Spin 0 reads as counter-clockwise
    // although playback does not turn such a key, so the flag alone does not tell whether a key
    // turns.
    const bool ccw[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line->GetKeyframe(i)->IsSpinCounterClockwise(), ccw[i]) << spins[i];
    // The file counts in milliseconds and the records in seconds: an absent time gives 0, and 250
    // gives 0.25.
    EXPECT_FLOAT_EQ(line->GetKeyframe(0)->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(line->GetKeyframe(1)->GetTime(), 0.25f);

    const SCMLHelper::Object* o = line->GetKeyframe(0)->GetObject(0);
    // An object without pivot attributes hangs from its top-left corner, (0, 1) with y pointing
    // up, so an image's left edge sits at its x.
    EXPECT_FLOAT_EQ(o->pivot_x, 0.0f);
    EXPECT_FLOAT_EQ(o->pivot_y, 1.0f);
    EXPECT_FLOAT_EQ(o->scale_x, 1.0f);
    EXPECT_FLOAT_EQ(o->scale_y, 1.0f);
    EXPECT_FLOAT_EQ(o->a, 1.0f);
    EXPECT_FLOAT_EQ(o->x, 0.0f);
    EXPECT_FLOAT_EQ(o->angle, 0.0f);
    // The record points at the node's own sprite, linked during loading. The check against null
    // below is needed because two null pointers would also compare equal.
    EXPECT_EQ(o->sprite, node->getSprite(0, 0));
    EXPECT_NE(o->sprite, nullptr);
}

TEST_F(LoaderTest, ReferencesArePositionsNotIds) {
    // File ids run backwards and a comment takes a file position; the entity's comment is an empty animation;
    // the second mainline replaces the first; unknown elements are ignored.
    std::string folder = "<folder id=\"7\" name=\"\"><file id=\"9\" name=\"a.png\"/><!-- note -->"
                         "<file id=\"1\" name=\"c.png\"/></folder>";
    // The comment is child 0 of the entity and so takes index 0, which leaves "run" at index 1.
    // The timeline ids 40 and 30 match no reference, so a lookup by id would find nothing to draw.
    std::string body =
        "<!-- first -->"
        "<animation name=\"run\" length=\"1000\">"
        "<mainline><key><object_ref timeline=\"0\" key=\"0\"/></key></mainline>"
        "<mainline><key><object_ref timeline=\"1\" key=\"0\"/><bone_ref id=\"0\"/></key></mainline>"
        "<timeline id=\"40\"><key><object folder=\"0\" file=\"0\"/></key></timeline>"
        "<timeline id=\"30\"><key><bone x=\"1\"/><object folder=\"0\" file=\"2\" x=\"5\"/></key></timeline>"
        "<eventline/></animation>";
    auto node =
        Load("<spriter_data><junk/>" + folder + "<entity id=\"2\" name=\"E\">" + body + "</entity></spriter_data>");
    ASSERT_TRUE(node);
    ASSERT_EQ(node->folders.Count(), 1);
    const SCMLHelper::Folder* f = node->folders.At(0);
    EXPECT_EQ(f->id, 7);
    EXPECT_EQ(f->GetFileCount(), 3);
    // The comment between the two files holds position 1 as a nameless file without a sprite,
    // which is why c.png is reached as file 2 and not as file 1.
    EXPECT_EQ(f->GetFile(1)->name, "");
    EXPECT_EQ(f->GetFile(1)->sprite, nullptr);
    EXPECT_EQ(f->GetFile(3), nullptr);
    EXPECT_EQ(f->GetFile(2)->id, 1);

    Entity* e = node->GetEntity();
    EXPECT_EQ(e->id, 2);
    ASSERT_EQ(e->animations.Count(), 2);
    // The record made from the comment has nothing to play, yet it must exist, or every later
    // animation would move down by one index.
    EXPECT_EQ(e->animations.At(0)->mainline, nullptr);
    EXPECT_EQ(e->animations.At(0)->name, "");
    // Playing by name skips past the empty animation at index 0.
    node->Play("run");
    EXPECT_EQ(node->GetActionName(), "run");
    auto quads = Draw(node.get());
    ASSERT_EQ(quads.size(), 1u);
    // The second mainline refers to timeline 1, whose object shows file 2, c.png. Had the first
    // mainline been kept, the quad would show a.png from timeline 0.
    EXPECT_EQ(quads[0].frame, 'c');
    EXPECT_FLOAT_EQ(node->getSprite(0, 2)->getPositionX(), 5.0f);
}

TEST_F(LoaderTest, FolderAfterItsEntityLeavesObjectsWithoutSprites) {
    // The folder stands behind the entity, so no sprite exists yet when the timeline objects look
    // for theirs, and the link is not made up for later.
    std::string text = "<spriter_data><entity name=\"E\">" + TwoKey("a", "x=\"0\"", "x=\"100\"") + "</entity>" +
        Folder() + "</spriter_data>";
    auto node = Load(text);
    ASSERT_TRUE(node);
    EXPECT_NE(node->getSprite(0, 0), nullptr); // the folder itself was read
    const auto* key = node->GetEntity()->animations.At(0)->timelines.At(0)->GetKeyframe(0);
    EXPECT_EQ(key->GetObject(0)->sprite, nullptr);
    node->update(0.25f);
    EXPECT_TRUE(Draw(node.get()).empty());
    // A linked sprite would stand at 50 by now, halfway between the keys at 0 and 0.5 s. It still
    // stands at 0 because no object moves it.
    EXPECT_FLOAT_EQ(node->getSprite(0, 0)->getPositionX(), 0.0f);
}

TEST_F(LoaderTest, ImagesFromFilesOrFrames) {
    struct Case {
        bool frameCache;
        std::string prefix;
        // The prefix has to suit the source of the images: frames of the sheet are found under the
        // bare name, loose files under "parts/". The two crossed combinations find nothing.
        bool drawn;
    } cases[] = {{true, "", true}, {true, "parts/", false}, {false, "parts/", true}, {false, "", false}};
    for (const auto& c : cases) {
        auto node = Load(Doc(TwoKey("a", "", ""), Folder(c.prefix)), c.frameCache);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->useFrameCache, c.frameCache);
        // A missing image leaves a null sprite and nothing to draw, but the node itself still
        // loads.
        EXPECT_EQ(node->getSprite(0, 0) != nullptr, c.drawn) << c.prefix << " " << c.frameCache;
        EXPECT_EQ(Draw(node.get()).size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(LoaderTest, UnreadableFileAndMissingBase) {
    EXPECT_EQ(SpriterNode::create("nowhere.scml", true), nullptr);
    EXPECT_EQ(SpriterNode::create(nullptr, true), nullptr);
    EXPECT_EQ(SpriterNode::createFromBase(nullptr), nullptr);
    // This node is built directly to call the init methods themselves. A failed init reports false
    // and must not leave the node scheduled for updates.
    SpriterNode plain;
    EXPECT_FALSE(plain.initWithFile("nowhere.scml"));
    EXPECT_FALSE(plain.scheduled);
    EXPECT_FALSE(plain.initWithBase(nullptr));
}

TEST_F(LoaderTest, GetSpriteOutOfRange) {
    auto node = Load(Doc(TwoKey("a", "", "")));
    ASSERT_TRUE(node);
    // One folder with three files is loaded, so the pairs step just outside each end: folder -1
    // and 1, file -1 and 3. File 2, checked after the loop, is the last valid one.
    for (auto p : {std::make_pair(-1, 0), std::make_pair(1, 0), std::make_pair(0, -1), std::make_pair(0, 3)})
        EXPECT_EQ(node->getSprite(p.first, p.second), nullptr) << p.first << "," << p.second;
    EXPECT_NE(node->getSprite(0, 2), nullptr);
}

TEST_F(LoaderTest, CopiesAreIndependentAndNeverShareSprites) {
    auto proto = Load(Doc(TwoKey("a", "x=\"0\"", "x=\"100\"") + TwoKey("b", "x=\"0\"", "x=\"10\"")));
    ASSERT_TRUE(proto);
    // Every setting is moved away from its default before the copies are made; otherwise the
    // checks below could not tell a copied value from a fresh one.
    proto->Play(1);
    proto->SetRGBColor(eng::Color3B(0, 255, 0));
    proto->SetBlend();
    proto->Blink(1, 0.1f);
    proto->SetTimebase(4);
    proto->setFlipX(true);
    Calls calls;
    proto->SetActionEndCallbackFunc(&Calls::Record, &calls, nullptr);
    // This brings the prototype's animation to 0.25 s, so that a time of 0 in the copy shows a
    // restart and not merely an untouched clock.
    proto->update(0.25f);

    eng::RefPtr<SpriterNode> one(SpriterNode::createFromBase(proto.get()));
    eng::RefPtr<SpriterNode> two(SpriterNode::createFromBase(proto.get()));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->fileName, proto->fileName);
    EXPECT_TRUE(one->scheduled);
    for (int f = 0; f < 3; ++f) {
        EXPECT_NE(one->getSprite(0, f), nullptr);
        // Each node needs sprites of its own because the pose is written into the sprite. A shared
        // one would jump to the pose of whichever node was updated last.
        EXPECT_NE(one->getSprite(0, f), two->getSprite(0, f));
        EXPECT_NE(one->getSprite(0, f), proto->getSprite(0, f));
    }
    // The playing index is copied, but from its start; callbacks, tint, blend, blink, time base and flip are not.
    Entity* e = one->GetEntity();
    EXPECT_EQ(e->current, 1);
    const Animation* b = e->CurrentAnimation();
    EXPECT_FLOAT_EQ(b->time, 0.0f);
    EXPECT_EQ(b->endCallback.fn, nullptr);
    EXPECT_EQ(b->color, eng::Color3B::white());
    EXPECT_FALSE(b->blend);
    EXPECT_FALSE(e->blend);
    // An elapsed time equal to the duration is the state of a blink that is over, so the copy does
    // not blink.
    EXPECT_FLOAT_EQ(e->blinkElapsed, e->blinkDuration);
    EXPECT_FLOAT_EQ(one->timebase, 1.0f);
    EXPECT_FALSE(one->flipped);
    EXPECT_EQ(e->opacity, 255);

    one->Play(0);
    two->Play(0);
    // Only the first copy is updated: a quarter of a second is halfway to the key at 0.5 s, hence
    // x 50, while the second copy must stay at 0.
    one->update(0.25f);
    EXPECT_FLOAT_EQ(one->getSprite(0, 0)->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(two->getSprite(0, 0)->getPositionX(), 0.0f);
    ASSERT_EQ(Draw(one.get()).size(), 1u);
    EXPECT_TRUE(calls.steps.empty());
}

TEST_F(LoaderTest, DeletingANodeFreesItsTree) {
    // Objects still waiting in the pool from earlier work have to go before the count is taken;
    // released later, they would lower it and could hide a leak.
    eng::AutoreleasePool::drain();
    const long before = eng::Ref::liveObjectCount();
    {
        auto node = Load(Doc(TwoKey("a", "", "")));
        eng::RefPtr<SpriterNode> copy(SpriterNode::createFromBase(node.get()));
        // Draining here shows that node and copy live on through the references held in this
        // block, not through the pool.
        eng::AutoreleasePool::drain();
        EXPECT_GT(eng::Ref::liveObjectCount(), before);
    }
    // The references ended with the block; this drain lets go of what the pool may still hold, so
    // that the count can return exactly to its start.
    eng::AutoreleasePool::drain();
    EXPECT_EQ(eng::Ref::liveObjectCount(), before);
}

// --- broken files ------------------------------------------------------------------------------------------------

struct BrokenCase {
    // Printed with a failure through SCOPED_TRACE, since the test itself is known only by its
    // index.
    const char* what;
    std::string text;
    size_t quads; // drawn after playing a while
};

std::string Anim(const std::string& mainline, const std::string& timelines,
                 const std::string& attrs = "length=\"1000\"") {
    // The name "x" is the one the test plays by name. Passing empty `attrs` leaves the length out
    // altogether, which is a case of its own.
    return Doc("<animation name=\"x\" " + attrs + ">" + mainline + timelines + "</animation>");
}

const std::string kLine = "<timeline><key><object folder=\"0\" file=\"0\"/></key><key time=\"500\">"
                          "<object folder=\"0\" file=\"1\" x=\"4\"/></key></timeline>";
// With empty `attrs` the reference falls back to timeline 0 and key 0, so Ref("") is a valid
// reference and several cases use it as one.
std::string Ref(const char* attrs) { return std::string("<object_ref ") + attrs + "/>"; }
std::string Main(const std::string& k0, const std::string& k1) {
    return "<mainline><key>" + k0 + "</key><key time=\"500\">" + k1 + "</key></mainline>";
}
// Built from kLine, which therefore has to stay above it: objects at namespace scope in one file
// are initialised in the order of their definitions.
const std::string kGood = Anim(Main(Ref("timeline=\"0\" key=\"0\""), Ref("timeline=\"0\" key=\"1\"")), kLine);

// One mainline key holding `refs`; timeline 0 moves a bone, timeline 1 shows a.png, timeline 2 a bone with
// numbers too large to compose.
std::string Boned(const std::string& refs) {
    // The image's x of 1e38 still fits a float, so it can be drawn under the bone of timeline 0.
    // Under the bone of timeline 2 it is multiplied by 1e30, which leaves the range, and the
    // object is dropped.
    return Anim("<mainline><key>" + refs + "</key></mainline>",
                "<timeline object_type=\"bone\"><key><bone x=\"10\"/></key><key time=\"500\"><bone x=\"20\" "
                "angle=\"nan\"/></key></timeline>"
                "<timeline><key><object folder=\"0\" file=\"0\" x=\"1e38\"/></key></timeline>"
                "<timeline object_type=\"bone\"><key><bone x=\"3e38\" scale_x=\"1e30\" scale_y=\"inf\"/></key>"
                "</timeline>");
}
// A `parent` counts bone references by their position in the same key. A bone must come after its
// parent: where bone 0 names bone 1, one of the two objects hanging from them is lost.
std::string BoneRef(const char* attrs) { return std::string("<bone_ref ") + attrs + "/>"; }

// The quad counts belong to the pose 0.1 s after a restart, so with keys at 0 and 500 ms the
// references of the first key decide. "key B has fewer refs" thus draws 2, both references of key
// A. The binary text passes its length of 16 because its first byte is a NUL, which would
// otherwise end the string.
std::vector<BrokenCase> BrokenCases() {
    return {
        {"valid", kGood, 1},
        {"truncated", kGood.substr(0, kGood.size() / 2), 0},
        {"cut before the end tag", kGood.substr(0, kGood.size() - 3), 0},
        {"not xml", "hello, world", 0},
        {"empty", "", 0},
        {"binary", std::string("\0\xff<\x01spriter_data", 16), 0},
        {"other root", "<other><entity/></other>", 0},
        {"no entity", "<spriter_data>" + Folder() + "</spriter_data>", 0},
        {"entity without animations", Doc(""), 0},
        {"animation without mainline", Anim("", kLine), 0},
        {"mainline without keys", Anim("<mainline/>", kLine), 0},
        {"one key", Anim("<mainline><key>" + Ref("timeline=\"0\" key=\"0\"") + "</key></mainline>", kLine), 1},
        {"one key, not looping",
         Anim("<mainline><key>" + Ref("") + "</key></mainline>", kLine, "length=\"1000\" looping=\"false\""), 1},
        {"no length", Anim(Main(Ref(""), Ref("key=\"1\"")), kLine, ""), 1},
        {"negative length", Anim(Main(Ref(""), Ref("key=\"1\"")), kLine, "length=\"-50\""), 1},
        {"zero length, not looping", Anim(Main(Ref(""), Ref("key=\"1\"")), kLine, "length=\"0\" looping=\"false\""), 1},
        {"timeline out of range", Anim(Main(Ref("timeline=\"5\""), Ref("timeline=\"-1\"")), kLine), 0},
        {"key out of range", Anim(Main(Ref("key=\"2\""), Ref("key=\"-3\"")), kLine), 0},
        {"key B has fewer refs", Anim(Main(Ref("") + Ref("key=\"1\""), Ref("key=\"1\"")), kLine), 2},
        {"folder out of range",
         Anim(Main(Ref(""), Ref("")), "<timeline><key><object folder=\"3\" file=\"0\"/></key></timeline>"), 0},
        {"file out of range",
         Anim(Main(Ref(""), Ref("")), "<timeline><key><object folder=\"0\" file=\"-2\"/></key></timeline>"), 0},
        {"timeline key without object", Anim(Main(Ref(""), Ref("")), "<timeline><key/></timeline>"), 0},
        {"attributes that do not parse",
         Anim(Main(Ref("timeline=\"zero\" key=\"x\""), Ref("key=\"1.5\"")),
              "<timeline><key time=\"soon\" spin=\"left\"><object folder=\"a\" file=\"\" x=\"nan\" y=\"inf\" "
              "angle=\"1e300\" a=\"-1e39\" scale_x=\"1e39\"/></key></timeline>",
              "length=\"1e300\" looping=\"\""),
         1},
        {"bone with an object", Boned(BoneRef("timeline=\"0\"") + Ref("parent=\"0\" timeline=\"1\"")), 1},
        {"bone whose parent comes after it",
         Boned(BoneRef("parent=\"1\"") + BoneRef("") + Ref("parent=\"0\" timeline=\"1\"") +
               Ref("parent=\"1\" timeline=\"1\"")),
         1},
        {"bone that is its own parent", Boned(BoneRef("parent=\"0\"") + Ref("parent=\"0\" timeline=\"1\"")), 0},
        {"object under a missing bone",
         Boned(BoneRef("") + Ref("parent=\"5\" timeline=\"1\"") + Ref("parent=\"-7\" timeline=\"1\"")), 1},
        {"bone on a timeline of images", Boned(BoneRef("timeline=\"1\"") + Ref("parent=\"0\" timeline=\"1\"")), 0},
        {"object on a timeline of bones", Boned(BoneRef("") + Ref("timeline=\"0\"")), 0},
        {"bone keys out of range", Boned(BoneRef("key=\"9\"") + BoneRef("timeline=\"-1\"")), 0},
        {"numbers that overflow when composed", Boned(BoneRef("timeline=\"2\"") + Ref("parent=\"0\" timeline=\"1\"")),
         0},
        {"mainline key times going backwards",
         Anim("<mainline><key time=\"900\">" + Ref("") + "</key><key time=\"100\">" + Ref("key=\"1\"") +
                  "</key></mainline>",
              kLine),
         1},
    };
}

// The parameter is an index into the table, not the case itself; each test builds the table anew
// and picks its row.
class BrokenFileTest : public AnimTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(BrokenFileTest, LoadsPlaysAndDrawsWhatItCan) {
    const BrokenCase c = BrokenCases()[GetParam()];
    SCOPED_TRACE(c.what);
    auto node = Load(c.text);
    ASSERT_TRUE(node) << "a readable file always loads";
    eng::RefPtr<SpriterNode> copy(SpriterNode::createFromBase(node.get()));
    ASSERT_TRUE(copy);
    // The copy runs through the same steps as the original, so damage carried over by copying the
    // records shows up too.
    for (SpriterNode* n : {node.get(), copy.get()}) {
        n->Play(0);
        n->Play("x", false);
        // Thirty steps of 0.1 s cover a one-second animation three times over, well past the end
        // of this non-looping play. Nothing is compared on the way; getting through is the check.
        for (int i = 0; i < 30; ++i) {
            n->update(0.1f);
            Draw(n);
        }
        n->PlayNext();
        // A single step seven times as long as the usual animation, so the time has to be brought
        // back over several passes at once.
        n->update(7.0f);
        n->Blink(0.2f, 0.05f);
        // Starts afresh and looping, so that the count below does not depend on where the steps
        // above left the animation.
        n->Play("x", true);
        n->update(0.1f);
        EXPECT_EQ(Draw(n).size(), c.quads);
        (void)n->CurFrame(0);
        (void)n->Finish();
        (void)n->GetActionName();
    }
}

// Range leaves out its upper end, so the indexes run from 0 to the last row, and a row added to
// the table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenFileTest, ::testing::Range<size_t>(0, BrokenCases().size()));

} // namespace
