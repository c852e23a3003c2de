// With the random sources seeded fixed, a scripted level replays frame by frame: two headless runs of the
// shipped game (application, level table, pictures, sounds) end on exactly the same board.
#include "animation/SprX_Manager.h"
#include "app/GameApp.h"
#include "board/BubbleManager.h"
#include "data/LocalizedString.h"
#include "data/PlayerInfo.h"
#include "data/sqliteDB.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "screens/GameScene.h"
#include "screens/LevelLauncher.h"
#include "tests/support/GameRun.h"
#include "tests/support/GameWorld.h"
#include "tests/support/HelpSeen.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kFrames = 500;

// The longest run of same-coloured birds, each around the one before, found greedily from the first bird that
// has one; pixels of the birds in order.
std::vector<eng::Vec2> FindChain(BubbleManager* m) {
    for (Bubble* start : m->m_bubbles) {
        if (start->getBody()->GetType() != b2_dynamicBody) continue;
        std::vector<Bubble*> chain{start};
        for (bool grown = true; grown && chain.size() < 6;) {
            grown = false;
            std::vector<Bubble*> around;
            m->GetArounds(chain.back(), around);
            for (Bubble* b : around) {
                if (b->getBubbleColor() != start->getBubbleColor()) continue;
                if (std::find(chain.begin(), chain.end(), b) != chain.end()) continue;
                chain.push_back(b);
                grown = true;
                break;
            }
        }
        if (chain.size() >= 3) {
            std::vector<eng::Vec2> points;
            for (Bubble* b : chain) points.push_back(b->getPosition());
            return points;
        }
    }
    return {};
}

std::string Describe(BubbleManager* m) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "score %d collected %d result %d tags %d debris %zu stars %zu\n", m->m_score,
                  m->m_collected, int(m->m_result), m->m_tagCounter, m->m_objects.size(), m->m_starBubbles.size());
    out += line;
    for (Bubble* b : m->m_bubbles) {
        const b2Body* body = b->getBody();
        std::snprintf(line, sizeof line, "%d c%d %a %a %a %a %a\n", b->m_tag, int(b->getBubbleColor()),
                      body->GetPosition().x, body->GetPosition().y, body->GetAngle(), body->GetLinearVelocity().x,
                      body->GetLinearVelocity().y);
        out += line;
    }
    return out;
}

struct Outcome {
    std::string board;
    int bursts = 0;
};

// Every `shotEvery` frames (0: never) a screenshot is taken, which draws that frame; every `cosmeticEvery`
// frames (0: never) a few numbers are drawn from the board's cosmetic source, as a hint or a particle would.
// A chain is drawn every `chainEvery` frames; `helpSeen`: the player has seen every first-time help.
Outcome PlayLevel(int level, unsigned seed, int shotEvery = 0, int cosmeticEvery = 0, int chainEvery = 40,
                  bool helpSeen = false, int frames = kFrames) {
    TempDir data;
    eng::HostOptions options;
    options.headless = true;
    options.frames = frames;
    options.dataDir = data.path();
    options.resources = std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources";
    options.seedSet = true;
    options.seed = seed;
    eng::applyCommonOptions(options, nullptr);
    GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    // The blink countdown lives as long as the process; each run here stands for a fresh process.
    GameScene::s_flashCountdown = 0;

    if (helpSeen) SeeAllHelp(data.path());
    Outcome run;
    {
        GameApp app;
        eng::HeadlessHost host(options);
        EXPECT_TRUE(host.launch(app)) << host.error();
        for (int f = 1; f <= frames; ++f) {
            // The level opens on its rules card; its start button is followed by the countdown.
            if (f == 3) {
                host.touchDown(320, 284);
                host.touchUp(320, 284);
            }
            BubbleManager* m = GameRun::Board();
            // Every 40 frames once the game is released and the birds have settled, the script draws a chain it
            // finds on the board.
            if (m && f >= 260 && f % chainEvery == 0) {
                std::vector<eng::Vec2> chain = FindChain(m);
                if (!chain.empty()) {
                    host.touchDown(chain[0].x, chain[0].y);
                    for (size_t i = 1; i < chain.size(); ++i) host.touchMove(chain[i].x, chain[i].y);
                    host.touchUp(chain.back().x, chain.back().y);
                    ++run.bursts;
                }
            }
            if (cosmeticEvery > 0 && f % cosmeticEvery == 0) {
                if (BubbleManager* board = GameRun::Board())
                    for (int i = 0; i < f % 7 + 1; ++i) board->m_cosmetic.Next();
            }
            host.frame();
            if (shotEvery > 0 && f % shotEvery == 0) {
                EXPECT_TRUE(host.screenshot(data.file("shot.png")));
            }
        }
        if (BubbleManager* m = GameRun::Board()) run.board = Describe(m);
        eng::Director::destroyInstance();
    }
    GameApp::SetFirstScene(nullptr);
    ReleaseGameWorld();
    eng::setFixedRandomSeed(false, 0);
    return run;
}

TEST(Replay, ASeededScriptedLevelEndsOnTheSameBoard) {
    Outcome first = PlayLevel(1, 1234);
    Outcome second = PlayLevel(1, 1234);
    ASSERT_FALSE(first.board.empty());
    EXPECT_GE(first.bursts, 2) << "the script played";
    EXPECT_EQ(first.bursts, second.bursts);
    EXPECT_EQ(first.board, second.board);
    EXPECT_NE(first.board.find("score "), std::string::npos);
    EXPECT_EQ(first.board.find("score 0 "), std::string::npos) << first.board;

    Outcome other = PlayLevel(1, 99);
    EXPECT_NE(other.board, first.board) << "the seed decides the game";
}

// A headless run draws only the frames someone looks at; looking changes nothing in the game.
TEST(Replay, ScreenshotsChangeNothingInTheGame) {
    Outcome unseen = PlayLevel(1, 1234);
    Outcome watched = PlayLevel(1, 1234, 20);
    ASSERT_FALSE(unseen.board.empty());
    EXPECT_EQ(unseen.bursts, watched.bursts);
    EXPECT_EQ(unseen.board, watched.board);
}

// Randomness for show has a source of its own: drawing from it changes nothing in a seeded game, in a level of
// free birds as in a boss level.
TEST(Replay, CosmeticDrawsChangeNothingInTheGame) {
    for (int level : {1, 10}) {
        SCOPED_TRACE(level);
        Outcome plain = PlayLevel(level, 1234);
        Outcome decorated = PlayLevel(level, 1234, 0, 3);
        ASSERT_FALSE(plain.board.empty());
        EXPECT_EQ(plain.bursts, decorated.bursts);
        EXPECT_EQ(plain.board, decorated.board);
    }
}

// First-time help only shows: a level played with every first-time help up (the first level's hand drawing on
// the board, the captions of a star and a boss level) ends on the same board as one played by a player who has
// seen it all. Both wait long between chains, so hints pulse in both.
TEST(Replay, FirstTimeHelpChangesNothingInTheGame) {
    for (int level : {1, 2, 10}) {
        SCOPED_TRACE(level);
        Outcome helped = PlayLevel(level, 1234, 0, 0, 420, false, 1400);
        Outcome alone = PlayLevel(level, 1234, 0, 0, 420, true, 1400);
        ASSERT_FALSE(helped.board.empty());
        EXPECT_GE(helped.bursts, 1) << "the script played";
        EXPECT_EQ(helped.bursts, alone.bursts);
        EXPECT_EQ(helped.board, alone.board);
    }
}

} // namespace
