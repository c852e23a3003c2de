// Drawing chains, releasing them, bursts with their score, the debris they leave, and finding a chain to draw.
#include "BoardKit.h"

#include "physics/BodyMass.h"
#include "physics/Parts.h"

#include <algorithm>
#include <cmath>

namespace {

const eng::Color3B kChained(166, 166, 166);
const eng::Color3B kNormal(255, 255, 255);

TEST_F(BoardTest, ShortChainsAreReleasedUntintedAndScoreNothing) {
    for (int n : {1, 2}) {
        Board(1);
        auto path = PlacePath(0, Snake(n));
        Drag(path);
        ASSERT_EQ(board()->m_linkList.size(), size_t(n));
        for (Bubble* b : path) EXPECT_EQ(TintOf(b), kChained);
        EXPECT_FALSE(board()->MouseUp(At(path.back())));
        EXPECT_EQ(board()->m_score, 0);
        EXPECT_EQ(board()->m_bubbles.size(), size_t(n));
        EXPECT_TRUE(board()->m_linkList.empty());
        EXPECT_TRUE(board()->m_arounds.empty());
        EXPECT_EQ(board()->m_lastLinked, nullptr);
        for (Bubble* b : path) {
            EXPECT_EQ(TintOf(b), kNormal);
            EXPECT_TRUE(b->m_links.empty());
        }
        EXPECT_TRUE(board()->m_objects.empty());
    }
}

TEST_F(BoardTest, BurstsScoreByLength) {
    const struct { int n, score; } cases[] = {{3, 30}, {5, 50}, {6, 120}, {9, 270}};
    for (const auto& c : cases) {
        Board(1);
        audio()->clear();
        Place(1, 16, 30); // another colour stays
        auto path = PlacePath(0, Snake(c.n));
        Drag(path);
        ASSERT_EQ(board()->m_linkList.size(), size_t(c.n)) << c.n;
        board()->MouseUp(At(path.back()));
        EXPECT_EQ(board()->m_score, c.score) << c.n;
        EXPECT_EQ(board()->m_collected, c.n);
        EXPECT_EQ(board()->m_lastLinkCount, c.n);
        EXPECT_EQ(board()->m_bubbles.size(), 1u);
        EXPECT_EQ(board()->m_objects.size(), size_t(c.n)); // one piece of debris per bird
        EXPECT_EQ(CountCalls("playEffect Data/bird0"), 1);
        EXPECT_TRUE(board()->m_linkList.empty());
        EXPECT_EQ(board()->m_lastLinked, nullptr);
    }
    EXPECT_EQ(BubbleManager::ChainScore(10), 300);
    EXPECT_EQ(BubbleManager::ChainScore(12), 480);
}

TEST_F(BoardTest, OtherColourOrABirdAwayFromTheTailChangesNothing) {
    Board(1);
    Bubble* a = Place(0, 5, 12);
    Bubble* other = Place(1, 8, 12);       // touching, wrong colour
    Bubble* far = Place(0, 8.55f, 15.55f); // 5.02 m away, inside the query box: never around
    Bubble* touching = Place(0, 5, 9);     // 3 m away: always around
    ASSERT_TRUE(board()->MouseDown(At(a)));
    EXPECT_EQ(std::count(board()->m_arounds.begin(), board()->m_arounds.end(), far), 0);
    EXPECT_EQ(std::count(board()->m_arounds.begin(), board()->m_arounds.end(), touching), 1);
    for (Bubble* b : {other, far}) {
        EXPECT_TRUE(board()->MouseMove(At(b)));
        EXPECT_EQ(board()->m_linkList.size(), 1u);
        EXPECT_EQ(board()->m_lastLinked, a);
        EXPECT_EQ(TintOf(b), kNormal);
    }
    EXPECT_TRUE(board()->MouseMove(At(touching)));
    EXPECT_EQ(board()->m_linkList.size(), 2u);
    EXPECT_TRUE(a->IsLinked(touching->m_tag));
    EXPECT_TRUE(touching->IsLinked(a->m_tag));
}

TEST_F(BoardTest, StepBackOntoThePredecessor) {
    Board(1);
    auto p = PlacePath(0, {{0, 0}, {1, 0}, {2, 0}});
    Bubble *a = p[0], *b = p[1], *c = p[2];
    Drag({a, b, c});
    ASSERT_EQ(board()->m_linkList.size(), 3u);
    board()->MouseMove(At(b));
    EXPECT_EQ(std::vector<Bubble*>(board()->m_linkList.begin(), board()->m_linkList.end()),
              (std::vector<Bubble*>{a, b}));
    EXPECT_EQ(board()->m_lastLinked, b);
    EXPECT_EQ(TintOf(c), kNormal);
    EXPECT_TRUE(c->m_links.empty());
    EXPECT_EQ(b->m_links, std::set<int>{a->m_tag});

    // Back onto the first bird of A → B, then once more: nothing further changes.
    board()->MouseMove(At(a));
    EXPECT_EQ(board()->m_linkList.size(), 1u);
    EXPECT_EQ(board()->m_lastLinked, a);
    EXPECT_EQ(TintOf(b), kNormal);
    board()->MouseMove(At(a));
    EXPECT_EQ(board()->m_linkList.size(), 1u);
    EXPECT_EQ(board()->m_lastLinked, a);
}

TEST_F(BoardTest, StepBackOntoABirdThatIsNotThePredecessor) {
    Board(1);
    // A square: D, the tail, touches A as well as C.
    auto p = PlacePath(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Bubble *a = p[0], *b = p[1], *c = p[2], *d = p[3];
    Drag({a, b, c, d});
    ASSERT_EQ(board()->m_linkList.size(), 4u);
    board()->MouseMove(At(a));
    EXPECT_EQ(board()->m_lastLinked, a);
    EXPECT_EQ(board()->m_linkList.size(), 3u);
    EXPECT_EQ(board()->m_linkList.back(), c);
    EXPECT_EQ(TintOf(d), kNormal);
}

// Touching birds are 3 m apart; whatever the direction, they are around each other. At 5.01 m they never are.
TEST_F(BoardTest, ABirdThreeMetresAwayIsAlwaysAroundAndOneAtFivePointZeroOneNever) {
    for (int deg = 0; deg < 360; deg += 5) {
        Board(1);
        const float a = deg * b2_pi / 180;
        Bubble* centre = Place(0, 50, 50);
        Bubble* near = Place(0, 50 + 3 * std::cos(a), 50 + 3 * std::sin(a));
        Place(0, 50 + 5.01f * std::cos(a + 0.05f), 50 + 5.01f * std::sin(a + 0.05f));
        std::vector<Bubble*> found;
        board()->GetArounds(centre, found);
        EXPECT_EQ(found, std::vector<Bubble*>{near}) << deg << " degrees";
    }
}

TEST_F(BoardTest, TouchOnEmptySpaceStartsNoChain) {
    Board(1);
    auto p = PlacePath(0, Snake(3));
    EXPECT_FALSE(board()->MouseDown(b2Vec2(18, 30)));
    EXPECT_EQ(board()->GetBall(b2Vec2(18, 30)), nullptr);
    EXPECT_EQ(board()->GetBall(At(p[0])), p[0]->getBody());
    EXPECT_TRUE(board()->MouseMove(At(p[0]))); // a bird, but nothing around an absent tail
    EXPECT_FALSE(board()->MouseMove(b2Vec2(18, 30)));
    EXPECT_TRUE(board()->m_linkList.empty());
    std::vector<Bubble*> out{p[1]};
    board()->GetArounds(nullptr, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(BoardTest, StarBirdsHurtTheBossOnlyInGoalTypeEight) {
    const struct { int type, hpAfter; } cases[] = {{2, 50}, {4, 50}, {8, 30}};
    for (const auto& c : cases) {
        Board(1);
        board()->m_checkType = GoalTypeOf(c.type);
        board()->m_bossHp = 50;
        Bubble* s1 = Place(0, 5, 12, true);
        Bubble* s2 = Place(0, 8, 12, true);
        Bubble* plain = Place(0, 11, 12);
        Place(0, 20, 40, true); // a star bird left over
        ASSERT_EQ(board()->m_starBubbles.size(), 3u);
        Drag({s1, s2, plain});
        board()->MouseUp(At(plain));
        EXPECT_EQ(board()->m_bossHp, c.hpAfter) << c.type;
        EXPECT_EQ(board()->m_starBubbles.size(), 1u);
        EXPECT_EQ(board()->m_collected, 3);
    }
}

TEST_F(BoardTest, DebrisDiesOnTheNextFrameAndGoes36FramesLater) {
    Board(1);
    auto p = PlacePath(0, Snake(3));
    Drag(p);
    board()->MouseUp(At(p.back())); // inside a touch callback, between frames
    ASSERT_EQ(board()->m_objects.size(), 3u);
    for (GameObj* o : board()->m_objects) {
        EXPECT_TRUE(o->m_dead);
        EXPECT_EQ(o->m_deadTime, 0.0f);
        EXPECT_EQ(static_cast<Parts*>(o)->m_sprite->m_body->GetType(), b2_staticBody);
    }
    frame();
    for (GameObj* o : board()->m_objects) {
        EXPECT_GT(o->m_deadTime, 0.0f);
        EXPECT_EQ(static_cast<Parts*>(o)->m_sprite->m_body->GetType(), b2_dynamicBody); // Deading ran
    }
    int gone = 0;
    for (int f = 1; f <= 40 && !gone; ++f) {
        frame();
        if (board()->m_objects.empty()) gone = f;
    }
    EXPECT_EQ(gone, 36);

    // Debris of an empty picture is never made; CleanObjects frees what is left.
    board()->GenParts(5, 5, "", 0);
    board()->GenParts(5, 5, "Bird_01.png", 0);
    EXPECT_EQ(board()->m_objects.size(), 2u);
    board()->CleanObjects();
    EXPECT_TRUE(board()->m_objects.empty());
}

TEST_F(BoardTest, AnUnwokenPileIsWokenByATouch) {
    Board(1);
    Bubble* a = Place(0, 5, 12);
    a->getBody()->SetAwake(false);
    board()->MouseDown(At(a));
    EXPECT_TRUE(a->getBody()->IsAwake());
}

// What a hint shows and the help's hand draws: a chain a finger could draw now, found by the game's own step
// from bird to bird, without touching the board.
TEST_F(BoardTest, FindChainGivesTheLongestChainAFingerCouldDrawAndOnlyLooks) {
    Board(1);
    const std::vector<Bubble*> reds = PlacePath(0, Snake(5));
    Place(1, 25, 12); // two blue birds are no chain
    Place(1, 28, 12);
    Bubble* lone = Place(0, 40, 40); // red, away from the others
    for (Bubble* b : board()->m_bubbles) b->getBody()->SetAwake(false);
    eng::RandomSource before = board()->m_random;

    const std::vector<Bubble*> chain = board()->FindChain(8, 1e6f);
    ASSERT_EQ(chain.size(), reds.size());
    EXPECT_TRUE(std::is_permutation(chain.begin(), chain.end(), reds.begin()));
    EXPECT_EQ(std::find(chain.begin(), chain.end(), lone), chain.end());
    for (size_t i = 1; i < chain.size(); ++i) {
        std::vector<Bubble*> around;
        board()->GetArounds(chain[i - 1], around);
        EXPECT_NE(std::find(around.begin(), around.end(), chain[i]), around.end()) << "step " << i;
    }
    for (Bubble* b : board()->m_bubbles) EXPECT_FALSE(b->getBody()->IsAwake()) << "a look wakes nothing";
    EXPECT_EQ(board()->m_random.Next(), before.Next()) << "and draws nothing";
    EXPECT_TRUE(board()->m_linkList.empty());

    EXPECT_EQ(board()->FindChain(3, 1e6f).size(), 3u) << "at most as many as asked";
    // Birds above the line asked for (under the HUD) are left out, and so are birds still waiting to drop.
    EXPECT_TRUE(board()->FindChain(8, At(reds[0]).y * kPixelsPerMetre - 1).empty());
    SetBodyType(reds[2]->getBody(), b2_staticBody);
    const std::vector<Bubble*> without = board()->FindChain(8, 1e6f);
    EXPECT_EQ(without.size(), 4u);
    EXPECT_EQ(std::find(without.begin(), without.end(), reds[2]), without.end());
}

} // namespace
