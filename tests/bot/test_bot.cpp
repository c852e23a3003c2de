// The bots play the shipped game headless, through the touch dispatcher as a finger does: every chain they
// release is one the board's own rules let a finger draw, greedy wins the first level, and a seed replays the
// same game whether or not frames are drawn.
#include "app/GameApp.h"
#include "board/BubbleManager.h"
#include "bot/Bot.h"
#include "data/HelpRecord.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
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
#include <map>
#include <string>
#include <vector>

namespace {

// A level plays out within this many frames whatever the bot does (ten minutes of play).
const int kFrameCap = 36000;

// Sees every touch before the game does, without taking it, and checks each link of the chain against the
// board's rules: the chain's colour, and the new bird no further than the 5 m the board ever reaches from
// where the bird before it stood when it became the chain's tail (the board finds a tail's neighbours then,
// and birds keep moving while a finger travels). The referee sees the board at touch events, so what it
// remembers is at most a frame late.
class ChainReferee : public eng::TouchDelegate {
public:
    bool ccTouchBegan(eng::Touch*) override {
        Look();
        return true;
    }
    void ccTouchMoved(eng::Touch*) override { Look(); }
    void ccTouchEnded(eng::Touch*) override {
        Look();
        if (!m_chain.empty()) lengths.push_back(int(m_chain.size()));
        m_chain.clear();
    }
    std::vector<int> lengths; // of every chain released
    int links = 0, faults = 0, longLinks = 0;

private:
    void Look() {
        BubbleManager* board = GameRun::Board();
        const std::vector<Bubble*> chain =
            board ? std::vector<Bubble*>(board->m_linkList.begin(), board->m_linkList.end()) : std::vector<Bubble*>();
        size_t same = 0;
        while (same < chain.size() && same < m_chain.size() && chain[same] == m_chain[same]) ++same;
        for (size_t i = std::max<size_t>(same, 1); i < chain.size(); ++i) {
            ++links;
            if (chain[i]->getBubbleColor() != chain[0]->getBubbleColor()) ++faults;
            const bool fromTail = !m_chain.empty() && m_chain.back() == chain[i - 1] && m_then.count(chain[i]);
            const b2Vec2 from = fromTail ? m_then[chain[i - 1]] : chain[i - 1]->getBody()->GetPosition();
            const b2Vec2 to = fromTail ? m_then[chain[i]] : chain[i]->getBody()->GetPosition();
            if (b2Distance(from, to) > 5.0f) ++faults;
            // Birds of radius 1.5 m that touch stand 3 m apart; a player who reaches farther has learnt to.
            if (b2Distance(from, to) > 3.3f) ++longLinks;
        }
        if (!chain.empty() && (m_chain.empty() || chain.back() != m_chain.back())) {
            m_then.clear();
            for (Bubble* b : board->m_bubbles) m_then[b] = b->getBody()->GetPosition();
        }
        m_chain = chain;
    }
    std::vector<Bubble*> m_chain;
    std::map<Bubble*, b2Vec2> m_then; // where every bird stood when the chain's tail became the tail
};

std::string Describe(BubbleManager* m) {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "score %d freed %d result %d stars %zu\n", m->m_score, m->m_collected,
                  int(m->m_result), m->m_starBubbles.size());
    out += line;
    for (Bubble* b : m->m_bubbles) {
        const b2Body* body = b->getBody();
        std::snprintf(line, sizeof line, "%d c%d %a %a %a\n", b->m_tag, int(b->getBubbleColor()), body->GetPosition().x,
                      body->GetPosition().y, body->GetLinearVelocity().y);
        out += line;
    }
    return out;
}

struct Game {
    std::string report; // the game's JSON report
    std::string board;  // the board on the frame before the level's result screen
    std::vector<bot::Bot::Chain> chains;
    std::vector<int> released; // chain lengths the referee saw
    int links = 0, faults = 0, longLinks = 0;
    float reachStart = 0, reachEnd = 0; // the bot's reach on a slant, in radii, at the start and the end
    long frames = 0;
    bool sheetDecoded = false; // the pixels of the birds' sheet
    uint32_t helpSeen = 0;     // the first-time help the store holds as shown when the level ended
};

