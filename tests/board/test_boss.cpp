// The boss of boss levels: its creation, wandering, the lightning beam with its damage, and its end.
#include "BoardKit.h"

#include "animation/SpriterNode.h"

namespace {

// Fixture for boards whose level has a boss. The boss and its beam are looked up by tag among the
// layer's children rather than kept as pointers, so a test that builds several boards in a loop
// removes both nodes between cases. Otherwise the lookups would find the previous case's node.
class BossTest : public BoardTest {
protected:
    // Goal type and hit points go into the level data before the board is built from it. The boss
    // node itself does not exist until a frame has run, so callers run frame() before using
    // boss().
    BubbleManager* BossBoard(int type, int hp) {
        Level_Data d = MakeLevel(9, 0, type);
        d.hp = hp;
        AddLevel(d);
        return Board(9);
    }
    eng::Node* boss() const { return layer->getChildByTag(BubbleManager::kBossTag); }
    eng::Node* beam() const { return layer->getChildByTag(BubbleManager::kBeamTag); }
    // Gives an empty string when there is no boss or it is not a SpriterNode, so a comparison
    // fails instead of crashing.
    std::string Action() const {
        auto* node = dynamic_cast<SpriterNode*>(boss());
        return node ? node->GetActionName() : std::string();
    }
    // Stands in for a burst: the chain length is set first because the beam's damage depends on
    // it. Needs a boss on the layer, since its position is the beam's target.
    void Beam(int chain) {
        board()->m_lastLinkCount = chain;
        board()->FlashBeam(eng::Vec2(300, 300), boss()->getPosition(), BubbleManager::kBeamTag, 0);
    }
};

TEST(BossDamage, ByChainLength) {
    // The index is the chain length. Lengths 0 to 3 all give 3, length 10 gives 3 as well, and
    // from 11 on the damage stays at 25.
    const int expected[] = {3, 3, 3, 3, 5, 7, 9, 12, 15, 19, 3, 25, 25, 25};
    for (int n = 0; n < 14; ++n) EXPECT_EQ(BubbleManager::BeamDamage(n), expected[n]) << n;
}

TEST_F(BossTest, IsMadeOnTheFirstFrameFromItsAnimation) {
    // The scale follows the player's curLevel, not the board's level, which is 9 in both cases.
    const struct {
        int curLevel;
        float scale;
    } cases[] = {{0, 0.775f}, {39, 1.75f}};
    for (const auto& c : cases) {
        PlayerInfo::share()->curLevel = c.curLevel;
        BossBoard(5, 20);
        EXPECT_EQ(boss(), nullptr);
        frame();
        ASSERT_NE(boss(), nullptr);
        EXPECT_NE(dynamic_cast<SpriterNode*>(boss()), nullptr);
        EXPECT_FLOAT_EQ(boss()->getScale(), c.scale);
        EXPECT_EQ(boss()->getZOrder(), 3);
        EXPECT_EQ(boss()->getPosition(), eng::Vec2(200, 200));
        EXPECT_EQ(Action(), "Move");
        EXPECT_GE(board()->m_bossMoveTime, 2.0f);
        EXPECT_LE(board()->m_bossMoveTime, 4.0f);
        EXPECT_GE(board()->m_bossRestTime, 2.0f);
        EXPECT_LE(board()->m_bossRestTime, 3.0f);
        EXPECT_NEAR(board()->m_bossDir.length(), 1.0f, 1e-5);
        layer->removeChildByTag(BubbleManager::kBossTag);
    }
}

// Damage by case: 19 + 3 = 22 wins, 3 + 3 = 6 leaves 14, 3 + 3 + 3 = 9 leaves 11, and 25 leaves
// -5.
TEST_F(BossTest, TwentyHitPoints) {
    const struct {
        std::vector<int> chains;
        LevelResult result;
    } cases[] = {{{9, 3}, LevelResult::Won},
                 {{10, 10}, LevelResult::Playing},
                 {{3, 3, 3}, LevelResult::Playing},
                 {{11}, LevelResult::Won}}; // below 0 wins like 0
    for (const auto& c : cases) {
        BubbleManager* m = BossBoard(5, 20);
        frame();
        // No frame runs between the beams, so the later ones land while the first still shows, and
        // their damage must add up all the same.
        for (int n : c.chains) Beam(n);
        frame();
        EXPECT_EQ(m->m_result, c.result) << c.chains.size();
        layer->removeChildByTag(BubbleManager::kBossTag);
        layer->removeChildByTag(BubbleManager::kBeamTag);
    }
}

TEST_F(BossTest, ABurstStrikesTheBossAndTypeEightTakesNoBeamDamage) {
    for (int type : {6, 8}) {
        BubbleManager* m = BossBoard(type, 100);
        frame();
        auto p = PlacePath(0, Snake(4));
        Drag(p);
        // Read before the release, because the burst takes the bird off the board.
        const eng::Vec2 last = p.back()->getPosition();
        m->MouseUp(At(p.back()));
        ASSERT_NE(beam(), nullptr);
        EXPECT_EQ(beam()->getPosition(), last); // from the chain's last bird
        // A chain of four does 5 damage, so type 6 drops to 95.
        EXPECT_EQ(m->m_bossHp, type == 8 ? 100 : 95) << type;
        EXPECT_EQ(Action(), "Hurt");
        layer->removeChildByTag(BubbleManager::kBossTag);
        layer->removeChildByTag(BubbleManager::kBeamTag);
    }
}

TEST_F(BossTest, ASecondBeamWhileOneShowsOnlyHurts) {
    BubbleManager* m = BossBoard(7, 100);
    frame();
    Beam(4);
    eng::Node* first = beam();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getZOrder(), 0);
    frames(12); // 0.2 s
    Beam(5);
    EXPECT_EQ(beam(), first);
    EXPECT_EQ(m->m_bossHp, 100 - 5 - 7);
    // The first beam flickers 0.5 s; the reaction restarted with the second beam.
    frames(19);
    // 31 frames after the first beam but only 19 after the second, so the beam is gone while the
    // reaction still plays.
    EXPECT_EQ(beam(), nullptr);
    EXPECT_EQ(Action(), "Hurt");
    frames(12);
    EXPECT_EQ(Action(), "Move");
}

