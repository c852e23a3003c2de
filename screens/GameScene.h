#pragma once
// The gameplay layer (tag 888): it owns the board of the level being played, feeds it touches (in metres) and
// the per-frame tick, draws the electric line along the chain, makes a random bird blink, turns tilt and a
// sideways shake into gravity, and ends the level: sound, saving a win, and the HUD's result a second later.
#include "board/BoardHost.h"
#include "board/BubbleManager.h"
#include "engine/Layer.h"
#include "screens/PlayHelp.h"

#include <cstdint>
#include <memory>

class GameHud;
namespace eng {
class Sprite;
}

// The board's published counters as the last frame of the game layer left them; a headless run reports them.
struct LevelReport {
    int level = 0; // 1-based
    BoardCounters board;
    int birds = 0;
    int starsLeft = 0;
    float timePlayed = 0; // seconds the board ran until the level was decided
    int chains = 0;       // chains burst
    int longestChain = 0; // birds in the longest of them
    long frames = 0;      // frames the game layer ran
    bool valid = false;   // false until a game layer has run
};

class GameScene : public eng::Layer, public BoardHost, public BoardOwner {
public:
    static constexpr int kTag = 888;
    static constexpr int kHudTag = 889;
    static constexpr int kFirstLineTag = 100;

    static GameScene* create();
    GameScene();
    ~GameScene() override;
    bool init() override;

    void setEnable();
    void setDisableEnable();
    // Holds this layer's scheduler and actions and those of everything on it: birds waiting at the spawn point
    // keep their place in the drop queue (their timers are actions of their sprites) instead of all leaving
    // while the game stands still. Hold(false) lets go again.
    void Hold(bool hold);

    bool ccTouchBegan(eng::Touch* touch) override;
    void ccTouchMoved(eng::Touch* touch) override;
    void ccTouchEnded(eng::Touch* touch) override;
    void ccTouchCancelled(eng::Touch* touch) override;
    void didAccelerate(const eng::Acceleration& a) override;

    void update(float dt) override;
    void cleanup() override;

    bool UpdateShake(float dt);
    void UpdateShakeResult(float dt);
    void UpdateLine();
    void CreateLine(const eng::Vec2& from, const eng::Vec2& to, int tag);
    // One segment of the chain's electric line from one bird's centre to the next (pixels of this layer), not
    // yet added to anything; the help's hand draws with the same line.
    static eng::Sprite* CreateLineSegment(const eng::Vec2& from, const eng::Vec2& to);
    void RandomBallFlash();
    static void ActionCallbackFlash(eng::Node* sender);

    // BoardHost and BoardOwner: birds and the boss reach the board through the layer.
    void GenParts(float x, float y, const char* frame, int kind) override;
    eng::RandomSource* GameRandom() override { return m_manager ? &m_manager->m_random : nullptr; }
    BubbleManager* GetManager() const override { return m_manager; }

    static const LevelReport& LastReport();
    // Back to "no level has run", as in a new process.
    static void ForgetLastReport();
    // The help and hints over this level; null before set-up and after clean-up.
    PlayHelp* Help() const { return m_help.get(); }

    BubbleManager* m_manager = nullptr; // owned
    float m_endTimer = 0;
    int m_nextLineTag = kFirstLineTag;
    eng::Vec2 m_accel;
    float m_shakeTimer = 0;
    int m_shakeCount = 0;
    int m_shakeDown = 0;
    float m_shakeEffect = -1;

    // Frames until the next blink, drawn from the board's cosmetic source; shared by every game layer of the
    // process.
    static int64_t s_flashCountdown;

private:
    eng::Vec2 ToMetres(eng::Touch* touch) const;
    GameHud* Hud() const;
    b2World* World() const;
    void SetGravity(float x, float y);
    void SaveWin();
    void Report();

    std::unique_ptr<PlayHelp> m_help;
    int m_level = 0;
    long m_framesRun = 0;
    float m_timePlayed = 0;
    int m_chains = 0;
    int m_longestChain = 0;
};