// One level played to its result by a bot, in a fresh game; every `shotEvery` frames (0: never) the frame
// is drawn for a screenshot. `helpSeen`: the player has already seen every first-time help.
Game Play(const std::string& name, int level, unsigned seed, int shotEvery = 0, bool helpSeen = false) {
    TempDir data;
    eng::HostOptions options;
    options.headless = true;
    options.dataDir = data.path();
    options.resources = std::string(PLUMTARN_TEST_SOURCE_DIR) + "/../../resources";
    options.seedSet = true;
    options.seed = seed;
    eng::applyCommonOptions(options, nullptr);
    GameApp::SetFirstScene([level] { return CreateLevelScene(level); });
    GameScene::s_flashCountdown = 0; // each game here stands for a fresh process

    if (helpSeen) SeeAllHelp(data.path());
    Game game;
    {
        GameApp app;
        eng::HeadlessHost host(options);
        std::unique_ptr<bot::Bot> player = bot::Bot::Create(name, seed);
        EXPECT_NE(player, nullptr) << name;
        if (!player) return game;
        player->SetRounds(1);
        game.reachStart = player->Reach().Along(eng::Vec2(1, 1));
        ChainReferee referee;
        host.setBeforeFrame([&] {
            if (BubbleManager* m = GameRun::Board()) game.board = Describe(m);
            player->BeforeFrame();
        });
        EXPECT_TRUE(host.launch(app)) << host.error();
        eng::Director* director = eng::Director::getInstance();
        director->getTouchDispatcher()->addTargetedDelegate(&referee, -1000, false);
        while (!director->isEnded() && host.framesRun() < kFrameCap) {
            host.frame();
            if (shotEvery > 0 && host.framesRun() % shotEvery == 0 && !director->isEnded()) {
                EXPECT_TRUE(host.screenshot(data.file("shot.png")));
            }
        }
        director->getTouchDispatcher()->removeDelegate(&referee);
        game.frames = host.framesRun();
        game.chains = player->Chains();
        game.released = referee.lengths;
        game.links = referee.links;
        game.faults = referee.faults;
        game.longLinks = referee.longLinks;
        game.reachEnd = player->Reach().Along(eng::Vec2(1, 1));
        game.report = LevelReportJson();
        const eng::Texture2D* sheet = eng::TextureCache::getInstance()->textureForKey("plumtarn.png");
        game.sheetDecoded = sheet && sheet->isDecoded();
        game.helpSeen = HelpRecord::Load();
        eng::Director::destroyInstance();
    }
    GameApp::SetFirstScene(nullptr);
    ReleaseGameWorld();
    eng::setFixedRandomSeed(false, 0);
    return game;
}

int Field(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 3);
}

TEST(Bot, UnknownNamesMakeNoBot) {
    EXPECT_EQ(bot::Bot::Create("cheater", 1), nullptr);
    for (const std::string& name : bot::PolicyNames()) EXPECT_NE(bot::Bot::Create(name, 1), nullptr) << name;
}

// Greedy and random draw exactly the chain they planned, three birds or more; the human player's chains are
// the start of what it planned, a bird short when it slipped. Each one holds to the board's rules.
TEST(Bot, EveryBotDrawsOnlyChainsAFingerMay) {
    int humanLongLinks = 0;
    for (const std::string& name : bot::PolicyNames()) {
        for (int level : {1, 10}) {
            SCOPED_TRACE(name + " on level " + std::to_string(level));
            const Game game = Play(name, level, 7);
            EXPECT_NE(game.report.find("\"result\":\"won\""), std::string::npos) << game.report;
            ASSERT_FALSE(game.chains.empty());
            EXPECT_GT(game.links, 0);
            EXPECT_EQ(game.faults, 0) << "the referee saw links the rules do not allow";
            int bursts = 0, slips = 0, interrupted = 0;
            for (const bot::Bot::Chain& c : game.chains) {
                const bool prefix =
                    c.drawn.size() <= c.planned.size() && std::equal(c.drawn.begin(), c.drawn.end(), c.planned.begin());
                EXPECT_TRUE(prefix) << "the board took a bird the bot did not plan";
                EXPECT_GE(c.planned.size(), 3u);
                if (c.slip) {
                    ++slips;
                    EXPECT_EQ(c.drawn.size() + 1, c.planned.size());
                } else if (c.interrupted) {
                    ++interrupted;
                } else if (name != "human") {
                    EXPECT_EQ(c.drawn, c.planned) << "a planned step the board refused";
                }
                bursts += c.drawn.size() >= 3;
            }
            if (name != "human") {
                EXPECT_EQ(slips, 0);
            } else {
                // It starts at birds that touch and learns from the line how far the game links.
                EXPECT_GT(game.reachEnd, game.reachStart);
                humanLongLinks += game.longLinks;
            }
            EXPECT_LE(interrupted * 10, int(game.chains.size())) << "the pile changed under the finger too often";
            EXPECT_EQ(Field(game.report, "chains"), bursts);
            EXPECT_EQ(int(game.released.size()), int(game.chains.size())) << "every release went through the game";
        }
    }
    EXPECT_GT(humanLongLinks, 0) << "the human never reached past birds that touch";
}

