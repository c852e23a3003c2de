// The soak of the sanitizer build: every level played to its end with seeded random input (drags along
// same-coloured birds, tilts, shakes, back and menu keys, a trip to the background and back), and one long
// random walk from the title through every menu. No sanitizer report, no hang, a well-formed report for every
// level. PLUMTARN_SOAK_ROUNDS (1 by default; make soak asks for more) plays each level that many times with
// other seeds and makes the walk that many times longer.
#include "tests/support/Chains.h"
#include "tests/support/GameRun.h"

#include "data/Stage.h"
#include "engine/Menu.h"
#include "engine/TableView.h"
#include "screens/InitWorld.h"
#include "screens/LevelLauncher.h"
#include "screens/StartLayer.h"
#include "screens/UILayer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

int Rounds() {
    const char* text = std::getenv("PLUMTARN_SOAK_ROUNDS");
    const int n = text ? std::atoi(text) : 1;
    return n > 0 ? n : 1;
}

const float kW = 640, kH = 1136; // the headless window's design area
// A level that has not ended after this many frames (five minutes of play) counts as hung.
const int kMostFramesALevel = 18000;

UILayer* Hud() {
    eng::Scene* scene = GameRun::Scene();
    return scene ? dynamic_cast<UILayer*>(scene->getChildByTag(GameScene::kHudTag)) : nullptr;
}

// Input a player could give, drawn from a seeded generator.
class RandomPlayer {
public:
    explicit RandomPlayer(unsigned seed) : m_rng(seed) {}

    bool Chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(m_rng) == 1; }
    float Between(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }

    // A drag: along a chain when one is found, else from one random point to another.
    void Drag(eng::HeadlessHost& host, BubbleManager* board) {
        const size_t want = std::uniform_int_distribution<size_t>(3, 7)(m_rng);
        std::vector<eng::Vec2> path = board ? FindChain(board, m_rng, want) : std::vector<eng::Vec2>();
        if (path.empty()) path = {{Between(0, kW), Between(0, kH)}, {Between(0, kW), Between(0, kH)}};
        host.touchDown(path[0].x, path[0].y);
        for (size_t i = 1; i < path.size(); ++i) host.touchMove(path[i].x, path[i].y);
        host.touchUp(path.back().x, path.back().y);
    }

    // Tilts, shakes (four quick crossings of -0.4 g), back and menu keys: the input around the drags.
    void Fidget(eng::HeadlessHost& host, int frame) {
        if (m_shakeFrom >= 0) {
            const int step = frame - m_shakeFrom;
            if (step % 4 == 0) host.accelerate(step % 8 == 0 ? -0.6f : -0.1f, -0.5f);
            if (step >= 16) m_shakeFrom = -1;
            return;
        }
        if (Chance(150)) host.accelerate(Between(-1, 1), -0.5f);
        if (Chance(200)) host.accelerate(0, -1);
        if (Chance(500)) m_shakeFrom = frame;
        if (Chance(700)) host.keyBack();
        if (Chance(700)) host.keyMenu();
    }

    std::mt19937& rng() { return m_rng; }

private:
    std::mt19937 m_rng;
    int m_shakeFrom = -1;
};

// The report of a level that ended, as --report writes it: every field there, with its kind of value.
void ExpectWellFormedReport(const std::string& json, int level) {
    static const std::regex shape(
        "\\{\"level\":([0-9]+),\"result\":\"(won|lost)\",\"result_code\":([12]),\"score\":[0-9]+,\"birds\":[0-9]+,"
        "\"collected\":[0-9]+,\"collect\":-?[0-9]+,\"stars_left\":[0-9]+,\"goal_type\":[0-9]+,"
        "\"time_limit\":-?[0-9]+\\.[0-9]{3},\"time_played\":([0-9]+\\.[0-9]{3}),\"boss_hp\":-?[0-9]+,"
        "\"chains\":[0-9]+,\"longest_chain\":[0-9]+,\"frames\":[1-9][0-9]*\\}");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(json, m, shape)) << json;
    EXPECT_EQ(std::atoi(m[1].str().c_str()), level) << json;
    EXPECT_EQ(m[2].str() == "won", m[3].str() == "1") << json;
    EXPECT_GT(std::atof(m[4].str().c_str()), 0.0) << json;
}

