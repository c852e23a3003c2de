#include "screens/PlayHelp.h"

#include "app/UIHelpers.h"
#include "board/BubbleManager.h"
#include "data/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/System.h"
#include "physics/PhysicWorld.h"
#include "screens/GameScene.h"
#include "screens/UILayer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

// The HUD covers the top of the screen this far: birds up there are not shown as hints.
const float kHudBand = 150;
// A caption's centre, below the HUD's top; its text's scale and the room it leaves at the screen's sides.
const float kCaptionBelowTop = 250;
const float kCaptionScale = 0.75f;
const float kCaptionMargin = 60;
const eng::Size kCaptionPadding(36, 26);
// The steps in which a caption's width is narrowed to even its lines (the font's points).
const float kEvenStep = 6;
const float kFadeIn = 0.25f, kFadeOut = 0.4f;
// Captions wait this long after play begins, so the board is seen first.
const float kCaptionDelay = 0.6f;
// A pile is calm when at most this many of its birds move faster than this (metres per second).
const int kStillMoving = 2;
const float kCalmSpeed = 1.0f;
// The hand: where its fingertip is in its picture (anchor), the time of each step from bird to bird, its rest
// between two strokes and after the player's own touch.
const eng::Vec2 kFingertip(24.0f / 80, 1 - 4.0f / 96);
const float kHandScale = 1.2f, kHandPressed = 0.88f;
const float kHandStep = 0.35f, kHandPress = 0.12f, kHandHold = 0.35f;
const float kHandPause = 0.7f, kHandAfterTouch = 1.5f;
// A hint's pulse: how much larger a bird grows and how long each half takes; a new chain is looked for this
// often while the hint lasts.
const float kPulseGrow = 1.15f, kPulseHalf = 0.45f;
const float kPulseRepick = 2.0f;

const char* Text(const char* key) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetString(key) : key;
}

const char* PlainFont() {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetFont(true) : "";
}

float HudTop() {
    const float h = eng::Director::getInstance()->getWinSize().height;
    return h - (h - 1136) * 0.25f;
}

// Whether every line of the label but the last ends a clause (a sentence's or a phrase's punctuation).
bool LinesEndClauses(const eng::LabelBMFont* label) {
    static const std::u32string kClauseEnds = U".,;:!?\u3002\uff0c\uff1b\uff1a\uff01\uff1f\u3001";
    const auto& quads = label->glyphQuads();
    for (size_t i = 0; i + 1 < quads.size(); ++i)
        if (quads[i].line != quads[i + 1].line && kClauseEnds.find(quads[i].codePoint) == std::u32string::npos)
            return false;
    return true;
}

// A caption's lines as even as they can be, without one more of them: the narrowest width that keeps the line
// count of the widest, one where the lines break where clauses end when there is such a width. No lone word on
// the last line, no Chinese word cut in two where a comma was near.
void EvenLines(eng::LabelBMFont* label) {
    const float widest = label->getWidth();
    const unsigned lines = label->getLineCount();
    if (lines < 2) return;
    float best = widest, bestAtClauses = 0;
    for (float w = widest; w > 0; w -= kEvenStep) {
        label->setWidth(w);
        if (label->getLineCount() != lines) break;
        best = w;
        if (LinesEndClauses(label)) bestAtClauses = w;
    }
    label->setWidth(bestAtClauses > 0 ? bestAtClauses : best);
}

void FadeAway(eng::Node* node, float seconds) {
    node->setTag(-1);
    node->stopAllActions();
    node->runAction(eng::Sequence::create(eng::FadeOut::create(seconds), eng::CallFuncN::create([](eng::Node* n) {
                                              n->removeFromParentAndCleanup(true);
                                          })));
}

} // namespace

PlayHelp::PlayHelp(eng::Layer* layer, BubbleManager* board, int level)
    : m_layer(layer), m_board(board), m_level(level), m_seen(HelpRecord::Load()) {}

// The board and the layer's children outlive the help: the birds get their own look back.
PlayHelp::~PlayHelp() {
    HideHand();
    StopPulse();
}

std::vector<HelpTopic> PlayHelp::LevelTopics(GoalType goal) {
    if (goal == GoalType::StarBoss) return {HelpTopic::StarBoss};
    if (IsBoss(goal)) return {HelpTopic::Boss};
    std::vector<HelpTopic> topics;
    if (HasStars(goal)) topics.push_back(HelpTopic::Stars);
    if (IsTimed(goal)) topics.push_back(HelpTopic::Timed);
    return topics;
}

