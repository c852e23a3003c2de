#pragma once
// The board of one level: it owns the physics world, the container's walls, every bird and every piece of
// debris; it feeds the container, keeps star birds pinned, turns the player's drags into chains, bursts them,
// runs the level's goal once per frame and, in boss levels, moves the boss and strikes it with lightning.
// The game layer reads the published counters (m_score, m_result, sizes of m_bubbles and m_starBubbles, ...).
#include "board/Bubble.h"
#include "board/LevelRules.h"
#include "data/GoalType.h"
#include "engine/Random.h"
#include "engine/Types.h"

#include <box2d/box2d.h>

#include <list>
#include <set>
#include <vector>

namespace eng {
class Layer;
class Node;
} // namespace eng
class Border;
class GameObj;
struct Level_Data;
class PhysicWorld;
class BubbleManager;

// The layer a board draws on, as the boss and its callbacks see it: they find their board through it.
class BoardOwner {
public:
    virtual ~BoardOwner() = default;
    virtual BubbleManager* GetManager() const = 0;
};

// The board's published counters: what the HUD shows, the game layer acts on and a run's report carries.
// The board manager is made of them, so a new level resets them and a report copies them in one statement.
struct BoardCounters {
    int m_score = 0;
    GoalType m_checkType = GoalType::None;
    int m_collected = 0; // birds freed (burst) so far
    int m_collect = 0;   // birds to free (goal types 1 and 3)
    float m_deadSec = 0; // the time limit of timed levels
    float m_timer = 0;   // seconds played (timed levels) or the boss clock (boss levels)
    int m_bossHp = 0;
    LevelResult m_result = LevelResult::Playing;
    int m_overflow = 200;
};

// Everything else a level sets up and runs on: the spawner, the chain's colour, the boss's walk. Reset with
// the counters.
struct BoardRules {
    // A level's goal function: the level goes on (Playing), is won or is lost.
    typedef LevelResult (*CheckFunc)(class BubbleManager* manager, float dt);
    // A goal's setter: stores the goal's parameters, two numbers of the level's row.
    typedef bool (*GoalSetter)(class BubbleManager* manager, int first, int second);
    static constexpr int kFirstBirdTag = 1000;
    int m_tagCounter = kFirstBirdTag;
    BUBBLE_COLOR m_linkColor = BUBBLE_COLOR_NONE;
    CheckFunc m_checkFunc = nullptr;
    SpawnMode m_initFunc = SpawnMode::None;
    float m_interval = 0;
    int m_addCount = 0;
    int m_minAdd = 0, m_maxAdd = 0;
    float m_addTimer = 0;
    int m_lastLinkCount = 0;
    int m_colorCount = 1;
    eng::Vec2 m_bossDir;
    float m_bossMoveTime = 0, m_bossRestTime = 0;
    // Whether the boss rests: its clock alone cannot tell, since a rest runs the clock from -1 up to the rest
    // length, through the values a move uses.
    bool m_bossResting = false;
    // Whether stderr was told that a count of this level was cut (it is told once a board).
    bool m_toldCut = false;
    // The level row's own overflow when the board cuts it (0: not cut): spawns are then cut with it, so that the
    // cut never loses a level the row's own numbers would play on.
    long long m_tableOverflow = 0;
};

class BubbleManager : public BoardCounters, public BoardRules {
public:
    static constexpr int kBossTag = 997;
    static constexpr int kBeamTag = 999;
    static constexpr int kShortestBurst = 3;
    // A chained bird is drawn darker (each colour channel times 166/255), so the chain's line shows over it.
    static constexpr uint8_t kChainedShade = 166;
    // Steps FindChain takes at most: enough for every chain of a settled pile, bounded on a crowded one.
    static constexpr int kChainSearchSteps = 4000;
    static constexpr float kDebrisLifetime = 0.6f;
    // Most birds a level may allow (its overflow is cut to this) and most star birds a layout places. The
    // container shows about seventy; Box2D runs out of pair memory with thousands parked at one point.
    static constexpr int kMostBirds = 300;
    // The streams of the board's two random sources: with one seed they give unrelated sequences.
    static constexpr uint64_t kGameStream = 1;
    static constexpr uint64_t kCosmeticStream = 2;

