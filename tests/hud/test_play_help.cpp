// What play shows beside its rules, over the real game pair (game layer and HUD) with the shipped levels,
// pictures, texts and sounds: the first-time help and its button on the rules card, the hints, a burst's
// feedback, the gauge's limit and the boss's hit points. None of it may take a touch from the board.
#include "tests/hud/HudKit.h"

#include "data/HelpRecord.h"
#include "engine/System.h"
#include "screens/GameScene.h"
#include "screens/PlayFeedback.h"
#include "screens/PlayHelp.h"
#include "screens/UILayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A test calls Start, then Play, or StartEmpty for both, and then waits with FramesUntil for the
// help to come. Game, Hud, Board and Help look their objects up through `scene` at each call, so
// after another Start they give the new pair, while pointers taken earlier belong to the old one.
class PlayHelpTest : public HudWorldTest {
protected:
    void SetUp() override {
        HudWorldTest::SetUp();
        // With the seed fixed, the random choices behind a dropped pile repeat from run to run,
        // and with them the chains the tests look for.
        eng::setFixedRandomSeed(true, 7);
        // The shipped levels.
        Stage::shareStage()->Uninit();
        // Init fills the table with the shipped levels after Uninit has emptied it of the one the
        // base fixture added. A failure here keeps the test body from running.
        ASSERT_TRUE(Stage::shareStage()->Init());
        audio()->clear();
    }