TEST_F(BossTest, BeamSpansFromTheBurstToTheBossAndModeOneReAims) {
    BossBoard(5, 100);
    frame();
    board()->m_lastLinkCount = 3;
    board()->FlashBeam(eng::Vec2(100, 100), eng::Vec2(100, 356), BubbleManager::kBeamTag, 0);
    ASSERT_NE(beam(), nullptr);
    EXPECT_EQ(beam()->getPosition(), eng::Vec2(100, 100));
    // The ends are 256 apart, so scale 1 covers 128, which is the length of the re-aimed beam
    // below.
    EXPECT_FLOAT_EQ(beam()->getScaleY(), 2.0f);
    EXPECT_NEAR(beam()->getRotation(), -180.0f, 1e-3);
    EXPECT_EQ(static_cast<eng::Sprite*>(beam())->getBlendFunc(), (eng::BlendFunc{eng::blend::ONE, eng::blend::ONE}));
    int hp = board()->m_bossHp;
    board()->FlashBeam(eng::Vec2(10, 20), eng::Vec2(138, 20), BubbleManager::kBeamTag, 1);
    EXPECT_EQ(board()->m_bossHp, hp); // re-aiming does not hurt
    EXPECT_EQ(beam()->getPosition(), eng::Vec2(10, 20));
    EXPECT_FLOAT_EQ(beam()->getScaleY(), 1.0f);
    EXPECT_NEAR(beam()->getRotation(), -90.0f, 1e-3);
}

