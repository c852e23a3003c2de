#pragma once
// A program that plays the game the way a player does: each frame it looks at the screen (the read-only view
// of screens/ScreenView.h), presses the rules card's and the result screen's buttons where they are, draws
// chains with one finger through the engine's touch dispatcher, moving from bird to touching bird, and tilts or
// shakes the device through the accelerometer when the board is stuck. It never calls into the game itself.
#include "bot/Policy.h"
#include "bot/Random.h"
#include "screens/ScreenView.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Touch;
}

namespace bot {

class Bot {
public:
    // Null for a name that is not one of PolicyNames().
    static std::unique_ptr<Bot> Create(const std::string& name, uint64_t seed);
    ~Bot();

    // Ends the run (the director ends) once this many levels have reached their result screen; 0 plays on,
    // going to the next level after a win and replaying after a loss.
    void SetRounds(int rounds) { m_rounds = rounds; }
    // One look and one move; the host calls it before every frame.
    void BeforeFrame();

    // What the bot drew, for those who check it: each chain as planned and as the board showed it when the
    // finger lifted. `slip`: the bot let go one bird early on purpose; `interrupted`: the game or the pile
    // changed under the finger (the level ended, a pause, the next bird went under another). Any other chain
    // whose drawing differs from its plan is a step the board refused.
    struct Chain {
        std::vector<int> planned, drawn;
        bool slip = false;
        bool interrupted = false;
    };
    const std::vector<Chain>& Chains() const { return m_chains; }
    int ResultsSeen() const { return m_results; }
    int Shakes() const { return m_shakes; }
    int Tilts() const { return m_tilts; }
    // The player's style for this run, and its sense of reach as it stands now.
    const Style& GetStyle() const { return m_style; }
    const ReachSense& Reach() const { return m_reach; }

private:
    Bot(std::unique_ptr<Policy> policy, uint64_t seed);

    // Plays on what a glance at the screen shows (no birds); it looks again, birds and all, to act.
    void Play(const ScreenSeen& glance);
    void Press(const ButtonSeen& button);
    void StartChain(const ScreenSeen& screen);
    void FollowChain(const ScreenSeen& screen);
    void Release(const std::vector<int>& drawn, bool interrupted = false);
    void Unstick(const ScreenSeen& screen);
    std::vector<int> Usable(const ScreenSeen& screen) const;
    // No bird waits to drop or is still falling.
    bool Settled(const ScreenSeen& screen) const;

    void Down(const eng::Vec2& at);
    void Move(const eng::Vec2& at);
    void Up();

    std::unique_ptr<Policy> m_policy;
    Style m_style;
    ReachSense m_reach; // learns while the player plays
    Random m_random;
    int m_rounds = 0;

    double m_time = 0;     // seconds of frames seen
    double m_readyAt = -1; // the next touch waits until then; < 0: not yet chosen
    ScreenSeen::Card m_card = ScreenSeen::Card::None;
    int m_results = 0;

    std::unique_ptr<eng::Touch> m_finger;
    bool m_tapping = false; // the finger presses a button and lifts on the next frame
    eng::Vec2 m_at;         // where the finger is
    std::vector<int> m_plan;
    size_t m_next = 0;       // the planned bird the finger heads for
    size_t m_liftAt = 0;     // the finger lifts after this many birds
    int m_misses = 0;        // frames spent on the way to the bird the finger heads for
    int m_onTarget = 0;      // frames the finger has rested on that bird
    int m_stepsBack = 0;     // times the line has stepped back in this chain
    int m_refusedChains = 0; // chains in a row that the game did not take

    std::map<int, double> m_refused; // birds that would not join a chain, and until when they are left alone
    std::deque<double> m_tilt;       // accelerometer x readings of the next frames
    double m_calmSince = -1;         // the board has been calm and without chains since then
    double m_stuckSince = -1;        // no chain has been found since then
    int m_unstickTurn = 0;
    int m_fruitless = 0; // shakes and tilts since the last chain began
    int m_shakes = 0, m_tilts = 0;

    std::vector<Chain> m_chains;
};

} // namespace bot