// Plays levels first to last (1-based) to their ends, each from its own scene as --level starts it.
void PlayLevels(int first, int last) {
    for (int round = 0; round < Rounds(); ++round) {
        TempDir data;
        GameRun run(data.path(), "", nullptr, 1000u + unsigned(round));
        ASSERT_TRUE(run.launched());
        RandomPlayer player(unsigned(first * 7919 + round));
        for (int level = first; level <= last; ++level) {
            SCOPED_TRACE("level " + std::to_string(level) + ", round " + std::to_string(round));
            eng::Director::getInstance()->replaceScene(CreateLevelScene(level));
            run.frame(false);                                 // the new scene replaces the last one
            const int away = 200 + int(player.rng()() % 600); // the frame it goes to the background
            bool ended = false;
            int f = 0;
            for (; f < kMostFramesALevel && !ended; ++f) {
                UILayer* hud = Hud();
                BubbleManager* board = GameRun::Board();
                if (f == away) run.host().enterBackground();
                if (f == away + 30) run.host().enterForeground();
                if (hud && hud->getChildByTag(UILayer::kResultMenuTag)) {
                    ended = true;
                } else if (hud && hud->getChildByTag(UILayer::kRulesMenuTag)) {
                    if (f % 15 == 5) {
                        run.host().touchDown(kW / 2, 284);
                        run.host().touchUp(kW / 2, 284);
                    }
                } else if (hud && hud->getChildByTag(UILayer::kPauseMenuTag)) {
                    if (f % 15 == 5 && (f < away || f > away + 30)) {
                        run.host().touchDown(kW / 2, std::floor(kH * 0.25f - 60));
                        run.host().touchUp(kW / 2, std::floor(kH * 0.25f - 60));
                    }
                } else if (board && board->m_result == LevelResult::Playing) {
                    if (player.Chance(20)) player.Drag(run.host(), board);
                    player.Fidget(run.host(), f);
                }
                run.frame(f % 10 == 0);
            }
            ASSERT_TRUE(ended) << "the level did not end in " << kMostFramesALevel << " frames";
            ExpectWellFormedReport(LevelReportJson(), level);
        }
    }
}

class SoakLevels : public ::testing::TestWithParam<int> {};

TEST_P(SoakLevels, EveryLevelIsPlayedToItsEnd) {
    const int first = GetParam();
    PlayLevels(first, std::min(first + 9, 50));
}

INSTANTIATE_TEST_SUITE_P(TenAtATime, SoakLevels, ::testing::Values(1, 11, 21, 31, 41),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Levels" + std::to_string(info.param) + "To" + std::to_string(info.param + 9);
                         });

// --- the walk through the menus ---------------------------------------------------------------------------------