TEST_F(BossTest, TurnsAtTheEdge) {
    BubbleManager* m = BossBoard(5, 100);
    frame();
    // Well short of the move time, so only the edge can cause the new direction.
    m->m_timer = 0.5f;
    m->m_bossMoveTime = 4;
    boss()->setPosition(eng::Vec2(50, 500));
    // The board's game source draws the target, then the move and rest lengths.
    eng::RandomSource draws = m->m_random;
    // Drawn from a copy, which leaves the board's own sequence untouched. The order of the draws
    // must match the board's: x, y, move, rest.
    const int tx = draws.Next() % 640, ty = draws.Next() % 1136;
    const int move = draws.Next() % 3 + 2, rest = draws.Next() % 3 + 4;
    m->UpdateBoss(kDt);
    eng::Vec2 d = eng::Vec2(float(tx), float(ty)) - eng::Vec2(50, 500);
    d = d / d.length();
    EXPECT_NEAR(m->m_bossDir.x, d.x, 1e-5);
    EXPECT_NEAR(m->m_bossDir.y, d.y, 1e-5);
    EXPECT_EQ(m->m_bossMoveTime, float(move));
    EXPECT_EQ(m->m_bossRestTime, float(rest));
    EXPECT_FLOAT_EQ(m->m_timer, 0.5f + kDt); // the clock runs on
    EXPECT_NEAR(boss()->getPosition().x, 50 + d.x * kDt * 200, 1e-3);
}

TEST_F(BossTest, MovesThenRestsForRestTimePlusOne) {
    BubbleManager* m = BossBoard(5, 100);
    frame();
    boss()->setPosition(eng::Vec2(320, 568));
    m->m_bossDir = eng::Vec2(1, 0);
    m->m_bossMoveTime = 2;
    m->m_bossRestTime = 3;
    // 1.99 + 0.005 is still under the move time of 2, so the boss moves 0.005 * 200 = 1 to the
    // right.
    m->m_timer = 1.99f;
    m->UpdateBoss(0.005f);
    EXPECT_NEAR(boss()->getPosition().x, 321.0f, 1e-3);
    m->UpdateBoss(0.1f); // the move time is over: rest
    EXPECT_EQ(m->m_timer, -1.0f);
    EXPECT_NEAR(boss()->getPosition().x, 321.0f, 1e-3);
    // The rest counts up from -1, which is where the extra second comes from: 39 steps of 0.1
    // reach about 2.9, and the next 0.2 passes 3.
    for (int i = 0; i < 39; ++i) m->UpdateBoss(0.1f);
    EXPECT_LT(m->m_timer, 3.0f);
    EXPECT_NEAR(boss()->getPosition().x, 321.0f, 1e-3);
    m->UpdateBoss(0.2f); // the clock has reached the rest time: a new move
    EXPECT_EQ(m->m_timer, 0.0f);
    EXPECT_NEAR(boss()->getPosition().x, 321.0f, 1e-3);
    EXPECT_GE(m->m_bossRestTime, 4.0f);
}

// Five hit points less 7 for a chain of five. The boss node must outlast the win until its fade
// ends, and the frames after that must not create another, as the first frame of a board does.
TEST_F(BossTest, FadesOutWhenBeatenAndIsNotMadeAgain) {
    BubbleManager* m = BossBoard(9, 5);
    frame();
    eng::Node* b = boss();
    Beam(5);
    frame();
    EXPECT_EQ(m->m_result, LevelResult::Won);
    frames(30); // the hurt reaction, then 0.5 s delay and 0.5 s fade
    EXPECT_EQ(boss(), b);
    frames(62);
    EXPECT_EQ(boss(), nullptr);
    frames(3);
    EXPECT_EQ(boss(), nullptr);
}

TEST_F(BossTest, WithoutItsAnimationTheBossIsStillThere) {
    SprX_Manager::Destroy();
    BubbleManager* m = BossBoard(5, 3);
    frame();
    ASSERT_NE(boss(), nullptr);
    Beam(3);
    frame();
    EXPECT_EQ(m->m_result, LevelResult::Won);
    // Puts the manager back for the tests that run after this one.
    SprX_Manager::Create();
}

} // namespace