    // The pair the level list adds, run until the HUD's first frame has passed: the rules card is up.
    void Start(int level) {
        // `level` counts from 1 and curLevel from 0: Start(10) stores 9. It is set before the
        // layers are created, as they are built for the current level.
        PlayerInfo::share()->curLevel = level - 1;
        scene = eng::Scene::create();
        scene->addChild(GameScene::create(), 0, GameScene::kTag);
        scene->addChild(UILayer::create(), 0, GameScene::kHudTag);
        // The first Start of a test has no running scene to replace; the later ones do.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        frames(2);
    }
    // The rules card's play button, then the countdown: play begins.
    void Play() {
        // The button is at half the width and a quarter of the height, (320, 284) on a 640 x 1136
        // window. The 170 frames cover the countdown, which answers after at most 162.
        const eng::Size win = director->getWinSize();
        TapAt(win.width / 2, win.height / 4);
        frames(170);
        // The HUD menu comes up only when the countdown is over, so this fails if the tap missed
        // the button or the countdown has not ended.
        ASSERT_NE(Hud()->getChildByTag(UILayer::kMainMenuTag), nullptr);
    }
    // A level of the test's own over the shipped ones: no birds of its own, no goal, nothing spawned.
    void StartEmpty(int overflow = 200) {
        // This level takes the place of level 1 for the rest of the test. The default limit of 200
        // keeps a handful of placed birds far from a full gauge; a test about the gauge passes its
        // own limit.
        Level_Data d = MakeLevel(1, 0, 0);
        d.bubbles = 0;
        d.overflow = overflow;
        AddLevel(d);
        Start(1);
        Play();
    }
    GameScene* Game() const { return dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)); }
    UILayer* Hud() const { return dynamic_cast<UILayer*>(scene->getChildByTag(GameScene::kHudTag)); }
    BubbleManager* Board() const { return Game()->m_manager; }
    PlayHelp* Help() const { return Game()->Help(); }
    // Frames until `done` holds, at most `most`; whether it came.
    template <class F>
    bool FramesUntil(int most, F done) {
        // The condition is tested before each frame and once more after the last, so one that
        // comes true in the final frame still counts. If it holds at the start, no frame is run.
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    static void SeenAll() {
        // The loop takes Gauge for the last topic. A topic declared after it would stay unseen,
        // and its caption could turn up in tests that expect none.
        for (int t = 0; t <= static_cast<int>(HelpTopic::Gauge); ++t) HelpRecord::MarkSeen(static_cast<HelpTopic>(t));
    }
    // A bird of `colour` held still at (x, y) metres.
    Bubble* Place(int colour, float x, float y) {
        // The bird is made by hand and put on the board's own list, which holds it from then on.
        // Tests rely on birds placed later having higher tags, and on finding each sprite in the
        // game layer under the bird's m_tag.
        auto* b = new Bubble(Board()->m_world);
        b->Create(Board()->m_tagCounter, g_bubbleFrameNames[colour], false);
        b->setBubbleColor(static_cast<BUBBLE_COLOR>(colour));
        Board()->m_bubbles.push_back(b);
        // Without gravity the bird stays where the next line puts it, so distances between birds
        // are those the test chose.
        b->getBody()->SetGravityScale(0);
        b->getBody()->SetTransform(b2Vec2(x, y), 0);
        return b;
    }
    // A finger: down on the first point, through the others, up on the last (design points).
    void Draw(const std::vector<eng::Vec2>& points) {
        // One touch object with one id goes through all phases, so the board sees a single finger.
        // The list must not be empty, since its first point is read unchecked.
        eng::Touch touch(++m_touchId, points.front());
        director->getTouchDispatcher()->touchBegan(&touch);
        for (size_t i = 1; i < points.size(); ++i) {
            touch.moveTo(points[i]);
            director->getTouchDispatcher()->touchMoved(&touch);
        }
        director->getTouchDispatcher()->touchEnded(&touch);
    }
    // The positions are copied before the finger moves, so the drawn path does not depend on what
    // the touch does to the birds.
    std::vector<eng::Vec2> PointsOf(const std::vector<Bubble*>& birds) const {
        std::vector<eng::Vec2> points;
        for (const Bubble* b : birds) points.push_back(b->getPosition());
        return points;
    }
    // The text on the screen, where Help()->Caption() gives the key of the text table. A missing
    // caption and a caption without a label give different strings, so a failure tells the two
    // apart.
    std::string CaptionText() const {
        eng::Node* caption = Game()->getChildByTag(PlayHelp::kCaptionTag);
        if (!caption) return "<none>";
        for (eng::Node* child : caption->getChildren())
            if (auto* label = dynamic_cast<eng::LabelBMFont*>(child)) return label->getString();
        return "<no text>";
    }
    static std::string TextOf(const eng::Node* node) {
        auto* label = dynamic_cast<const eng::LabelBMFont*>(node);
        return label ? label->getString() : "<none>";
    }
    // The old texts are destroyed first, and the language code and search path are set before
    // Create, the same order as in SetUp.
    void UseLanguage(const char* language) {
        LocalizedString::Destroy();
        eng::Application::setLanguageCode(language);
        eng::FileUtils::getInstance()->addSearchPath(std::string(language) == "en" ? "Data/EN" : "Data/TC");
        LocalizedString::Create();
    }

    // The scene of the latest Start. The pointer is not owned here; the director runs the scene.
    eng::Scene* scene = nullptr;
};

// --- first-time help ----------------------------------------------------------------------------------------------

