// The gameplay layer over a real board: touches, the chain line, tilt and shake, the blink, the end of a level.
#include "tests/board/BoardKit.h"

#include "app/Sound.h"
#include "engine/Touch.h"
#include "screens/GameHud.h"
#include "screens/GameScene.h"
#include "screens/LevelLauncher.h"

#include <memory>

namespace {

// Stands in for the HUD: records what the game layer asks of it, with the frame it was asked on.
class FakeHud : public eng::Layer, public GameHud {
public:
    static FakeHud* create() { return eng::createNode<FakeHud>(); }
    void UpdateScore(int) override { ++scoreCalls; }
    void ShowResult(bool won, int stars, int score) override { results.push_back({frameNow, won, stars, score}); }
    struct Result {
        int frame;
        bool won;
        int stars, score;
    };
    std::vector<Result> results;
    int scoreCalls = 0;
    int frameNow = 0;
};

class GameSceneTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StopMusic();
        audio()->clear();
        AddLevel(MakeLevel(1, 0, 0)); // no birds, no goal
    }

    // The pair of layers in a scene, as the level select builds it; the first frame has not run yet.
    void Start(int level) {
        PlayerInfo::share()->curLevel = level - 1;
        scene = eng::Scene::create();
        game = GameScene::create();
        scene->addChild(game, 0, GameScene::kTag);
        hud = FakeHud::create();
        scene->addChild(hud, 0, GameScene::kHudTag);
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
    }
    void Frame() {
        ++frameCount;
        if (hud) hud->frameNow = frameCount;
        frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    BubbleManager* board() const { return game->m_manager; }
    b2Vec2 Gravity() const { return board()->m_world->m_world->GetGravity(); }
    void Tilt(double x) {
        eng::Acceleration a;
        a.x = x;
        director->getAccelerometer()->dispatch(a);
    }
    Bubble* Place(int color, float x, float y) {
        auto* b = new Bubble(board()->m_world);
        b->Create(board()->m_tagCounter, g_bubbleFrameNames[color], false);
        b->setBubbleColor(static_cast<BUBBLE_COLOR>(color));
        board()->m_bubbles.push_back(b);
        b->getBody()->SetGravityScale(0);
        b->getBody()->SetTransform(b2Vec2(x, y), 0);
        return b;
    }
    eng::Vec2 Pixels(const Bubble* b) const { return b->getPosition(); }

    eng::Scene* scene = nullptr;
    GameScene* game = nullptr;
    FakeHud* hud = nullptr;
    int frameCount = 0;
    std::unique_ptr<eng::Touch> touch;
};

TEST_F(GameSceneTest, SetUpBuildsTheBoardOfTheCurrentLevelAndPlaysItsMusic) {
    Level_Data d = MakeLevel(2, 2, 1);
    d.bubble_base = 7;
    d.collect = 50;
    AddLevel(d);
    Start(2);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(board()->m_bubbles.size(), 7u);
    EXPECT_EQ(board()->m_world->m_layer, game);
    EXPECT_EQ(game->m_shakeEffect, -1.0f);
    EXPECT_EQ(CountCalls("playBackgroundMusic Data/game_scene_bg.mp3 1"), 1);
    Frame();
    EXPECT_TRUE(director->getTouchDispatcher()->isRegistered(game));
    EXPECT_EQ(hud->scoreCalls, 1);
    game->setDisableEnable();
    EXPECT_FALSE(director->getTouchDispatcher()->isRegistered(game));
    game->setEnable();
    EXPECT_TRUE(director->getTouchDispatcher()->isRegistered(game));
}

TEST_F(GameSceneTest, TiltTurnsGravity) {
    Start(1);
    Frame();
    const struct {
        double x;
        float gx, gy;
    } cases[] = {{0.5, 90, -60}, {-0.3, -86, -60}, {0.2, 0, -100}, {0.25, 0, -100}, {-1.0, -100, -60}};
    for (const auto& c : cases) {
        Tilt(c.x);
        EXPECT_FLOAT_EQ(Gravity().x, c.gx) << c.x;
        EXPECT_FLOAT_EQ(Gravity().y, c.gy) << c.x;
    }
    EXPECT_FLOAT_EQ(game->m_accel.x, -1.0f);
}

