// The animation cache: one parse per file name, independent copies, retries and Clean.
#include "AnimKit.h"

using namespace animkit;

namespace {

// Gives every test a freshly created cache. Both Create and Share hand out the same single object,
// so m_cache is a plain pointer to it and not a second cache.
class CacheTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // Share does not create the cache. Null here shows that no cache, with its parsed files,
        // was left over from an earlier test, which the prototype counts below depend on.
        ASSERT_EQ(SprX_Manager::Share(), nullptr);
        m_cache = SprX_Manager::Create();
        ASSERT_EQ(SprX_Manager::Create(), m_cache);
        ASSERT_EQ(SprX_Manager::Share(), m_cache);
    }
    // A file whose one animation carries `name`, so that what was parsed can be told from the copies.
    void WriteAnim(const std::string& file, const std::string& name) {
        // x runs from 0 to 100, so a node's position tells how far it was advanced: 0.25 s gives
        // 50.
        Write(file, Doc(TwoKey(name, "x=\"0\"", "x=\"100\"")));
    }
    eng::RefPtr<SpriterNode> Get(const char* file, const char* sheet = "sheet") {
        return eng::RefPtr<SpriterNode>(m_cache->GetSprX(file, sheet));
    }
    SprX_Manager* m_cache = nullptr;
};

TEST_F(CacheTest, OneParseIndependentCopies) {
    WriteAnim("Boss.SCML", "first");
    auto one = Get("Boss.SCML");
    WriteAnim("Boss.SCML", "rewritten"); // a second parse would see this
    auto two = Get("Boss.SCML");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one.get(), two.get());
    EXPECT_EQ(one->GetActionName(), "first");
    EXPECT_EQ(two->GetActionName(), "first");
    EXPECT_EQ(m_cache->prototypes.size(), 1u);
    // operator[] would add an empty entry for a missing name, so the count is checked before this
    // lookup.
    SpriterNode* proto = m_cache->prototypes["Boss.SCML"];
    EXPECT_FALSE(proto->isRunning());
    EXPECT_EQ(two->fileName, "Boss.SCML");
    EXPECT_TRUE(two->useFrameCache);
    EXPECT_EQ(two->GetEntity()->opacity, 255);

    EXPECT_NE(one->getSprite(0, 0), two->getSprite(0, 0));
    EXPECT_NE(one->getSprite(0, 0), proto->getSprite(0, 0));
    // Only one copy is advanced. If sprites were shared, the other copy or the prototype would
    // move to 50 with it.
    one->update(0.25f);
    EXPECT_FLOAT_EQ(one->getSprite(0, 0)->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(two->getSprite(0, 0)->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(proto->getSprite(0, 0)->getPositionX(), 0.0f);
}

TEST_F(CacheTest, NamesAreCaseSensitive) {
    WriteAnim("anim.scml", "lower");
    WriteAnim("ANIM.scml", "upper");
    EXPECT_EQ(Get("anim.scml")->GetActionName(), "lower");
    EXPECT_EQ(Get("ANIM.scml")->GetActionName(), "upper");
    // Folding case would leave one entry, and both requests would then give the same action name.
    EXPECT_EQ(m_cache->prototypes.size(), 2u);
}

TEST_F(CacheTest, FailedFirstLoadIsRetried) {
    EXPECT_EQ(m_cache->GetSprX("late.scml", "sheet"), nullptr);
    EXPECT_EQ(m_cache->GetSprX(nullptr, "sheet"), nullptr);
    // Neither failure may leave an entry behind, or the later request would find that entry
    // instead of reading the file.
    EXPECT_TRUE(m_cache->prototypes.empty());
    WriteAnim("late.scml", "here");
    auto node = Get("late.scml");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetActionName(), "here");
}

TEST_F(CacheTest, CleanReparsesAndLeavesCopiesValid) {
    WriteAnim("a.scml", "old");
    auto before = Get("a.scml");
    WriteAnim("a.scml", "new");
    m_cache->Clean();
    EXPECT_TRUE(m_cache->prototypes.empty());
    // Frees whatever Clean left to the pool, so a copy still leaning on its prototype's data would
    // fail in the update and draw below.
    eng::AutoreleasePool::drain();
    before->update(0.25f);
    EXPECT_EQ(Draw(before.get()).size(), 1u);
    EXPECT_EQ(before->GetActionName(), "old");
    EXPECT_EQ(Get("a.scml")->GetActionName(), "new");
}

TEST_F(CacheTest, SheetOrImageFiles) {
    // A sheet named on the first request is loaded into the frame cache; without one, names are image files.
    eng::SpriteFrameCache::destroyInstance();
    Write("frames.scml", Doc(TwoKey("f", "", "")));
    Write("files.scml", Doc(TwoKey("g", "", ""), Folder("parts/")));
    auto framed = Get("frames.scml", "sheet");
    ASSERT_TRUE(framed);
    // The frame cache was destroyed above, so this frame has to come from the sheet named in the
    // request.
    EXPECT_NE(eng::SpriteFrameCache::getInstance()->spriteFrameByName("a.png"), nullptr);
    EXPECT_EQ(Draw(framed.get()).size(), 1u);
    auto files = Get("files.scml", "");
    ASSERT_TRUE(files);
    EXPECT_FALSE(files->useFrameCache);
    EXPECT_EQ(Draw(files.get()).size(), 1u);
    // The file is already cached by now, so this covers a null sheet on a repeated request, after
    // the empty one on the first.
    auto none = Get("files.scml", nullptr);
    EXPECT_EQ(Draw(none.get()).size(), 1u);
    // A missing sheet still loads the file; its images are just not drawn.
    eng::SpriteFrameCache::destroyInstance();
    auto missing = Get("frames2.scml", "nosheet");
    EXPECT_FALSE(missing);
    Write("frames2.scml", Doc(TwoKey("h", "", "")));
    missing = Get("frames2.scml", "nosheet");
    ASSERT_TRUE(missing);
    // The frame cache was destroyed again and no sheet filled it, so the node exists but has
    // nothing to draw.
    EXPECT_TRUE(Draw(missing.get()).empty());
}

TEST_F(CacheTest, CopiesDoNotShareCallbacksOrTint) {
    WriteAnim("c.scml", "c");
    auto one = Get("c.scml");
    auto two = Get("c.scml");
    Calls calls;
    one->SetCallbackFunc(&Calls::Record, &calls, nullptr);
    one->SetRGBColor(eng::Color3B(1, 2, 3));
    one->Blink(1, 0.1f);
    // The same 0.75 s step is given to both copies in turn: here it must not reach the callback
    // set on the other one, and below it must call it exactly once.
    two->update(0.75f);
    EXPECT_EQ(calls.count(), 0u);
    EXPECT_EQ(Draw(two.get())[0].color(), eng::Color4B(255, 255, 255, 255));
    one->update(0.75f);
    EXPECT_EQ(calls.count(), 1u);
}

} // namespace