TEST_F(PlayHelpTest, TheFirstLevelsHandDrawsARealChainUntilThePlayersFirstBurst) {
    Start(1);
    Play();
    ASSERT_TRUE(FramesUntil(400, [&] { return Help()->HandShown(); })) << "once the pile is at rest";
    // Caption gives the table key; the next line checks that the text shown is that key's text.
    EXPECT_STREQ(Help()->Caption(), "HelpDrag");
    EXPECT_EQ(CaptionText(), LocalizedString::Share()->GetString("HelpDrag"));
    // The hand goes down the chain the board would take, darkening each bird it reaches as a chain does.
    ASSERT_TRUE(FramesUntil(120, [&] {
        // Counts the sprites that have the dark tint of a linked bird. Three dark at once is a
        // chain long enough to burst, so the hand has gone down a chain that would count if the
        // player drew it.
        int dark = 0;
        for (const Bubble* b : Board()->m_bubbles)
            dark += Game()->getChildByTag(b->m_tag)->getColor() == eng::Color3B(166, 166, 166);
        return dark >= 3;
    }));

    // A touch goes to the board as it would without the help, and the hand steps aside.
    const std::vector<Bubble*> chain = Board()->FindChain(8, 1e6f);
    ASSERT_GE(chain.size(), 3u);
    // The finger stays down between here and touchEnded below, so that the state during a touch
    // can be checked. Draw would lift it at once.
    eng::Touch finger(++m_touchId, chain[0]->getPosition());
    director->getTouchDispatcher()->touchBegan(&finger);
    EXPECT_EQ(Board()->m_linkList.size(), 1u) << "the board took the touch";
    EXPECT_FALSE(Help()->HandShown());
    for (const Bubble* b : Board()->m_bubbles) {
        // The touched bird is now linked by the player and keeps the look of a linked bird; the
        // others must have lost the hand's tint.
        if (b == chain[0]) continue;
        EXPECT_EQ(Game()->getChildByTag(b->m_tag)->getColor(), eng::Color3B::white()) << "the hand's look is gone";
    }
    // Lifting the finger with one bird linked bursts nothing, so the help does not count as done
    // and the hand returns within 120 frames, 2 s.
    director->getTouchDispatcher()->touchEnded(&finger);
    frames(120);
    EXPECT_TRUE(Help()->HandShown()) << "it comes back while nothing has burst";

    // The chain is looked up afresh, because the board has run 120 frames since the last search
    // and its birds may have moved.
    Draw(PointsOf(Board()->FindChain(8, 1e6f)));
    ASSERT_GT(Board()->m_collected, 0);
    EXPECT_FALSE(Help()->HandShown());
    // The record is loaded again rather than taken from the running game, so this shows that the
    // burst was stored.
    EXPECT_TRUE(HelpRecord::Seen(HelpRecord::Load(), HelpTopic::Drag));
    // 300 frames are more than twice the 120 after which the hand came back before.
    frames(300);
    EXPECT_FALSE(Help()->HandShown());

    // A new pair on the same level with the record kept. It gets the same 400 frames in which the
    // hand had to appear the first time.
    Start(1);
    Play();
    EXPECT_FALSE(FramesUntil(400, [&] { return Help()->HandShown() || Help()->Caption(); })) << "shown once";
}