TEST_F(GameSceneTest, ShakeNeedsFourQuickCrossings) {
    const struct {
        const char* what;
        std::vector<int> gaps; // frames between the four readings
        bool shakes;
    } cases[] = {{"quick", {5, 5, 5}, true},
                 {"a pause of 0.25 s", {5, 16, 5}, false},
                 {"just quick enough", {14, 14, 14}, true}};
    for (const auto& c : cases) {
        Start(1);
        Frame();
        const double readings[] = {-0.5, -0.2, -0.5, -0.2};
        Tilt(readings[0]);
        for (int i = 0; i < 3; ++i) {
            Frames(c.gaps[i]);
            Tilt(readings[i + 1]);
        }
        Frame(); // the fourth crossing is counted
        EXPECT_LT(game->m_shakeEffect, 0.0f) << c.what;
        Frame(); // and reported on the next frame
        EXPECT_EQ(game->m_shakeEffect >= 0, c.shakes) << c.what;
        if (!c.shakes) continue;
        EXPECT_EQ(Gravity(), b2Vec2(0, 150));
        Tilt(0.6); // tilt waits while the effect runs
        EXPECT_EQ(Gravity(), b2Vec2(0, 150));
        Frames(23);
        EXPECT_EQ(Gravity(), b2Vec2(0, 150)) << "24 frames under the upward pull";
        Frame();
        EXPECT_EQ(Gravity(), b2Vec2(0, -100)) << "normal gravity on the 25th frame";
        EXPECT_EQ(game->m_shakeEffect, -1.0f);
    }
}