bool Shown(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// The centres of the items a finger could tap now: enabled, shown items of enabled, running menus.
void TappableItems(eng::Node* node, std::vector<eng::Vec2>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* menu = dynamic_cast<eng::Menu*>(node)) {
        if (!menu->isEnabled() || !menu->isRunning()) return;
        for (eng::Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<eng::MenuItem*>(child);
            if (!item || !item->isEnabled() || !Shown(item) || item->getContentSize().width <= 0) continue;
            const eng::Size size = item->getContentSize();
            out.push_back(item->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
        }
    }
    for (eng::Node* child : node->getChildren()) TappableItems(child, out);
}

// What the walk sees at a frame, by name.
std::string Where() {
    eng::Scene* scene = GameRun::Scene();
    if (!scene) return "none";
    if (UILayer* hud = Hud()) {
        if (hud->getChildByTag(UILayer::kRulesMenuTag)) return "rules";
        if (hud->getChildByTag(UILayer::kPauseMenuTag)) return "pause";
        if (hud->getChildByTag(UILayer::kResultMenuTag)) return "result";
        return "level";
    }
    for (eng::Node* child : scene->getChildren()) {
        auto* title = dynamic_cast<StartLayer*>(child);
        if (!title) continue;
        if (title->getChildByTag(StartLayer::kExitDialogTag)) return "exit dialog";
        if (title->getChildByTag(StartLayer::kMoreGamesDialogTag)) return "more-games dialog";
        auto* levels = dynamic_cast<eng::Menu*>(title->getChildByTag(StartLayer::kLevelMenuTag));
        if (levels && levels->isEnabled()) return "level list";
        return "title";
    }
    return "splash";
}

// The centres of the level list's rows on screen.
void RowCentres(eng::Node* node, std::vector<eng::Vec2>& out) {
    if (!node) return;
    if (auto* table = dynamic_cast<eng::TableView*>(node)) {
        out.clear();
        const unsigned n = table->getDataSource() ? table->getDataSource()->numberOfCellsInTableView(table) : 0;
        for (unsigned i = 0; i < n; ++i) {
            eng::TableViewCell* cell = table->cellAtIndex(i);
            if (!cell) continue;
            const eng::Size size = table->getDataSource()->tableCellSizeForIndex(table, i);
            const eng::Vec2 at = cell->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
            if (at.y > 150 && at.y < kH - 150) out.push_back(at);
        }
        return;
    }
    for (eng::Node* child : node->getChildren()) RowCentres(child, out);
}

// The centre of a button of the title's main menu.
eng::Vec2 TitleButton(int tag) {
    for (eng::Node* child : GameRun::Scene()->getChildren()) {
        auto* title = dynamic_cast<StartLayer*>(child);
        eng::Node* menu = title ? title->getChildByTag(StartLayer::kMainMenuTag) : nullptr;
        eng::Node* button = menu ? menu->getChildByTag(tag) : nullptr;
        if (!button) continue;
        const eng::Size size = button->getContentSize();
        return button->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    return eng::Vec2(kW / 2, kH / 2);
}

// Where the walk may tap next: any item a finger could tap now, with leanings so that every menu is reached.
// Once the title's dialogs have been seen, play is the title's likeliest choice and a row the level list's
// (that is where the menus of a level begin); late in the walk, a dialog not come upon yet is opened on
// purpose; long away from the title, the pause menu and the result screen go home (their rightmost button).
std::vector<eng::Vec2> NextTaps(const std::string& where, const std::set<std::string>& seen, bool late, bool longAway,
                                RandomPlayer& player) {
    std::vector<eng::Vec2> items;
    TappableItems(GameRun::Scene(), items);
    if (where == "title") {
        if (late && !seen.count("more-games dialog")) return {TitleButton(StartLayer::kMoreGamesTag)};
        if (late && !seen.count("exit dialog")) return {TitleButton(StartLayer::kExitTag)};
        if (seen.count("exit dialog") && seen.count("more-games dialog") && player.Chance(2))
            return {TitleButton(StartLayer::kPlayTag)};
    }
    if (where == "level list" && player.Chance(2)) RowCentres(GameRun::Scene(), items);
    if (longAway && (where == "pause" || where == "result") && !items.empty())
        return {*std::max_element(items.begin(), items.end(),
                                  [](const eng::Vec2& a, const eng::Vec2& b) { return a.x < b.x; })};
    return items;
}

TEST(SoakMenus, ALongRandomWalkFromTheTitleThroughEveryMenu) {
    TempDir data;
    RandomPlayer player(4242);
    std::set<std::string> seen;
    int restarts = 0;
    int away = 0; // frames since the walk was last on the title
    const int frames = 12000 * Rounds();
    auto run = std::make_unique<GameRun>(data.path(), "", &InitWorld::scene, 77);
    ASSERT_TRUE(run->launched());
    for (int f = 0; f < frames; ++f) {
        if (eng::Director::getInstance()->isEnded()) {
            // The exit dialog's OK ends the game: start it again, as a player would.
            run.reset();
            run = std::make_unique<GameRun>(data.path(), "", &InitWorld::scene, 77u + unsigned(++restarts));
            ASSERT_TRUE(run->launched());
        }
        const std::string where = Where();
        away = where == "title" ? 0 : away + 1;
        seen.insert(where);
        BubbleManager* board = GameRun::Board();
        // In a level (also in the second between its end and the result) the walk mostly plays or waits.
        const bool playing = where == "level" && board;
        if (playing && board->m_result == LevelResult::Playing) {
            // Mostly play, so that levels end; now and then the pause button.
            if (player.Chance(15)) player.Drag(run->host(), board);
            player.Fidget(run->host(), f);
        }
        if (f % 12 == 0 && (!playing || player.Chance(120))) {
            const std::vector<eng::Vec2> items = NextTaps(where, seen, f > frames / 4, away > 3000, player);
            if (!items.empty() && !player.Chance(4)) {
                const eng::Vec2 at = items[player.rng()() % items.size()];
                run->host().touchDown(at.x, at.y);
                run->host().touchUp(at.x, at.y);
            } else {
                player.Drag(run->host(), nullptr); // a tap or a scroll where no item is: the level list's rows
            }
        }
        if (player.Chance(2500)) {
            run->host().enterBackground();
            run->frame(false);
            run->host().enterForeground();
        }
        run->frame(f % 10 == 0);
    }
    for (const char* place :
         {"title", "level list", "exit dialog", "more-games dialog", "rules", "level", "pause", "result"})
        EXPECT_EQ(seen.count(place), 1u) << "the walk never reached the " << place;
}

} // namespace