const char* PlayHelp::TopicKey(HelpTopic topic) {
    const bool keys = eng::motionControl() == eng::MotionControl::Keys;
    switch (topic) {
    case HelpTopic::Drag: return "HelpDrag";
    case HelpTopic::Stars: return "HelpStars";
    case HelpTopic::Timed: return "HelpTimed";
    case HelpTopic::Boss: return "HelpBoss";
    case HelpTopic::StarBoss: return "HelpStarBoss";
    case HelpTopic::Stuck: return keys ? "HelpStuckKeys" : "HelpStuckDevice";
    case HelpTopic::Gauge: return "HelpGauge";
    }
    return "";
}

const char* PlayHelp::ShakeHintKey() {
    return eng::motionControl() == eng::MotionControl::Keys ? "HintShakeKeys" : "HintShakeDevice";
}

bool PlayHelp::HandWanted() const { return !HelpRecord::Seen(m_seen, HelpTopic::Drag) && (m_level == 1 || m_asked); }

bool PlayHelp::HandShown() const { return m_layer && m_layer->getChildByTag(kHandTag); }

// --- what the player does ----------------------------------------------------------------------------------------

void PlayHelp::TouchDown() {
    m_fingerDown = true;
    m_idle = 0;
    HideHand();
    StopPulse();
}

void PlayHelp::TouchUp() {
    m_fingerDown = false;
    m_idle = 0;
    m_handWait = kHandAfterTouch;
}

void PlayHelp::Burst() {
    // A chain drawn is the drag learnt, on whatever level.
    if (!HelpRecord::Seen(m_seen, HelpTopic::Drag)) {
        HelpRecord::MarkSeen(HelpTopic::Drag);
        m_seen |= HelpRecord::Bit(HelpTopic::Drag);
    }
    HideHand();
    if (m_caption && std::strcmp(m_caption, TopicKey(HelpTopic::Drag)) == 0) HideCaption();
}

void PlayHelp::Moved() { m_idle = 0; }

void PlayHelp::ShowAgain() {
    m_seen = 0;
    m_asked = true;
    m_dragCaptionShown = false;
}

// --- each step ------------------------------------------------------------------------------------------------------

void PlayHelp::Update(float dt) {
    if (!m_layer || !m_board) return;
    if (m_board->m_result != LevelResult::Playing) {
        HideHand();
        HideCaption();
        StopPulse();
        return;
    }
    m_played += dt;
    if (!m_fingerDown) m_idle += dt;
    m_sinceLook += dt;
    if (m_sinceLook >= kLookEvery) Look();
    UpdateHand(dt);
    if (m_caption && (m_captionLeft -= dt) <= 0) HideCaption();
    if (!m_caption && m_played >= kCaptionDelay) UpdateCaption();

    // The hint: after a while without a touch, a chain that can be drawn pulses until the next touch.
    m_pulseAge += dt;
    if (!m_fingerDown && !HandWanted() && m_idle >= kHintIdle && !m_chain.empty()) {
        bool gone = false;
        for (int tag : m_pulsing) gone = gone || !m_layer->getChildByTag(tag);
        if (m_pulsing.empty() || gone || (m_pulseAge >= kPulseRepick && m_pulsing != m_chain)) Pulse(m_chain);
    } else if (!m_pulsing.empty()) {
        StopPulse();
    }
}

void PlayHelp::Look() {
    m_sinceLook = 0;
    const float below = eng::Director::getInstance()->getWinSize().height - kHudBand;
    m_chain.clear();
    for (const Bubble* bird : m_board->FindChain(kHintMost, below)) m_chain.push_back(bird->m_tag);

    int moving = 0;
    std::map<int, int> colours;
    m_anyThree = false;
    for (const Bubble* bird : m_board->m_bubbles) {
        const b2Body* body = bird ? bird->getBody() : nullptr;
        if (!body || body->GetType() != b2_dynamicBody || bird->getPosition().y >= below) continue;
        if (body->GetLinearVelocity().Length() > kCalmSpeed) ++moving;
        m_anyThree = m_anyThree || ++colours[bird->getBubbleColor()] >= BubbleManager::kShortestBurst;
    }
    // Stuck: calm looks without a chain, while birds enough of one colour lie there to make one; a look that
    // finds a chain starts again. Looks at a moving pile (a drop, a shake) count neither way.
    m_calm = moving <= kStillMoving;
    if (!m_chain.empty()) m_stuckFor = 0;
    else if (m_calm && m_anyThree) m_stuckFor += kLookEvery;
}