TEST_F(PlayHelpTest, EachKindOfLevelExplainsItselfTheFirstTime) {
    struct Case {
        int level;
        std::vector<std::string> captions; // one after another, as the level begins
    };
    // The shipped table's first level of stars, against the clock, of stars against the clock, with a boss and
    // with the boss only star birds hurt.
    const Case cases[] = {{2, {"HelpStars"}},
                          {5, {"HelpTimed"}},
                          {9, {"HelpStars", "HelpTimed"}},
                          {10, {"HelpBoss"}},
                          {40, {"HelpStarBoss"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case starts from an empty record, so what an earlier case showed does not count.
        // Drag is then marked as seen, because its hand would come before the level's own caption.
        HelpRecord::ShowAgain();
        HelpRecord::MarkSeen(HelpTopic::Drag);
        Start(c.level);
        Play();
        for (const std::string& key : c.captions) {
            // Caption is tested for null first, as a std::string must not be compared with a null
            // pointer. Each caption gets its own 400 frames, so those of level 9 must come in the
            // listed order.
            ASSERT_TRUE(FramesUntil(400, [&] { return Help()->Caption() && key == Help()->Caption(); })) << key;
            EXPECT_EQ(CaptionText(), LocalizedString::Share()->GetString(key.c_str()));
        }
        // The record from the first run is kept here, so the same level has nothing left to
        // explain 90 frames, 1.5 s, into play.
        Start(c.level);
        Play();
        frames(90);
        for (const std::string& key : c.captions)
            EXPECT_FALSE(Help()->Caption() && key == Help()->Caption()) << key << " once only";
    }
}

TEST_F(PlayHelpTest, AStuckPileIsExplainedOnceThenHintedToShakeInTheHostsWords) {
    struct Case {
        eng::MotionControl control;
        const char* help;
        const char* hint;
    };
    const Case cases[] = {{eng::MotionControl::Keys, "HelpStuckKeys", "HintShakeKeys"},
                          {eng::MotionControl::Device, "HelpStuckDevice", "HintShakeDevice"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        // The control is set before the level starts. It alone decides the wording, as both cases
        // build the same pile.
        eng::setMotionControl(c.control);
        HelpRecord::ShowAgain();
        HelpRecord::MarkSeen(HelpTopic::Drag);
        StartEmpty();
        // Three birds of each of three colours, no two of a colour near each other: no chain at all.
        for (int i = 0; i < 9; ++i) Place(i % 3, 2 + 3.2f * float(i % 6), i < 6 ? 12 : 18);
        // Colour 0, for example, is at (2, 12), (11.6, 12) and (2, 18), so two birds of a kind are
        // at least 6 m apart. Had the board a chain, the stuck pile's help would not be due.
        ASSERT_TRUE(Board()->FindChain(8, 1e6f).empty());
        ASSERT_TRUE(FramesUntil(200, [&] { return Help()->Caption() != nullptr; }));
        EXPECT_STREQ(Help()->Caption(), c.help);
        // The English help names the S key for a keyboard host and the device for a host that can
        // be shaken.
        EXPECT_NE(CaptionText().find(std::string(c.control == eng::MotionControl::Keys ? "S" : "device")),
                  std::string::npos)
            << CaptionText();
        // Left alone, the pile gets the shorter hint, again and again.
        ASSERT_TRUE(FramesUntil(700, [&] { return Help()->Caption() && std::string(Help()->Caption()) == c.hint; }));
        // The two kinds of hint exclude each other: a board with a chain pulses it, a board
        // without one gets the caption.
        EXPECT_TRUE(Help()->Pulsing().empty()) << "no chain to show";
        // A tilt is the player at work: the hint waits again.
        ASSERT_TRUE(FramesUntil(300, [&] { return Help()->Caption() == nullptr; }));
        // The hint has to be off the screen before the tilt; otherwise the null caption checked
        // below could not be told from the old hint ending late.
        eng::Acceleration tilt;
        tilt.x = 0.6;
        director->getAccelerometer()->dispatch(tilt);
        // This stops half a second, 30 frames, short of the idle time. A wait that had not started
        // again at the tilt could have brought the hint by now.
        frames(int(PlayHelp::kHintIdle * 60) - 30);
        EXPECT_EQ(Help()->Caption(), nullptr);
    }
}

// Every caption in both languages, as it shows: within the screen, its lines breaking where a reader pauses. A
// Chinese line ends on punctuation (no word cut in two); an English caption's last line is no lone word.
TEST_F(PlayHelpTest, CaptionsBreakTheirLinesWhereAReaderPauses) {
    const char* const keys[] = {"HelpDrag",  "HelpStars",     "HelpTimed",       "HelpBoss",      "HelpStarBoss",
                                "HelpGauge", "HelpStuckKeys", "HelpStuckDevice", "HintShakeKeys", "HintShakeDevice"};
    // The marks are held as UTF-32 so that each is one element and can be looked up by a glyph's
    // code point.
    const std::u32string clauseEnds = U"，。！？：；、";
    for (const char* language : {"en", "zh_TW"}) {
        UseLanguage(language);
        const bool chinese = std::string(language) != "en";
        for (const char* key : keys) {
            SCOPED_TRACE(std::string(language) + " " + key);
            // The label is made straight from its key, so no level has to run and every caption
            // can be measured, whatever brings it up in play.
            const eng::LabelBMFont* label = PlayHelp::CaptionLabel(key);
            ASSERT_GT(label->getLineCount(), 0u);
            // The scaled width must leave 120 points free: at most 520 on a window 640 wide.
            EXPECT_LE(label->getContentSize().width * label->getScale(), director->getWinSize().width - 120);
            const auto& quads = label->glyphQuads();
            const std::vector<float>& widths = label->lineWidths();
            // The language test in the loop condition skips English. Writing i + 1 < size() rather
            // than i < size() - 1 keeps an empty label from wrapping round to a huge bound.
            for (size_t i = 0; chinese && i + 1 < quads.size(); ++i) {
                // Two neighbouring glyphs on different lines mark a break, and the first of them
                // is the last glyph of its line.
                if (quads[i].line != quads[i + 1].line) {
                    EXPECT_NE(clauseEnds.find(quads[i].codePoint), std::u32string::npos) << "a line cut mid-word";
                }
            }
            // A caption on one line has no last line to judge, so a single short sentence passes.
            if (!chinese && widths.size() > 1) {
                const std::string& text = label->getString();
                // The length of what follows the last space: for "ab cde" it is 6 - 2 - 1 = 3.
                // Without a space, find_last_of gives npos and the unsigned arithmetic wraps round
                // to the length of the whole text.
                const size_t lastWord = text.size() - text.find_last_of(' ') - 1;
                const auto onLastLine = std::count_if(quads.begin(), quads.end(),
                                                      [&](const auto& q) { return q.line + 1 == widths.size(); });
                // If the last line held just the final word, the two numbers would be equal; more
                // glyphs than that mean at least part of another word stands beside it.
                EXPECT_GT(static_cast<size_t>(onLastLine), lastWord) << "a lone word on the last line";
            }
        }
    }
}

TEST_F(PlayHelpTest, TheGaugeIsExplainedTheFirstTimeItNearsTheLimit) {
    // Only Drag is marked as seen, so its hand cannot claim the caption while the gauge's own help
    // is still due.
    HelpRecord::MarkSeen(HelpTopic::Drag);
    StartEmpty(10);
    for (int i = 0; i < 6; ++i) Place(i % 3, 3 + 3 * float(i), 12); // 6 of 10: not yet
    frames(120);
    EXPECT_EQ(Help()->Caption(), nullptr);
    // Two more birds make 8 of 10, a share of 0.8, where 6 of 10 was 0.6. The limit for this help
    // lies between the two.
    for (int i = 0; i < 2; ++i) Place(1, 3 + 3 * float(i), 18);
    ASSERT_TRUE(FramesUntil(30, [&] { return Help()->Caption() != nullptr; }));
    EXPECT_STREQ(Help()->Caption(), "HelpGauge");
    // The topic is stored as seen as soon as its caption shows, without waiting for the player to
    // do anything.
    EXPECT_TRUE(HelpRecord::Seen(HelpRecord::Load(), HelpTopic::Gauge));
}

// The button stands where the pause button will be; everything else on the card stays where it was.
TEST_F(PlayHelpTest, TheRulesCardsHelpButtonShowsTheHelpAgainFromThisLevelOn) {
    // With every topic seen beforehand, the help that shows up after the tap can only come from
    // the button.
    SeenAll();
    Start(2);
    const eng::Size win = director->getWinSize();
    eng::Node* rules = Hud()->getChildByTag(UILayer::kRulesMenuTag);
    ASSERT_NE(rules, nullptr);
    auto* help = dynamic_cast<eng::MenuItem*>(rules->getChildByTag(UILayer::kRulesHelpButtonTag));
    ASSERT_NE(help, nullptr);
    // 60 points in from the right and the top edge: (580, 1076) on this window.
    EXPECT_EQ(help->getPosition(), eng::Vec2(win.width - 60, 1136 - 60));
    eng::Node* play = rules->getChildByTag(UILayer::kRulesPlayButtonTag);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getPosition(), eng::Vec2(win.width / 2, win.height / 4));

    const int clicks = CountClick();
    Tap(help);
    EXPECT_EQ(CountClick(), clicks + 1);
    // The stored record is 0 when no topic is marked as seen.
    EXPECT_EQ(HelpRecord::Load(), 0u);
    EXPECT_FALSE(help->isEnabled());
    EXPECT_EQ(TextOf(rules->getChildByTag(UILayer::kRulesHelpAgainTag)), "Tips will show again");
    // The button is disabled after one use, so a second tap makes no click and the count stays
    // where it was.
    Tap(help); // spent
    EXPECT_EQ(CountClick(), clicks + 1);

    Play();
    ASSERT_TRUE(FramesUntil(60, [&] { return Help()->Caption() != nullptr; }));
    // Level 2 is a level of stars, yet the drag help comes before HelpStars, because the button
    // cleared that topic too.
    EXPECT_STREQ(Help()->Caption(), "HelpDrag") << "the hand comes first, on any level once asked for";
    EXPECT_TRUE(FramesUntil(400, [&] { return Help()->HandShown(); }));
    EXPECT_TRUE(FramesUntil(400, [&] { return Help()->Caption() && std::string(Help()->Caption()) == "HelpStars"; }));
}

// --- hints -------------------------------------------------------------------------------------------------------

TEST_F(PlayHelpTest, AfterAFewSecondsWithoutATouchAChainPulsesUntilTheNextTouch) {
    // With all topics seen, no first-time caption can appear, and what remains is the hint under
    // test.
    SeenAll();
    StartEmpty();
    std::vector<Bubble*> reds;
    // The reds are at x 4, 7 and 10 in one row, 3 m apart, near enough to link. The two birds
    // below have other colours and must not join the pulse.
    for (int i = 0; i < 3; ++i) reds.push_back(Place(0, 4 + 3 * float(i), 12));
    Place(1, 4, 15);
    Place(2, 13, 15);
    const float idle = PlayHelp::kHintIdle;
    // Half a second short of the idle time nothing pulses; the next check allows 60 frames, so the
    // pulse must start at most about half a second after it.
    frames(int(idle * 60) - 30);
    EXPECT_TRUE(Help()->Pulsing().empty()) << "not yet";
    ASSERT_TRUE(FramesUntil(60, [&] { return !Help()->Pulsing().empty(); }));
    std::vector<int> tags;
    for (const Bubble* b : reds) tags.push_back(b->m_tag);
    std::vector<int> pulsing = Help()->Pulsing();
    // Pulsing may list the birds in any order, while `tags` rises because the birds were made in
    // that order, so only the first list needs sorting.
    std::sort(pulsing.begin(), pulsing.end());
    EXPECT_EQ(pulsing, tags);
    frames(20);
    eng::Node* sprite = Game()->getChildByTag(reds[0]->m_tag);
    EXPECT_GT(sprite->getScale(), 1.02f) << "it grows and shrinks";
    EXPECT_EQ(Help()->Caption(), nullptr) << "a board with a chain is not told to shake";

    // The point is away from the birds, so it is the touch itself, not a link, that ends the hint.
    TapAt(600, 40); // anywhere
    EXPECT_TRUE(Help()->Pulsing().empty());
    for (const Bubble* b : reds) EXPECT_EQ(Game()->getChildByTag(b->m_tag)->getScale(), 1.0f);
    // The scales are checked again half a second later, as a pulse that was reset but still
    // running would have changed them by then.
    frames(30);
    for (const Bubble* b : reds) EXPECT_EQ(Game()->getChildByTag(b->m_tag)->getScale(), 1.0f);
}

// --- feedback ----------------------------------------------------------------------------------------------------

TEST_F(PlayHelpTest, BurstTextsShowTheLongChainsBonus) {
    const struct {
        int n;
        const char* text;
        const char* praise;
    } cases[] = {{3, "+30", nullptr},         {5, "+50", nullptr},           {6, "+60 ×2", "PraiseGood"},
                 {8, "+80 ×2", "PraiseGood"}, {9, "+90 ×3", "PraiseBetter"}, {12, "+120 ×4", "PraiseBest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(feedback::BurstText(c.n), c.text);
        // The factor is the whole number of threes: 8 birds give 80 x 2 = 160 and 5 give 50 x 1 =
        // 50. The text leaves out a factor of 1, and praise starts at a factor of 2.
        EXPECT_EQ(BubbleManager::ChainScore(c.n), c.n * 10 * (c.n / 3)) << "what the text says is what it scores";
        if (c.praise) {
            EXPECT_STREQ(feedback::PraiseKey(c.n), c.praise);
        } else {
            EXPECT_EQ(feedback::PraiseKey(c.n), nullptr);
        }
    }
    EXPECT_EQ(feedback::LinkTick(1), "link01.mp3");
    EXPECT_EQ(feedback::LinkTick(10), "link10.mp3");
    // The sounds stop at the tenth, so a 14-bird chain repeats link10 instead of asking for a file
    // past it.
    EXPECT_EQ(feedback::LinkTick(14), "link10.mp3");
}

TEST_F(PlayHelpTest, AChainTicksHigherWithEveryBirdAndItsBurstPopsUpItsScoreAndPraise) {
    for (const char* language : {"en", "zh_TW"}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        SeenAll();
        StartEmpty();
        std::vector<Bubble*> chain;
        // Two rows of three: x 4, 7 and 10 at y 12, then the same at y 15.
        for (int i = 0; i < 6; ++i) chain.push_back(Place(0, 4 + 3 * float(i % 3), 12 + 3 * float(i / 3)));
        // Without the swap the finger would go from (10, 12) to (4, 15), about 6.7 m, which is too
        // far for a link. After it the fourth bird is (10, 15), 3 m away.
        std::swap(chain[3], chain[5]); // a snake: back along the second row
        // Cleared just before the draw, so that the list of ticks holds this chain's sounds and
        // none from the countdown or from the other language's round.
        audio()->clear();
        Draw(PointsOf(chain));
        // Six birds score 60 x 2 = 120, the same sum the popup shows as "+60 ×2".
        EXPECT_EQ(Board()->m_score, 120);
        std::vector<std::string> ticks;
        // Cuts the file name out of the recorded call: a name such as link01.mp3 is 10 characters
        // long.
        for (const std::string& call : audio()->calls())
            if (call.find("Data/link") != std::string::npos) ticks.push_back(call.substr(call.find("link"), 10));
        EXPECT_EQ(ticks,
                  (std::vector<std::string>{"link01.mp3", "link02.mp3", "link03.mp3", "link04.mp3", "link05.mp3",
                                            "link06.mp3"}));

        eng::Node* popup = Game()->getChildByTag(feedback::kPopupTag);
        eng::Node* praise = Game()->getChildByTag(feedback::kPraiseTag);
        EXPECT_EQ(TextOf(popup), "+60 ×2");
        EXPECT_EQ(TextOf(praise), LocalizedString::Share()->GetString("PraiseGood"));
        ASSERT_NE(popup, nullptr);
        const eng::Size win = director->getWinSize();
        EXPECT_GT(popup->getPosition().x, 0);
        EXPECT_LT(popup->getPosition().x, win.width);
        // The board goes on updating and taking touches while the popup is up.
        EXPECT_TRUE(Game()->isUpdateScheduled() && director->getTouchDispatcher()->isRegistered(Game()))
            << "nothing waits for it";
        frames(60);
        EXPECT_EQ(Game()->getChildByTag(feedback::kPopupTag), nullptr) << "gone within a second";
        EXPECT_EQ(Game()->getChildByTag(feedback::kPraiseTag), nullptr);
    }
}

// --- the HUD -----------------------------------------------------------------------------------------------------

// The window shapes of the supported screens, in design points.
struct Shape {
    float w, h;
};
const Shape kShapes[] = {{640, 1136}, {768, 1136}, {640, 1422.22f}};

// Both corners are converted and then sorted, so a mirrored node still gets a box of positive
// size. The box is exact for nodes that are not rotated.
eng::Rect WorldBox(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0)),
                    b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

TEST_F(PlayHelpTest, TheGaugeMarksTheLevelsLimitAtItsEndClearOfTheReadOuts) {
    for (const char* language : {"en", "zh_TW"}) {
        UseLanguage(language);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(int(shape.w)) + "x" +
                         std::to_string(int(shape.h)));
            // The size is set before Start, because the layers lay themselves out when they are
            // built.
            eng::View::getInstance()->setDesignResolutionSize(shape.w, shape.h, eng::ResolutionPolicy::ShowAll);
            Start(15); // the shipped level 15: free birds against the clock, the widest read-outs
            ASSERT_EQ(Board()->m_overflow, 44);
            // Called directly to skip the rules card and the countdown. UpdateScore then fills in
            // the read-outs, so the two must run in this order.
            Hud()->LoadMainMenu();
            Hud()->UpdateScore(0);
            eng::Node* hud = Hud()->getChildByTag(UILayer::kMainMenuTag);
            eng::Node* limit = hud->getChildByTag(UILayer::kGaugeLimitTag);
            ASSERT_NE(limit, nullptr);
            eng::Node* label = limit->getChildByTag(UILayer::kGaugeLimitLabelTag);
            EXPECT_EQ(TextOf(label), std::string(std::string(language) == "en" ? "max 44" : "上限 44"));
            // The post stands over the end of the fill, where a full gauge ends.
            eng::Node* fill = hud->getChildByTag(UILayer::kGaugeHolderTag)->getChildByTag(UILayer::kGaugeFillTag);
            // The fill starts at its own x and the post belongs 6 points before the right end of
            // its picture.
            const float fillEnd = fill->getPosition().x + fill->getContentSize().width - 6;
            EXPECT_NEAR(limit->getPosition().x, fillEnd, 0.5f);
            const eng::Rect text = WorldBox(label);
            EXPECT_LE(text.getMaxX(), shape.w);
            EXPECT_LE(text.getMaxY(), shape.h);
            // The limit's label is compared with the pause button and with every read-out, since
            // all of them share the top of the screen.
            std::vector<eng::Node*> others{hud->getChildByTag(UILayer::kPauseButtonTag)};
            for (eng::Node* c : hud->getChildByTag(UILayer::kReadoutHolderTag)->getChildren()) others.push_back(c);
            for (eng::Node* other : others) EXPECT_FALSE(text.intersectsRect(WorldBox(other))) << TextOf(other);
        }
    }
    // The view is shared and keeps the last shape, so it is set back before the next level is
    // built.
    eng::View::getInstance()->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::ShowAll);
    // The second bound of the gauge: with a limit of 0 there is no end to mark, so the post must
    // be missing rather than stand at some default.
    StartEmpty(0); // a level without a limit marks none
    EXPECT_EQ(Hud()->getChildByTag(UILayer::kMainMenuTag)->getChildByTag(UILayer::kGaugeLimitTag), nullptr);
}

