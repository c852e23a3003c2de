#include "bot/Bot.h"

#include "engine/Director.h"
#include "engine/Touch.h"

#include <algorithm>

namespace bot {

namespace {

// A window's mouse is finger 0; the bot's finger is another one.
constexpr int kFingerId = 1;
// The game bursts chains of this many birds or more.
constexpr int kShortestChain = 3;
// The HUD covers this much of the top of the screen (design points); birds up there are not touched.
constexpr float kHudBand = 150;
// Four quick swings past the game's shake threshold and back (x in g, one reading per frame).
const double kShake[] = {-0.9, -0.9, -0.9, 0, 0, 0, -0.9, -0.9, -0.9, 0, 0, 0};
constexpr double kTiltX = 0.6;
constexpr double kTiltTime = 1.0;
// Once three rounds of shakes and tilts have brought no chain, the player tilts harder and longer, and looks
// for chains as far apart as it would ever try.
constexpr int kFruitlessRound = 12;
constexpr double kHardTiltX = 1.0;
constexpr double kHardTiltTime = 2.5;
// After a shake or a tilt the pile needs a moment before it is worth looking at again.
constexpr double kSettleTime = 1.0;
// Frames the finger may spend on its way to one bird before the player gives up on the chain.
constexpr int kPatienceJumping = 3;
constexpr int kPatienceSliding = 40;
// Frames the finger rests on the next bird without the line reaching it before the player sees it will not.
constexpr int kNoticeFrames = 8;
// Times the line may step back in one chain (the finger on its way crossed a bird already in the line) before
// the player sees it only goes back and forth and lets go: about ten seconds of it. A back and forth often ends
// by itself when the pile moves; a player caught in one that does not lets go.
constexpr int kStepsBackAtMost = 300;
// Chains in a row that the game would not take before the player stops trusting the reach it has learnt.
constexpr int kRefusedInRow = 40;
constexpr double kLookAgain = 0.1;
constexpr double kRefusedTime = 3.0;
// A pile is at rest with this many birds still moving, and a board without a chain for this long (beyond the
// player's own wait) is shaken whatever moves on it.
constexpr int kStillMoving = 2;
constexpr double kStuckPatience = 4.0;

float Speed(const BirdSeen& b) { return b.velocity.length(); }

bool OnScreen(const BirdSeen& b, const eng::Size& win) {
    return !b.waiting && b.position.x > 0 && b.position.x < win.width && b.position.y > 0 &&
        b.position.y < win.height - kHudBand;
}

// Where a finger lands on a bird and nowhere else: its centre, or, when another bird lies over that (birds
// pushed into a pinned star overlap it), a point of the bird away from the other. False when no such point is
// found.
bool TouchPoint(const BoardSeen& board, const BirdSeen& bird, eng::Vec2& at) {
    const float r = board.birdRadius;
    auto clear = [&](const eng::Vec2& p) {
        for (const BirdSeen& other : board.birds)
            if (other.id != bird.id && !other.waiting && (other.position - p).length() < r) return false;
        return true;
    };
    if (clear(bird.position)) {
        at = bird.position;
        return true;
    }
    eng::Vec2 away;
    for (const BirdSeen& other : board.birds)
        if (other.id != bird.id && !other.waiting && (other.position - bird.position).length() < r)
            away = away + (bird.position - other.position);
    const float length = away.length();
    if (length <= 0) return false;
    at = bird.position + away * (0.7f * r / length);
    return clear(at);
}

bool IsPrefix(const std::vector<int>& part, const std::vector<int>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

std::unique_ptr<Bot> Bot::Create(const std::string& name, uint64_t seed) {
    std::unique_ptr<Policy> policy = MakePolicy(name);
    if (!policy) return nullptr;
    return std::unique_ptr<Bot>(new Bot(std::move(policy), seed));
}

Bot::Bot(std::unique_ptr<Policy> policy, uint64_t seed) : m_policy(std::move(policy)), m_random(seed) {
    m_style = m_policy->Draw(m_random);
    m_reach = m_style.reach;
}

Bot::~Bot() = default;

void Bot::BeforeFrame() {
    eng::Director* director = eng::Director::getInstance();
    m_time += director->getAnimationInterval();

    // A device reports its tilt all the time: level unless the player tilts or shakes it.
    eng::Acceleration tilt;
    if (!m_tilt.empty()) {
        tilt.x = m_tilt.front();
        m_tilt.pop_front();
    }
    tilt.z = -1;
    tilt.timestamp = m_time;
    director->getAccelerometer()->dispatch(tilt);

    if (m_tapping) {
        m_tapping = false;
        Up();
        return;
    }

    // A glance tells the card, its buttons and the board's state; the birds are looked at when the player acts.
    const ScreenSeen screen = SeeScreen(false);
    if (screen.card != m_card) {
        m_card = screen.card;
        m_readyAt = -1;
        if (m_card == ScreenSeen::Card::Result && ++m_results == m_rounds) {
            if (m_finger) Up();
            director->end();
            return;
        }
    }
    switch (screen.card) {
    case ScreenSeen::Card::Rules: Press(screen.play); break;
    case ScreenSeen::Card::Playing: Play(screen); break;
    case ScreenSeen::Card::Result:
        if (screen.board.result == LevelResult::Won && screen.next.enabled) Press(screen.next);
        else Press(screen.replay);
        break;
    default:
        // Nothing to do while the countdown runs or the game is paused.
        if (m_finger) Release(screen.board.chain, true);
        break;
    }
}

void Bot::Press(const ButtonSeen& button) {
    if (!button.shown || !button.enabled) return;
    if (m_readyAt < 0) m_readyAt = m_time + m_random.Uniform(m_style.cardDelayMin, m_style.cardDelayMax);
    if (m_time < m_readyAt) return;
    Down(button.at);
    m_tapping = true;
    m_readyAt = -1;
}

void Bot::Play(const ScreenSeen& glance) {
    if (glance.board.result != LevelResult::Playing) {
        if (m_finger) Release(glance.board.chain, true);
        return;
    }
    if (m_finger) {
        FollowChain(SeeScreen());
        return;
    }
    // Hands busy tilting the device.
    if (!m_tilt.empty()) return;
    if (m_readyAt < 0) m_readyAt = m_time + m_random.Uniform(m_style.reactionMin, m_style.reactionMax);
    if (m_time < m_readyAt) return;
    const ScreenSeen screen = SeeScreen();
    // Stars against the clock do not wait for the pile to settle.
    const double settle = screen.board.IsTimed() && screen.board.HasStarGoal() ? 0 : m_style.settleWait;
    if (m_time < m_readyAt + settle && !Settled(screen)) return;
    StartChain(screen);
}

bool Bot::Settled(const ScreenSeen& screen) const {
    for (const BirdSeen& b : screen.board.birds)
        if (b.waiting || (!b.star && Speed(b) >= m_style.calmSpeed)) return false;
    return true;
}

std::vector<int> Bot::Usable(const ScreenSeen& screen) const {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    std::vector<int> usable;
    eng::Vec2 at;
    for (size_t i = 0; i < screen.board.birds.size(); ++i) {
        const BirdSeen& b = screen.board.birds[i];
        if (!OnScreen(b, win) || (!b.star && Speed(b) >= m_style.calmSpeed)) continue;
        if (!TouchPoint(screen.board, b, at)) continue;
        // A bird that just would not join a chain is left alone for a while.
        auto refused = m_refused.find(b.id);
        if (refused != m_refused.end() && refused->second > m_time) continue;
        usable.push_back(int(i));
    }
    return usable;
}

void Bot::StartChain(const ScreenSeen& screen) {
    const std::vector<int> usable = Usable(screen);
    ChainGraph graph(screen.board, usable, m_reach);
    std::vector<int> path = m_policy->Choose(graph, screen.board, m_random);
    // No chain within the reach it trusts: a learning player tries birds a little farther apart, and the line
    // shows whether the game takes them.
    if (path.size() < 3 && m_reach.learning()) {
        graph = ChainGraph(screen.board, usable, m_reach.Bolder());
        path = m_policy->Choose(graph, screen.board, m_random);
    }
    if (path.size() < 3 && m_reach.learning() && m_fruitless >= kFruitlessRound) {
        graph = ChainGraph(screen.board, usable, m_reach.Farthest());
        path = m_policy->Choose(graph, screen.board, m_random);
    }
    if (path.size() < 3) {
        Unstick(screen);
        // Look again a little later; a board does not change much in one frame.
        m_readyAt = std::max(m_readyAt, m_time + kLookAgain);
        return;
    }
    m_calmSince = m_stuckSince = -1;
    m_fruitless = 0;
    m_plan = graph.ids(path);
    m_next = 1;
    m_misses = 0;
    m_onTarget = 0;
    m_stepsBack = 0;
    m_liftAt = m_plan.size();
    if (m_style.slipChance > 0 && m_random.Chance(m_style.slipChance)) m_liftAt = m_plan.size() - 1;
    eng::Vec2 at;
    TouchPoint(screen.board, graph.bird(path[0]), at);
    Down(at);
}

void Bot::FollowChain(const ScreenSeen& screen) {
    const std::vector<int>& drawn = screen.board.chain;
    // The board shows what it took; anything but the plan so far ends the attempt.
    if (drawn.empty() || !IsPrefix(drawn, m_plan)) {
        Release(drawn);
        return;
    }
    if (drawn.size() < m_next && ++m_stepsBack > kStepsBackAtMost) {
        Release(drawn);
        return;
    }
    if (drawn.size() != m_next) {
        // The line reached the bird: a step this long links.
        if (drawn.size() == m_next + 1 && drawn.size() >= 2) {
            const BirdSeen* from = screen.board.Find(drawn[drawn.size() - 2]);
            const BirdSeen* to = screen.board.Find(drawn.back());
            if (from && to) m_reach.Saw(to->position - from->position, screen.board.birdRadius, true);
        }
        m_next = drawn.size();
        m_misses = 0;
        m_onTarget = 0;
    }
    if (m_next >= m_liftAt) {
        Release(drawn);
        return;
    }
    // The next bird may have gone under another since the chain was planned: the finger cannot get it.
    const BirdSeen* target = screen.board.Find(m_plan[m_next]);
    eng::Vec2 to;
    if (!target || !TouchPoint(screen.board, *target, to)) {
        Release(drawn, true);
        return;
    }
    const int patience = m_style.fingerSpeed > 0 ? kPatienceSliding : kPatienceJumping;
    if (++m_misses > patience) {
        Release(drawn);
        return;
    }
    // The finger lies on the bird and the line does not reach it: too far from the chain's end.
    if ((to - m_at).length() < 1.0f && ++m_onTarget > kNoticeFrames) {
        const BirdSeen* tail = screen.board.Find(drawn.back());
        if (tail) m_reach.Saw(target->position - tail->position, screen.board.birdRadius, false);
        Release(drawn);
        return;
    }
    if (m_style.fingerSpeed > 0) {
        const eng::Vec2 way = to - m_at;
        const float step = float(m_style.fingerSpeed * eng::Director::getInstance()->getAnimationInterval());
        const float length = way.length();
        if (length > step) to = m_at + way * (step / length);
    }
    Move(to);
}

void Bot::Release(const std::vector<int>& drawn, bool interrupted) {
    // The bird the finger could not get (or, when the chain never started, the first one) is left alone for a
    // while, so that a stuck bird does not take every attempt.
    const bool lifted = m_liftAt < m_plan.size() && drawn.size() == m_liftAt;
    if (!m_plan.empty() && drawn.size() < m_plan.size() && !lifted) {
        const int stuck = IsPrefix(drawn, m_plan) && !drawn.empty() ? m_plan[drawn.size()] : m_plan[0];
        m_refused[stuck] = m_time + kRefusedTime;
    }
    // A player whose chains the game keeps refusing starts again from birds that touch and learns anew.
    if (!interrupted && !lifted && drawn.size() < size_t(kShortestChain)) {
        if (++m_refusedChains >= kRefusedInRow) {
            m_reach.Forget();
            m_refusedChains = 0;
        }
    } else if (drawn.size() >= size_t(kShortestChain)) {
        m_refusedChains = 0;
    }
    Chain chain;
    chain.planned = m_plan;
    chain.drawn = drawn;
    chain.slip = m_liftAt < m_plan.size();
    chain.interrupted = interrupted;
    m_chains.push_back(std::move(chain));
    Up();
    m_plan.clear();
    m_readyAt = m_time + m_random.Uniform(m_style.reactionMin, m_style.reactionMax);
}

// No chain to draw: once the pile has come to rest, shake it; if that does not help, tilt it one way, shake
// again, tilt it the other way. A pile is at rest when at most a couple of birds still move (birds wedged
// against a pinned star may never stop); and after a long while without a chain the player acts anyway.
void Bot::Unstick(const ScreenSeen& screen) {
    if (m_stuckSince < 0) m_stuckSince = m_time;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    int moving = 0;
    for (const BirdSeen& b : screen.board.birds)
        moving += !b.waiting && (!OnScreen(b, win) || (!b.star && Speed(b) >= m_style.calmSpeed));
    if (moving > kStillMoving) {
        m_calmSince = -1;
        if (m_time - m_stuckSince < kStuckPatience + m_style.stuckWait) return;
    } else {
        if (m_calmSince < 0) m_calmSince = m_time;
        if (m_time - m_calmSince < m_style.stuckWait) return;
    }
    m_calmSince = m_stuckSince = -1;
    const double frame = eng::Director::getInstance()->getAnimationInterval();
    const int turn = m_unstickTurn++ % 4;
    const bool hard = m_fruitless++ >= kFruitlessRound;
    if (turn % 2 == 0) {
        m_tilt.insert(m_tilt.end(), std::begin(kShake), std::end(kShake));
        ++m_shakes;
    } else {
        const double x = hard ? kHardTiltX : kTiltX;
        m_tilt.insert(m_tilt.end(), size_t((hard ? kHardTiltTime : kTiltTime) / frame), turn == 1 ? -x : x);
        ++m_tilts;
    }
    m_readyAt = m_time + double(m_tilt.size()) * frame + kSettleTime;
}

void Bot::Down(const eng::Vec2& at) {
    m_finger.reset(new eng::Touch(kFingerId, at));
    m_at = at;
    eng::Director::getInstance()->getTouchDispatcher()->touchBegan(m_finger.get());
}

void Bot::Move(const eng::Vec2& at) {
    if (!m_finger) return;
    m_finger->moveTo(at);
    m_at = at;
    eng::Director::getInstance()->getTouchDispatcher()->touchMoved(m_finger.get());
}

void Bot::Up() {
    if (!m_finger) return;
    eng::Director::getInstance()->getTouchDispatcher()->touchEnded(m_finger.get());
    m_finger.reset();
}

} // namespace bot