// --- the hand -------------------------------------------------------------------------------------------------------

void PlayHelp::UpdateHand(float dt) {
    if (!HandWanted() || m_fingerDown) {
        HideHand();
        return;
    }
    if (HandShown()) return;
    m_handWait -= dt;
    // The hand draws on a pile at rest, where the chain stays where it is drawn.
    if (m_handWait <= 0 && m_calm) StartHandStroke();
}

// One stroke: the hand comes down on the chain's first bird and draws the chain's line from bird to bird, as a
// finger would, then lifts and goes.
void PlayHelp::StartHandStroke() {
    std::vector<eng::Vec2> points;
    std::vector<int> tags;
    for (int tag : m_chain) {
        if (points.size() >= static_cast<size_t>(kHandMost)) break;
        for (const Bubble* bird : m_board->m_bubbles)
            if (bird->m_tag == tag) {
                points.push_back(bird->getPosition());
                tags.push_back(tag);
            }
    }
    if (points.size() < static_cast<size_t>(BubbleManager::kShortestBurst)) return;

    eng::Node* holder = eng::Node::create();
    holder->setCascadeOpacityEnabled(true);
    m_layer->addChild(holder, kZOrder + 1, kHandTag);
    eng::Sprite* hand = CreateSpriteA("Help_Hand.png", true);
    if (!hand) hand = eng::Sprite::create();
    hand->setAnchorPoint(kFingertip);
    hand->setPosition(points[0]);
    hand->setScale(kHandScale);
    holder->addChild(hand, 1);

    // The birds the hand reaches look chained, and the line follows it from bird to bird.
    std::vector<eng::FiniteTimeAction*> stroke{
        eng::DelayTime::create(kFadeIn), eng::ScaleTo::create(kHandPress, kHandScale * kHandPressed),
        eng::CallFunc::create([this, tag = tags[0]] { DrawAsChained(tag, true); })};
    for (size_t i = 1; i < points.size(); ++i) {
        stroke.push_back(eng::MoveTo::create(kHandStep, points[i]));
        const eng::Vec2 from = points[i - 1], to = points[i];
        stroke.push_back(eng::CallFunc::create([this, holder, from, to, tag = tags[i]] {
            if (eng::Sprite* segment = GameScene::CreateLineSegment(from, to)) holder->addChild(segment, 0);
            DrawAsChained(tag, true);
        }));
    }
    stroke.push_back(eng::DelayTime::create(kHandHold));
    stroke.push_back(eng::ScaleTo::create(kHandPress, kHandScale));
    hand->runAction(eng::Sequence::create(stroke));

    const float drawing = kHandPress * 2 + kHandStep * static_cast<float>(points.size() - 1) + kHandHold;
    holder->setOpacity(0);
    holder->runAction(eng::Sequence::create(eng::FadeIn::create(kFadeIn), eng::DelayTime::create(drawing),
                                            eng::FadeOut::create(kFadeOut),
                                            eng::CallFunc::create([this] { HideHand(); })));
    m_handWait = kHandPause;
}

void PlayHelp::HideHand() {
    for (int tag : m_drawn) DrawAsChained(tag, false);
    m_drawn.clear();
    if (eng::Node* hand = m_layer ? m_layer->getChildByTag(kHandTag) : nullptr) {
        // Still held by its own last action when that is what hides it.
        hand->retain();
        hand->autorelease();
        hand->removeFromParentAndCleanup(true);
    }
}

// As the board draws a chained bird, and back; a bird the player has taken into a chain of their own keeps the
// board's look.
void PlayHelp::DrawAsChained(int tag, bool chained) {
    eng::Node* sprite = m_layer ? m_layer->getChildByTag(tag) : nullptr;
    if (!sprite) return;
    if (chained) {
        const uint8_t shade = BubbleManager::kChainedShade;
        sprite->setColor(eng::Color3B(shade, shade, shade));
        m_drawn.push_back(tag);
        return;
    }
    for (const Bubble* bird : m_board->m_linkList)
        if (bird && bird->m_tag == tag) return;
    sprite->setColor(eng::Color3B(255, 255, 255));
}