TEST_F(GameSceneTest, ChainLineFollowsTheChainByTag) {
    Start(1);
    Frame();
    std::vector<Bubble*> birds;
    for (int i = 0; i < 5; ++i) birds.push_back(Place(0, 4.0f + 3.0f * i, 14.0f));
    auto lines = [&] {
        std::vector<eng::Node*> out;
        for (int tag = 100; tag < 106; ++tag) out.push_back(game->getChildByTag(tag));
        return out;
    };
    auto count = [&] {
        int n = 0;
        for (eng::Node* l : lines()) n += l != nullptr;
        return n;
    };
    auto* dispatcher = director->getTouchDispatcher();
    touch.reset(new eng::Touch(0, Pixels(birds[0])));
    dispatcher->touchBegan(touch.get());
    Frame();
    EXPECT_EQ(count(), 0) << "a chain of one bird draws no segment";
    for (int i = 1; i < 4; ++i) {
        touch->moveTo(Pixels(birds[i]));
        dispatcher->touchMoved(touch.get());
    }
    Frame();
    auto four = lines();
    EXPECT_EQ(count(), 3);
    ASSERT_NE(four[2], nullptr);
    EXPECT_EQ(four[3], nullptr);
    auto* segment = static_cast<eng::Sprite*>(four[0]);
    EXPECT_EQ(segment->getPosition(), Pixels(birds[0]));
    EXPECT_FLOAT_EQ(segment->getScaleX(), 0.96f); // 96 px between touching birds, 100 px picture
    EXPECT_EQ(segment->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_TRUE(segment->getBlendFunc() == (eng::BlendFunc{eng::blend::ONE, eng::blend::ONE}));

    touch->moveTo(Pixels(birds[4]));
    dispatcher->touchMoved(touch.get());
    Frame();
    auto five = lines();
    EXPECT_EQ(count(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(five[i], four[i]) << "segments are reused";

    for (int back : {3, 2}) {
        touch->moveTo(Pixels(birds[back]));
        dispatcher->touchMoved(touch.get());
    }
    Frame();
    auto three = lines();
    EXPECT_EQ(three[0], four[0]);
    EXPECT_EQ(three[1], four[1]);
    EXPECT_EQ(three[2], nullptr);
    EXPECT_EQ(three[3], nullptr);
    EXPECT_EQ(game->m_nextLineTag, 102);

    dispatcher->touchEnded(touch.get()); // three birds burst
    EXPECT_EQ(board()->m_score, 30);
    Frame();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(game->m_nextLineTag, 100);
}

// The pause takes the game layer out of the touch dispatcher in the middle of a drag: the chain is dropped
// (birds back to their colour, no line, nothing bursts), and the next drag over the same birds links and steps
// back as usual.
TEST_F(GameSceneTest, PausingDuringADragDropsTheChain) {
    Start(1);
    Frame();
    std::vector<Bubble*> birds;
    for (int i = 0; i < 3; ++i) birds.push_back(Place(0, 4.0f + 3.0f * i, 14.0f));
    auto* dispatcher = director->getTouchDispatcher();
    auto tinted = [&] {
        int n = 0;
        for (Bubble* b : birds) n += game->getChildByTag(b->m_tag)->getColor() != eng::Color3B(255, 255, 255);
        return n;
    };
    touch.reset(new eng::Touch(0, Pixels(birds[0])));
    dispatcher->touchBegan(touch.get());
    for (int i = 1; i < 3; ++i) {
        touch->moveTo(Pixels(birds[i]));
        dispatcher->touchMoved(touch.get());
    }
    Frame();
    ASSERT_EQ(board()->m_linkList.size(), 3u);
    ASSERT_NE(game->getChildByTag(101), nullptr);

    game->setDisableEnable(); // the pause menu opens
    dispatcher->touchEnded(touch.get());
    Frame();
    EXPECT_TRUE(board()->m_linkList.empty());
    EXPECT_EQ(tinted(), 0);
    EXPECT_EQ(board()->m_score, 0);
    EXPECT_EQ(board()->m_bubbles.size(), 3u);
    EXPECT_EQ(game->getChildByTag(100), nullptr);
    for (Bubble* b : birds) EXPECT_TRUE(b->m_links.empty());

    game->setEnable(); // resumed
    touch.reset(new eng::Touch(1, Pixels(birds[0])));
    dispatcher->touchBegan(touch.get());
    for (int i : {1, 2, 1}) { // out to the third bird and one step back
        touch->moveTo(Pixels(birds[i]));
        dispatcher->touchMoved(touch.get());
    }
    EXPECT_EQ(board()->m_linkList.size(), 2u);
    EXPECT_EQ(tinted(), 2);
    dispatcher->touchEnded(touch.get());
    EXPECT_EQ(tinted(), 0);
}

// A finger held when the level ends cannot burst any more: the chain is dropped on the frame of the end and
// later touches do nothing, so the result (and a saved win) keeps the score the level ended with.
TEST_F(GameSceneTest, NoBurstCountsAfterTheLevelEnds) {
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "won" : "lost on time");
        Level_Data d = MakeLevel(1, 0, 3);
        d.collect = 100;
        d.dead_sec = 1;
        AddLevel(d);
        PlayerInfo::share()->records[0] = LevelRecord{};
        Start(1);
        Frame();
        std::vector<Bubble*> birds;
        for (int i = 0; i < 6; ++i) birds.push_back(Place(i / 3, 4.0f + 3.0f * (i % 3), 14.0f + 3.0f * (i / 3)));
        auto* dispatcher = director->getTouchDispatcher();
        touch.reset(new eng::Touch(0, Pixels(birds[0])));
        dispatcher->touchBegan(touch.get());
        for (int i = 1; i < 3; ++i) {
            touch->moveTo(Pixels(birds[i]));
            dispatcher->touchMoved(touch.get());
        }
        if (win) board()->m_collect = 0; // the target is reached on the next frame
        else Frames(59);
        ASSERT_EQ(board()->m_result, LevelResult::Playing);
        Frame();
        ASSERT_EQ(board()->m_result, win ? LevelResult::Won : LevelResult::Lost);
        const int score = board()->m_score;
        EXPECT_TRUE(board()->m_linkList.empty());
        for (Bubble* b : birds) EXPECT_EQ(game->getChildByTag(b->m_tag)->getColor(), eng::Color3B(255, 255, 255));
        dispatcher->touchEnded(touch.get());

        // A new drag over the second row after the end.
        touch.reset(new eng::Touch(1, Pixels(birds[3])));
        dispatcher->touchBegan(touch.get());
        for (int i = 4; i < 6; ++i) {
            touch->moveTo(Pixels(birds[i]));
            dispatcher->touchMoved(touch.get());
        }
        dispatcher->touchEnded(touch.get());
        EXPECT_EQ(board()->m_score, score);
        EXPECT_EQ(board()->m_collected, 0);
        EXPECT_EQ(board()->m_bubbles.size(), 6u);
        Frames(61);
        ASSERT_EQ(hud->results.size(), 1u);
        EXPECT_EQ(hud->results[0].score, score);
        EXPECT_EQ(PlayerInfo::share()->records[0].score, score);
        EXPECT_EQ(GameScene::LastReport().board.m_score, score);
    }
}

TEST_F(GameSceneTest, TouchesAreClaimedEvenOnEmptySpace) {
    Start(1);
    Frame();
    eng::Touch t(0, eng::Vec2(5, 5));
    EXPECT_TRUE(game->ccTouchBegan(&t));
    EXPECT_TRUE(board()->m_linkList.empty());
}

TEST_F(GameSceneTest, ARandomBirdBlinks) {
    Start(1);
    Frame();
    Bubble* b = Place(1, 10, 14);
    auto* cache = eng::SpriteFrameCache::getInstance();
    GameScene::s_flashCountdown = 1;
    Frame();
    EXPECT_EQ(b->m_sprite->getSpriteFrame(), cache->spriteFrameByName("b_Bird_02.png"));
    EXPECT_GE(GameScene::s_flashCountdown, 5);
    EXPECT_LE(GameScene::s_flashCountdown, 14);
    GameScene::s_flashCountdown = 1000; // no second blink
    Frames(31);
    EXPECT_EQ(b->m_sprite->getSpriteFrame(), cache->spriteFrameByName("Bird_02.png"));
}

// The report counts the chains that burst (released short chains are none) and the longest, and the time
// played: the frames the board ran until the level was decided, whatever clock the goal keeps.
TEST_F(GameSceneTest, ReportCountsChainsAndTheTimePlayed) {
    Level_Data d = MakeLevel(1, 0, 5); // a boss level: its clock is the boss's, not the time played
    d.hp = 8;
    AddLevel(d);
    Start(1);
    auto* dispatcher = director->getTouchDispatcher();
    auto draw = [&](const std::vector<Bubble*>& chain) {
        touch.reset(new eng::Touch(0, Pixels(chain[0])));
        dispatcher->touchBegan(touch.get());
        for (size_t i = 1; i < chain.size(); ++i) {
            touch->moveTo(Pixels(chain[i]));
            dispatcher->touchMoved(touch.get());
        }
        dispatcher->touchEnded(touch.get());
    };
    const struct {
        int length;
        int chains, longest;
    } steps[] = {{2, 0, 0}, {4, 1, 4}, {3, 2, 4}}; // a chain of 2 does not burst; 4 and 3 take 5 + 3 hit points
    for (const auto& s : steps) {
        Frames(30);
        std::vector<Bubble*> chain;
        for (int i = 0; i < s.length; ++i) chain.push_back(Place(1, 4.0f + 3.0f * i, 14.0f));
        draw(chain);
        if (s.length < 3)
            for (Bubble* b : chain) b->getBody()->SetGravityScale(1); // what did not burst falls away
        Frame();
        EXPECT_EQ(GameScene::LastReport().chains, s.chains) << s.length;
        EXPECT_EQ(GameScene::LastReport().longestChain, s.longest) << s.length;
    }
    EXPECT_EQ(board()->m_result, LevelResult::Won);
    Frames(70);
    // The frames until the win: 1 + 30 + 1 + 30 + 1 + 30, the winning frame included.
    EXPECT_NEAR(GameScene::LastReport().timePlayed, 93.0f / 60, 1e-3);
    EXPECT_NE(LevelReportJson().find("\"chains\":2,\"longest_chain\":4,"), std::string::npos) << LevelReportJson();
}

// The stars of the win come with the best score: those the best score earns, or more if earned before.
TEST_F(GameSceneTest, AWinIsSavedKeepingTheBestScoreAndTheResultComesOnThe61stFrame) {
    const struct {
        int saved, savedStars, played, best, stars;
    } cases[] = {{500, 0, 300, 500, 3}, {100, 0, 300, 300, 2}, {100, 3, 300, 300, 3}, {100, 0, 150, 150, 1}};
    for (const auto& c : cases) {
        Level_Data level = MakeLevel(1, 0, 1); // collect 0: won on the first frame
        level.two_stars = 200;
        level.three_stars = 400;
        AddLevel(level);
        frameCount = 0;
        audio()->clear();
        LevelRecord& record = PlayerInfo::share()->records[0];
        record = LevelRecord{false, c.saved, 3, c.savedStars};
        Start(1);
        board()->m_score = c.played;
        Frame();
        EXPECT_EQ(board()->m_result, LevelResult::Won);
        EXPECT_EQ(Gravity(), b2Vec2(0, 100));
        EXPECT_EQ(CountCalls("playEffect Data/game-win.mp3 0"), 1);
        EXPECT_TRUE(record.completed);
        EXPECT_EQ(record.score, c.best);
        EXPECT_EQ(record.stars, 0);
        EXPECT_EQ(record.rating, c.stars);
        EXPECT_EQ(sqliteDB::Share()->getIntegerForKey("level_1_score", -1), c.best);
        EXPECT_EQ(sqliteDB::Share()->getIntegerForKey("level_1_rating", -1), c.stars);
        EXPECT_TRUE(sqliteDB::Share()->getBoolForKey("level_1_completed", false));
        EXPECT_TRUE(sqliteDB::Share()->getBoolForKey("SaveData", false));

        Frames(70);
        ASSERT_EQ(hud->results.size(), 1u);
        EXPECT_EQ(hud->results[0].frame, 61);
        EXPECT_TRUE(hud->results[0].won);
        EXPECT_EQ(hud->results[0].stars, 0);
        EXPECT_EQ(hud->results[0].score, c.played);
        EXPECT_EQ(hud->scoreCalls, 61) << "the update stops with the result";
        EXPECT_EQ(CountCalls("playEffect Data/game-win.mp3 0"), 1);
        EXPECT_EQ(GameScene::LastReport().frames, 61);
        EXPECT_EQ(GameScene::LastReport().board.m_result, LevelResult::Won);
    }
}

TEST_F(GameSceneTest, ALostLevelChangesNoProgress) {
    Level_Data d = MakeLevel(1, 2, 1);
    d.bubble_base = 10;
    d.overflow = 5;
    d.collect = 100;
    AddLevel(d);
    LevelRecord& record = PlayerInfo::share()->records[0];
    record = LevelRecord{false, 40, 2};
    Start(1);
    Frame();
    EXPECT_EQ(board()->m_result, LevelResult::Lost);
    EXPECT_EQ(CountCalls("playEffect Data/game-fail.mp3 0"), 1);
    EXPECT_EQ(CountCalls("playEffect Data/game-win.mp3"), 0);
    Tilt(0.7); // the level is over: tilt changes nothing
    EXPECT_EQ(Gravity(), b2Vec2(0, 100));
    Frames(61);
    ASSERT_EQ(hud->results.size(), 1u);
    EXPECT_FALSE(hud->results[0].won);
    EXPECT_FALSE(record.completed);
    EXPECT_EQ(record.score, 40);
    EXPECT_EQ(record.stars, 2);
    EXPECT_EQ(sqliteDB::Share()->getIntegerForKey("level_1_score", -1), -1);
}

TEST_F(GameSceneTest, WithoutAHudTheLevelStillEnds) {
    AddLevel(MakeLevel(1, 0, 1));
    Start(1);
    scene->removeChild(hud);
    hud = nullptr;
    Frames(61);
    EXPECT_FALSE(game->isUpdateScheduled());
    // A level index outside the progress record is played but not saved.
    PlayerInfo::share()->curLevel = 70;
    AddLevel(MakeLevel(71, 0, 1));
    GameScene* other = GameScene::create();
    scene->addChild(other, 0, 777);
    Frame();
    EXPECT_EQ(other->m_manager->m_result, LevelResult::Won);
}

TEST_F(GameSceneTest, CleanUpDeletesTheBoard) {
    Level_Data d = MakeLevel(1, 2, 0);
    d.bubble_base = 6;
    AddLevel(d);
    Start(1);
    Frames(3);
    game->retain();
    scene->removeChild(game, true);
    EXPECT_EQ(game->m_manager, nullptr);
    EXPECT_EQ(game->getChildrenCount(), 0u);
    EXPECT_FALSE(game->isUpdateScheduled());
    eng::Touch t(0, eng::Vec2(5, 5));
    EXPECT_TRUE(game->ccTouchBegan(&t)); // no board: nothing happens
    game->ccTouchMoved(&t);
    game->ccTouchEnded(&t);
    game->UpdateLine();
    game->release();
}

TEST_F(GameSceneTest, LevelReportDescribesTheBoard) {
    Level_Data d = MakeLevel(1, 2, 3);
    d.bubble_base = 4;
    d.collect = 12;
    d.dead_sec = 90;
    AddLevel(d);
    eng::Director::getInstance()->runWithScene(CreateLevelScene(1));
    frames(2);
    const std::string json = LevelReportJson();
    EXPECT_NE(json.find("\"level\":1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"result\":\"playing\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"birds\":4,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"collect\":12,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"time_limit\":90.000"), std::string::npos) << json;
    // The level opens under its rules card: the game layer ran its first frame and waits for the start button.
    EXPECT_NE(json.find("\"frames\":1"), std::string::npos) << json;
}

} // namespace