// The human bot is a population: each seed draws another player, always the same one for the same seed, within
// the stated ranges and spread across them; the other bots are one player each.
TEST(Bot, EachSeedIsAnotherHumanFromThePopulation) {
    double reactionLow = 9, reactionHigh = 0, fingerLow = 1e9, fingerHigh = 0, slipLow = 1, slipHigh = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const bot::Style s = bot::Bot::Create("human", seed)->GetStyle();
        const bot::Style again = bot::Bot::Create("human", seed)->GetStyle();
        EXPECT_EQ(s.reactionMin, again.reactionMin);
        EXPECT_EQ(s.fingerSpeed, again.fingerSpeed);
        const double reaction = s.reactionMin / 0.75;
        EXPECT_NEAR(s.reactionMax / 1.25, reaction, 1e-9);
        EXPECT_GE(reaction, 0.45);
        EXPECT_LE(reaction, 1.8);
        EXPECT_GE(s.fingerSpeed, 600);
        EXPECT_LE(s.fingerSpeed, 1300);
        EXPECT_GE(s.slipChance, 0.02);
        EXPECT_LE(s.slipChance, 0.10);
        EXPECT_TRUE(s.reach.learning());
        const float start = s.reach.Along(eng::Vec2(1, 0));
        EXPECT_GE(start, 2.1f); // 2.0 to 2.3, and 0.1 to 0.4 beyond
        EXPECT_LE(start, 2.7f);
        reactionLow = std::min(reactionLow, reaction), reactionHigh = std::max(reactionHigh, reaction);
        fingerLow = std::min(fingerLow, s.fingerSpeed), fingerHigh = std::max(fingerHigh, s.fingerSpeed);
        slipLow = std::min(slipLow, s.slipChance), slipHigh = std::max(slipHigh, s.slipChance);
    }
    EXPECT_LT(reactionLow, 0.6);
    EXPECT_GT(reactionHigh, 1.3);
    EXPECT_LT(fingerLow, 650);
    EXPECT_GT(fingerHigh, 1250);
    EXPECT_LT(slipLow, 0.025);
    EXPECT_GT(slipHigh, 0.095);
    for (const char* name : {"greedy", "random"}) {
        const bot::Style a = bot::Bot::Create(name, 1)->GetStyle(), b = bot::Bot::Create(name, 2)->GetStyle();
        EXPECT_EQ(a.reactionMin, b.reactionMin) << name;
        EXPECT_FALSE(a.reach.learning()) << name;
    }
}