TEST_F(PlayHelpTest, TheBossBarShowsItsHitPointsAsANumber) {
    SeenAll();
    Start(10);
    Play();
    // The level's own hit points, whatever the table gives them.
    const int full = Board()->m_bossHp;
    // The first step below sets 45, which has to be less than the full value to be a loss of hit
    // points.
    ASSERT_GT(full, 45);
    const std::string of = "/" + std::to_string(full);
    eng::Node* bar = Hud()->getChildByTag(UILayer::kMainMenuTag)->getChildByTag(UILayer::kBossHolderTag);
    ASSERT_NE(bar, nullptr);
    eng::Node* number = bar->getChildByTag(UILayer::kBossHpLabelTag);
    EXPECT_EQ(TextOf(number), std::to_string(full) + of);
    // A last hit can take the boss below zero: -5 must read as 0, with the full value still behind
    // the slash.
    for (auto step : {std::pair<int, std::string>{45, "45" + of}, {-5, "0" + of}}) {
        Board()->m_bossHp = step.first;
        Hud()->UpdateScore(0);
        EXPECT_EQ(TextOf(number), step.second);
    }
    // The number is placed by its centre, which must fall inside the fill's box.
    const eng::Rect box = WorldBox(number);
    EXPECT_TRUE(
        WorldBox(bar->getChildByTag(UILayer::kBossFillTag)).containsPoint(eng::Vec2(box.getMidX(), box.getMidY())))
        << "on the bar";
}

} // namespace