// --- captions -------------------------------------------------------------------------------------------------------

// The first of: the drag (with the hand), what this kind of level asks, the gauge near its limit, the stuck
// pile; each once. Else, on a stuck pile left alone for a while, the hint to shake it.
void PlayHelp::UpdateCaption() {
    auto once = [this](HelpTopic topic) {
        HelpRecord::MarkSeen(topic);
        m_seen |= HelpRecord::Bit(topic);
        ShowCaption(TopicKey(topic), kCaptionTime);
    };
    if (HandWanted() && !m_dragCaptionShown) {
        m_dragCaptionShown = true;
        ShowCaption(TopicKey(HelpTopic::Drag), kCaptionTime);
        return;
    }
    for (HelpTopic topic : LevelTopics(m_board->m_checkType)) {
        if (!HelpRecord::Seen(m_seen, topic)) {
            once(topic);
            return;
        }
    }
    const int birds = static_cast<int>(m_board->m_bubbles.size());
    if (!HelpRecord::Seen(m_seen, HelpTopic::Gauge) &&
        UILayer::GaugeFill(birds, m_board->m_overflow) >= UILayer::kGaugeWarning) {
        once(HelpTopic::Gauge);
        return;
    }
    const bool stuck = m_stuckFor >= kStuckTime;
    if (stuck && !HelpRecord::Seen(m_seen, HelpTopic::Stuck)) {
        once(HelpTopic::Stuck);
        return;
    }
    if (stuck && m_idle >= kHintIdle) {
        ShowCaption(ShakeHintKey(), kHintCaptionTime);
        m_idle = 0;
    }
}

eng::LabelBMFont* PlayHelp::CaptionLabel(const char* key) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float width = (win.width - 2 * kCaptionMargin - kCaptionPadding.width) / kCaptionScale;
    eng::LabelBMFont* label = eng::LabelBMFont::create(Text(key), PlainFont(), width, eng::TextAlignment::Center);
    EvenLines(label);
    label->setScale(kCaptionScale);
    return label;
}

void PlayHelp::ShowCaption(const char* key, float seconds) {
    HideCaption();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Node* holder = eng::Node::create();
    holder->setCascadeOpacityEnabled(true);
    holder->setPosition(win.width / 2, HudTop() - kCaptionBelowTop);

    eng::LabelBMFont* label = CaptionLabel(key);
    const eng::Size text = label->getContentSize();
    if (eng::Scale9Sprite* panel = eng::Scale9Sprite::create("Help_Panel.png")) {
        panel->setPreferredSize(eng::Size(text.width * kCaptionScale + kCaptionPadding.width,
                                          text.height * kCaptionScale + kCaptionPadding.height));
        holder->addChild(panel, 0);
    }
    holder->addChild(label, 1);
    m_layer->addChild(holder, kZOrder, kCaptionTag);
    holder->setOpacity(0);
    holder->runAction(eng::FadeIn::create(kFadeIn));
    m_caption = key;
    m_captionLeft = seconds;
}

void PlayHelp::HideCaption() {
    m_caption = nullptr;
    if (eng::Node* caption = m_layer ? m_layer->getChildByTag(kCaptionTag) : nullptr) FadeAway(caption, kFadeOut);
}

// --- the hint's pulse -----------------------------------------------------------------------------------------------

void PlayHelp::Pulse(const std::vector<int>& tags) {
    StopPulse();
    for (int tag : tags) {
        eng::Node* sprite = m_layer->getChildByTag(tag);
        if (!sprite) continue;
        const float scale = sprite->getScale();
        eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(kPulseHalf, scale * kPulseGrow), eng::ScaleTo::create(kPulseHalf, scale)));
        pulse->setTag(kPulseTag);
        sprite->runAction(pulse);
        m_pulsing.push_back(tag);
        m_pulseScale.push_back(scale);
    }
    m_pulseAge = 0;
}

void PlayHelp::StopPulse() {
    for (size_t i = 0; i < m_pulsing.size(); ++i) {
        if (eng::Node* sprite = m_layer ? m_layer->getChildByTag(m_pulsing[i]) : nullptr) {
            sprite->stopActionByTag(kPulseTag);
            sprite->setScale(m_pulseScale[i]);
        }
    }
    m_pulsing.clear();
    m_pulseScale.clear();
}