// What the chain line shows is what the player's reach becomes, by direction: a step seen linked is within
// reach (and a little beyond it), a step seen refused is not, and a refusal shorter than a step seen linked was
// the pile moving, not the reach.
TEST(Bot, TheReachIsLearntFromTheLine) {
    const float r = 48;
    bot::ReachSense sense = bot::ReachSense::Learning(2.1f, 0.2f);
    const eng::Vec2 straight(1, 0), slant(1, 1);
    EXPECT_FLOAT_EQ(sense.Along(straight), 2.3f);
    EXPECT_FLOAT_EQ(sense.Along(slant), 2.3f);
    sense.Saw(eng::Vec2(2.1f * r, 2.1f * r), r, true); // 2.97 radii on the diagonal
    EXPECT_NEAR(sense.Along(slant), 2.97f + 0.2f, 1e-3);
    EXPECT_FLOAT_EQ(sense.Along(straight), 2.3f) << "a slanting step teaches nothing about a straight one";
    sense.Saw(eng::Vec2(0, -2.25f * r), r, false);
    EXPECT_FLOAT_EQ(sense.Along(straight), 2.2f) << "inside the refused step";
    sense.Saw(eng::Vec2(2.4f * r, 0), r, true);
    EXPECT_NEAR(sense.Along(straight), 2.6f, 1e-4) << "the refusal was the pile moving";
    sense.Saw(eng::Vec2(2.4f * r, 2.4f * r), r, true);
    EXPECT_FLOAT_EQ(sense.Along(slant), 3.4f) << "no player tries farther than the game ever links";
    EXPECT_FLOAT_EQ(sense.Farthest().Along(straight), 3.4f);
    sense.Forget();
    EXPECT_FLOAT_EQ(sense.Along(slant), 2.3f) << "back to the first reach";

    BirdSeen a, b;
    b.position = eng::Vec2(2.7f * r, 0);
    EXPECT_FALSE(sense.Near(a, b, r));
    EXPECT_FALSE(bot::ReachSense::Full().Near(a, b, r)) << "straight across the game links 2.4 radii at most";
    b.position = eng::Vec2(2.2f * r, 2.2f * r);
    EXPECT_TRUE(bot::ReachSense::Full().Near(a, b, r));
}

// Boards where the human once stopped acting until the lab's cap: a finger that went back and forth for ever
// between two birds (level 2), a chain whose only step was longer than any it had tried, on a pile no shake
// could change (21), and a reach learnt from a link the moving pile made look far longer than it was (27).
// Each player tries something else and the level ends.
TEST(Bot, AHumanOnAStuckBoardTriesSomethingElse) {
    const struct {
        int level;
        unsigned seed;
    } cases[] = {{2, 100017}, {21, 100017}, {27, 100011}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
        const Game game = Play("human", c.level, c.seed);
        EXPECT_NE(Field(game.report, "result_code"), 0) << game.report;
        EXPECT_LT(game.frames, kFrameCap);
    }
}

// The bot draws from its own seeded source, never from the game's: the same seed gives the same game frame
// by frame, drawn or not, and the game's report says what the bot did.
TEST(Bot, ASeedReplaysTheSameGameDrawnOrNot) {
    const Game first = Play("human", 10, 3);
    const Game drawn = Play("human", 10, 3, 120);
    ASSERT_FALSE(first.board.empty());
    EXPECT_NE(first.report.find("\"result\":\"won\""), std::string::npos) << first.report;
    EXPECT_EQ(first.report, drawn.report);
    EXPECT_EQ(first.board, drawn.board);
    EXPECT_EQ(first.frames, drawn.frames);
    // A run that never draws never decodes the big sheet; one that draws does.
    EXPECT_FALSE(first.sheetDecoded);
    EXPECT_TRUE(drawn.sheetDecoded);
    const Game other = Play("human", 10, 4);
    EXPECT_NE(first.board, other.board) << "the seed decides the game";
}

// The first-time help and the hints only look at the board and show: each bot plays the very same game, report
// for report and bird for bird, whether all the help is still to come (the hand on the first level, the caption
// of the first star, timed, boss and star boss level, the gauge's and the stuck pile's) or was all seen before.
// Hints pulse in both whenever a bot waits. The lab sees the same results.
TEST(Bot, FirstTimeHelpAndHintsChangeNoGame) {
    const struct {
        const char* bot;
        int level;
        HelpTopic shown;
    } cases[] = {{"greedy", 1, HelpTopic::Drag},
                 {"human", 2, HelpTopic::Stars},
                 {"random", 5, HelpTopic::Timed},
                 {"greedy", 10, HelpTopic::Boss},
                 {"human", 40, HelpTopic::StarBoss}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bot) + " on level " + std::to_string(c.level));
        const Game helped = Play(c.bot, c.level, 5);
        const Game seen = Play(c.bot, c.level, 5, 0, true);
        EXPECT_TRUE(HelpRecord::Seen(helped.helpSeen, c.shown)) << "the level's help never showed";
        ASSERT_FALSE(helped.board.empty());
        EXPECT_EQ(helped.report, seen.report);
        EXPECT_EQ(helped.board, seen.board);
        EXPECT_EQ(helped.frames, seen.frames);
    }
}

} // namespace
