#pragma once
// The help a player gets while a level is played, drawn on the game layer over its birds: first-time help (a
// hand that draws a chain on the real board until the player's first burst; one short caption the first time a
// level of stars, against the clock or with a boss comes up, the first time the gauge nears its limit and the
// first time the pile is stuck) and hints (after a few seconds without a touch one chain that can be drawn
// pulses, or, when there is none, a caption says to shake). What has been shown is kept in the store
// (HelpRecord). It only looks at the board: it draws no number, wakes no body and takes no touch, so a game
// goes exactly as it would without it.
#include "data/GoalType.h"
#include "data/HelpRecord.h"
#include "engine/Types.h"

#include <cstdint>
#include <vector>

class BubbleManager;
namespace eng {
class LabelBMFont;
class Layer;
class Node;
} // namespace eng

class PlayHelp {
public:
    // Its nodes on the game layer (the board's own tags start at 100), over the birds.
    static constexpr int kHandTag = 60;
    static constexpr int kCaptionTag = 61;
    static constexpr int kZOrder = 20;
    // The action tag of a hint's pulse on a bird's sprite.
    static constexpr int kPulseTag = 0x48696e74;
    // Seconds without a touch before a hint; how often the board is looked at; how long a calm pile must
    // offer no chain before it counts as stuck.
    static constexpr float kHintIdle = 5.0f;
    static constexpr float kLookEvery = 0.25f;
    static constexpr float kStuckTime = 1.5f;
    // How long a first-time caption and a hint's caption stay up.
    static constexpr float kCaptionTime = 5.0f;
    static constexpr float kHintCaptionTime = 3.0f;
    // Birds a hint shows at most, and the hand draws.
    static constexpr int kHintMost = 8;
    static constexpr int kHandMost = 4;

    // `level` is 1-based; the topics already shown are read from the store.
    PlayHelp(eng::Layer* layer, BubbleManager* board, int level);
    ~PlayHelp();
    PlayHelp(const PlayHelp&) = delete;
    PlayHelp& operator=(const PlayHelp&) = delete;

    // Each step the game layer runs.
    void Update(float dt);
    // The player's doings, as the game layer sees them.
    void TouchDown();
    void TouchUp();
    void Burst();
    void Moved(); // tilted or shaken
    // The player asked for the help again (the store has forgotten every topic): this level shows its help
    // once more, the hand included.
    void ShowAgain();

    // What is up now.
    bool HandShown() const;
    // The string-table key of the caption that is up, or null.
    const char* Caption() const { return m_caption; }
    // The node tags of the birds a hint pulses.
    const std::vector<int>& Pulsing() const { return m_pulsing; }

    // The topics a level of this goal explains the first time.
    static std::vector<HelpTopic> LevelTopics(GoalType goal);
    // The caption of a topic; the stuck pile's (and the shake hint's) names the keys on the desktop and the
    // device elsewhere, as the host's motion control says.
    static const char* TopicKey(HelpTopic topic);
    static const char* ShakeHintKey();
    // A caption's text as it shows, in the language's plain font, its lines made even within the screen's width.
    static eng::LabelBMFont* CaptionLabel(const char* key);

private:
    bool HandWanted() const;
    void Look();
    void UpdateHand(float dt);
    void StartHandStroke();
    void HideHand();
    void DrawAsChained(int tag, bool chained);
    void UpdateCaption();
    void ShowCaption(const char* key, float seconds);
    void HideCaption();
    void Pulse(const std::vector<int>& tags);
    void StopPulse();

    eng::Layer* m_layer;
    BubbleManager* m_board;
    int m_level;
    uint32_t m_seen;
    bool m_asked = false;

    bool m_fingerDown = false;
    float m_played = 0; // seconds of play
    float m_idle = 0;   // seconds without a touch, a tilt or a shake
    float m_sinceLook = kLookEvery;
    std::vector<int> m_chain; // tags of the chain the last look found
    float m_stuckFor = 0;     // calm looks without a chain since the last chain was seen
    bool m_anyThree = false;  // some colour has three birds on the board
    bool m_calm = false;      // hardly a bird moves

    float m_handWait = 0; // until the hand's next stroke
    bool m_dragCaptionShown = false;
    const char* m_caption = nullptr;
    float m_captionLeft = 0;

    std::vector<int> m_drawn; // birds the hand's stroke has drawn darker, as a chain's birds are
    std::vector<int> m_pulsing;
    std::vector<float> m_pulseScale; // each pulsing bird's own scale
    float m_pulseAge = 0;
};