    explicit BubbleManager(eng::Layer* layer);
    ~BubbleManager();
    BubbleManager(const BubbleManager&) = delete;
    BubbleManager& operator=(const BubbleManager&) = delete;

    // --- the board ---
    // `level` is 1-based. Always true; a level without a record gives walls and nothing else.
    bool Create(int level);
    void defaultValue();
    bool initBoard(int level);
    // A star bird of `color`, listed in m_bubbles and m_starBubbles; null for a colour outside 0 ... 8.
    Bubble* createBubble(int color);
    // A bird of a colour drawn from m_random (the draw modulo m_colorCount).
    Bubble* randomBubble();
    // Spawns n birds, but never more than one past the overflow: that many already lose the level.
    bool ShootBubble(int n);
    void update(float dt);
    // A bird drawn from m_cosmetic, for the game layer's blink; null on an empty board, which draws nothing.
    Bubble* GetRandomBubble();
    void clear();
    // clear(), then the physics world goes. The destructor does the same; nothing in the game calls this.
    void Destroy();
    // One of the board's operations that nothing asks: it is always true. Whether a level has ended is
    // m_result.
    bool gameEnd() { return true; }
    // Whether a lost level was lost to its clock; otherwise the container held more birds than it allows.
    bool LostToTheClock() const;

    // --- linking (points in metres) ---
    bool MouseDown(const b2Vec2& point);
    bool MouseMove(const b2Vec2& point);
    bool MouseUp(const b2Vec2& point);
    // Drops the chain being drawn without bursting it: the birds get their colour back and lose their links.
    void CancelLink();
    // The body under `point`, woken; null when there is none. The game layer does not use it: a touch picks
    // its bird through MouseDown.
    b2Body* GetBall(const b2Vec2& point);
    void GetArounds(Bubble* bird, std::vector<Bubble*>& out);
    // A chain a finger could draw now, as the birds lie: birds of one colour, each around the one before (as
    // MouseMove takes them), all of them dropped and below `belowY` (pixels). The longest found of at most
    // `most` birds (the search is bounded; earlier birds win a tie), or empty when none of kShortestBurst birds
    // is found. It only looks: no body is woken and no number is drawn, so play goes on as if it never ran.
    std::vector<Bubble*> FindChain(int most, float belowY);

    // --- bursting and debris ---
    void GenParts(float x, float y, const char* frame, int kind);
    void BubbleExplode(float dt);
    void CleanObjects();
    // n × (n div 3) × 10.
    static int ChainScore(int n);

    // --- goals and spawning ---
    // Every goal type is a setter and a goal function; the table of them, indexed by GoalType, is in
    // BubbleGoals.cpp. The nine types have five behaviours: free birds, take stars, each of them against the
    // clock, and beat the boss. Goals with the same behaviour share one function under their own names.
    static bool CreateTimerStage(BubbleManager* manager, int base, float interval, float addCount);
    static bool CreateCollectStage(BubbleManager* manager, int base, float minAdd, float maxAdd);
    static bool CheckBubbleCollector(BubbleManager* manager, int collect, int ignored);
    static bool CheckStarCollector(BubbleManager* manager, int starLevel, int ignored);
    static bool CheckTimeBubbleCollector(BubbleManager* manager, int deadSec, int collect);
    static bool CheckTimeStarCollector(BubbleManager* manager, int starLevel, int deadSec);
    // Bosses 1, 2, 3 and 5: their hit points; the star level is not used.
    static bool CheckBossCollector(BubbleManager* manager, int hp, int starLevel);
    static constexpr GoalSetter CheckBoss1Collector = CheckBossCollector;
    static constexpr GoalSetter CheckBoss2Collector = CheckBossCollector;
    static constexpr GoalSetter CheckBoss3Collector = CheckBossCollector;
    static constexpr GoalSetter CheckBoss5Collector = CheckBossCollector;
    // Boss 4: its hit points and the star layout whose birds hurt it.
    static bool CheckBoss4Collector(BubbleManager* manager, int hp, int starLevel);
    static LevelResult UpdateBubbleCollector(BubbleManager* manager, float dt);
    static LevelResult UpdateStarCollector(BubbleManager* manager, float dt);
    static LevelResult UpdateTimeBubbleCollector(BubbleManager* manager, float dt);
    static LevelResult UpdateTimeStarCollector(BubbleManager* manager, float dt);
    // Every boss is won when its hit points are gone.
    static LevelResult UpdateBossCollector(BubbleManager* manager, float dt);
    static constexpr CheckFunc UpdateBoss1Collector = UpdateBossCollector;
    static constexpr CheckFunc UpdateBoss2Collector = UpdateBossCollector;
    static constexpr CheckFunc UpdateBoss3Collector = UpdateBossCollector;
    static constexpr CheckFunc UpdateBoss4Collector = UpdateBossCollector;
    static constexpr CheckFunc UpdateBoss5Collector = UpdateBossCollector;
    void UpdateBase(float dt);
    void CreateStarLevel(int id);

    // --- the boss ---
    void UpdateBoss(float dt);
    // Points in pixels. Mode 0 hurts (goal types other than 8) and shows a beam unless one is shown already;
    // mode 1 re-aims an existing beam.
    void FlashBeam(const eng::Vec2& from, const eng::Vec2& to, int tag, int mode);
    static void callbackRemoveFlashBeam(eng::Node* node);
    static void onBossHurt(eng::Node* node);
    // Hit points a beam takes for a burst chain of n birds (goal types 5, 6, 7 and 9).
    static int BeamDamage(int n);
    // The board a node of the game layer belongs to, or null.
    static BubbleManager* FromLayer(eng::Node* layer);

    // The board's two random sources, both seeded when the board is made from eng::randomSeed() (--seed, else
    // the clock), each with its own stream.
    // m_random: every draw that shapes the game (the birds' colours, the star birds of boss 4, the drops, the
    // spawn counts, the boss's walk), so that one seed replays the same game.
    eng::RandomSource m_random;
    // m_cosmetic: draws that change only what is seen or heard (the bird call of a burst, the bird that blinks).
    // They never move m_random, so a seeded game, its replay and the bots' results stay the same however many
    // cosmetic numbers are drawn. A screen that wants randomness for show (a hint, a particle) draws from here.
    eng::RandomSource m_cosmetic;

    // The board's objects; the scalars are in the two bases.
    std::list<Bubble*> m_bubbles;                         // owning, in creation order
    Border* m_border = nullptr;                           // owning
    PhysicWorld* m_world = nullptr;                       // owning
    std::vector<Bubble*> m_arounds;                       // birds around the chain's tail
    std::list<Bubble*> m_linkList;                        // the chain, first touched bird first
    Bubble* m_lastLinked = nullptr;                       // the chain's tail
    std::list<Bubble*> m_starBubbles;                     // star birds still on the board (also in m_bubbles)
    std::set<GameObj*, GameObj::CreationOrder> m_objects; // debris waiting to expire, oldest first; owning

private:
    // A level's absurd counts are cut and said so in the debug log, once per board.
    void TellCut(const char* what, long long asked, long long given);

    eng::Layer* Layer() const;
    // The bird under `point`, with its body woken; `body` gets the picked body (null when nothing is there).
    Bubble* Pick(const b2Vec2& point, b2Body** body);
    void Tint(Bubble* bird, bool chained);
    void Burst();
    eng::Node* Boss() const;
    void AimBoss(eng::Node* boss);
    // The goal of a level row, by the goal table: its setter's parameters, its goal function and type.
    void SetGoal(GoalType goal, const Level_Data& data);
    static LevelResult CheckCommon(BubbleManager* manager, float dt, bool won, bool timed);
};
