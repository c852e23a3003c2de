/*
 * Runs one level: hands touches to the bubble manager, turns tilting and shaking into gravity,
 * draws the chain and ends the level. Each update handles shaking, then the chain's line and a
 * random blink, then advances the board and the help, and lastly looks at the result.
 * m_shakeEffect decides who sets gravity: at -1 the tilt does, from 0 up the shake's pull does.
 * The manager exists from init to cleanup, and code that may run outside that span tests it for
 * null. Numbers about the level are copied into a file-wide report, which outlives the layer.
 */
#include "screens/GameScene.h"

#include "app/Sound.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "physics/PhysicWorld.h"
#include "physics/PhysicsSpriteEx.h"
#include "screens/GameHud.h"
#include "screens/PlayFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Counted in updates, not seconds, and shared by all layers of this class: a new level carries on
// with the old count.
int64_t GameScene::s_flashCountdown = 0;

namespace {
LevelReport g_report;

const float kShakeThreshold = -0.4f; // g, on the x axis
const float kShakeGap = 0.25f;       // s between two counted crossings
const float kShakeEffectTime = 0.4f; // s of upward pull
const float kLineFrameW = 100.0f, kLineFrameH = 32.0f;
const int kLineFrames = 10;
const float kLineFrameTime = 0.05f;
const float kBlinkTime = 0.5f;
// Radians to degrees with the sign turned, because atan2 grows counter-clockwise and node rotation
// clockwise: a link going straight up gives -90.
const float kToNodeDegrees = -57.29578f;
} // namespace

GameScene* GameScene::create() { return eng::createNode<GameScene>(); }

GameScene::GameScene() {
    PlayMusic("game_scene_bg.mp3", true);
    m_manager = nullptr;
    m_nextLineTag = kFirstLineTag;
    m_accel = eng::Vec2();
}

GameScene::~GameScene() {
    // A layer released without ever being cleaned up still frees its board.
    m_help.reset();
    // The help holds the manager's pointer, so it goes first. After cleanup both are already empty
    // and nothing is freed twice.
    delete m_manager;
    m_manager = nullptr;
}

bool GameScene::init() {
    // Zero also means that the end of the level hasn't been handled yet; update relies on it.
    m_endTimer = 0;
    m_shakeTimer = 0;
    m_shakeCount = 0;
    m_shakeDown = 0;
    // -1 means no shake is running; 0 would start one on the first update.
    m_shakeEffect = -1;
    if (!eng::Layer::init()) return false;
    setAccelerometerEnabled(true);
    m_manager = new BubbleManager(this);
    const PlayerInfo* player = PlayerInfo::share();
    // The player's level counts from 0 and the board's from 1: curLevel 4 loads level 5. Without a
    // player, level 1 is loaded.
    m_level = (player ? player->curLevel : 0) + 1;
    m_manager->Create(m_level);
    // Made after the board is created, since it is handed the manager.
    m_help.reset(new PlayHelp(this, m_manager, m_level));
    // Ranks after the dialog's -128, so an open AlertLayer is asked first and keeps the touch.
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    // Fills the report now, so it describes this level even before the first update.
    Report();
    return true;
}

void GameScene::setEnable() { registerWithTouchDispatcher(); }

// Only stops new touches from arriving; unlike Hold, it leaves the board running.
void GameScene::setDisableEnable() { eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

namespace {
// Pausing a node doesn't reach its children, hence the walk. Resuming restarts the whole tree,
// including a node that was paused on its own before.
void HoldTree(eng::Node* node, bool hold) {
    if (hold) node->pauseSchedulerAndActions();
    else node->resumeSchedulerAndActions();
    for (eng::Node* child : node->getChildren()) HoldTree(child, hold);
}
} // namespace

void GameScene::Hold(bool hold) { HoldTree(this, hold); }

eng::Vec2 GameScene::ToMetres(eng::Touch* touch) const {
    // The board works in metres and touches come in pixels, so every touch passes through here
    // before it reaches the manager.
    return convertTouchToNodeSpace(touch) * (1.0f / kPixelsPerMetre);
}

// Every bird that joins the chain ticks, a step higher than the one before.
bool GameScene::ccTouchBegan(eng::Touch* touch) {
    if (m_manager && touch) {
        eng::Vec2 p = ToMetres(touch);
        m_manager->MouseDown(b2Vec2(p.x, p.y));
        if (!m_manager->m_linkList.empty()) feedback::PlayLinkTick(static_cast<int>(m_manager->m_linkList.size()));
    }
    if (m_help) m_help->TouchDown();
    // Claimed even when no bird was hit; otherwise the moves and the end of this touch would not
    // be delivered.
    return true;
}

void GameScene::ccTouchMoved(eng::Touch* touch) {
    if (!m_manager || !touch) return;
    eng::Vec2 p = ToMetres(touch);
    const size_t linked = m_manager->m_linkList.size();
    m_manager->MouseMove(b2Vec2(p.x, p.y));
    // Ticks only when the chain grew; a move that leaves it as it was or shortens it stays silent.
    if (m_manager->m_linkList.size() > linked) feedback::PlayLinkTick(static_cast<int>(m_manager->m_linkList.size()));
}

void GameScene::ccTouchEnded(eng::Touch* touch) {
    if (m_help) m_help->TouchUp();
    if (!m_manager || !touch) return;
    eng::Vec2 p = ToMetres(touch);
    // A burst frees every bird of its chain; the report counts the chains and the longest one.
    const int freed = m_manager->m_collected;
    // Read before MouseUp, because the bird may be gone once the chain has burst.
    const eng::Vec2 end = m_manager->m_lastLinked ? m_manager->m_lastLinked->getPosition() : eng::Vec2();
    m_manager->MouseUp(b2Vec2(p.x, p.y));
    // The growth of the collected count is the size of the burst: from 12 to 17 makes a chain of
    // 5. With no growth nothing burst, and no chain is counted.
    if (const int n = m_manager->m_collected - freed; n > 0) {
        ++m_chains;
        m_longestChain = std::max(m_longestChain, n);
        feedback::ShowBurst(this, n, end);
        if (m_help) m_help->Burst();
    }
}

// A touch taken away (the pause, the window left) drops the chain: nothing bursts that the finger did not let go.
void GameScene::ccTouchCancelled(eng::Touch*) {
    if (m_help) m_help->TouchUp();
    if (m_manager) m_manager->CancelLink();
}

b2World* GameScene::World() const { return (m_manager && m_manager->m_world) ? m_manager->m_world->m_world : nullptr; }

void GameScene::SetGravity(float x, float y) {
    if (b2World* world = World()) world->SetGravity(b2Vec2(x, y));
}

void GameScene::didAccelerate(const eng::Acceleration& a) {
    m_accel = eng::Vec2(static_cast<float>(a.x), static_cast<float>(a.y));
    // Tilting counts for the help even when the gravity below is left alone.
    if (m_help && std::fabs(a.x) > 0.25) m_help->Moved();
    // After the end and during a shake, gravity belongs to update. The reading was stored above in
    // any case, as UpdateShake needs it.
    if (!World() || m_manager->m_result != LevelResult::Playing || m_shakeEffect >= 0) return;
    const double x = a.x;
    // Within 0.25 either way the birds fall straight down. Beyond that the pull turns sideways
    // with a jump: x = 0.5 gives 90 to the right, -0.5 gives 90 to the left.
    if (x > 0.25) SetGravity(static_cast<float>(80 + 20 * x), -60);
    else if (x < -0.25) SetGravity(static_cast<float>(-80 + 20 * x), -60);
    else SetGravity(0, -100);
}

GameHud* GameScene::Hud() const {
    eng::Node* parent = getParent();
    // Null without a parent, without a node of that tag, or when that node is not a HUD; callers
    // test for it.
    return parent ? dynamic_cast<GameHud*>(parent->getChildByTag(kHudTag)) : nullptr;
}

void GameScene::update(float dt) {
    ++m_framesRun;
    if (m_shakeEffect >= 0) {
        UpdateShakeResult(dt);
    } else if (UpdateShake(dt)) {
        // Zero marks the start, and the call below sees it in the same update and turns gravity
        // upward.
        m_shakeEffect = 0;
        UpdateShakeResult(dt);
        if (m_help) m_help->Moved();
    }
    UpdateLine();
    RandomBallFlash();
    if (!m_manager) return;
    // Time stops counting as soon as the level is decided, although updates go on for another
    // second.
    if (m_manager->m_result == LevelResult::Playing) m_timePlayed += dt;
    m_manager->update(dt);
    if (m_help) m_help->Update(dt);

    if (m_manager->m_result != LevelResult::Playing) {
        // Repeated every frame until the update stops: the birds drift up before the result screen.
        SetGravity(0, 100);
        // True only on the first update after the end, as dt is added below. This keeps the sound
        // and the saving to one time, provided dt is positive.
        if (m_endTimer == 0) {
            if (m_manager->m_result == LevelResult::Lost) PlayEffect("game-fail.mp3");
            if (m_manager->m_result == LevelResult::Won) {
                PlayEffect("game-win.mp3");
                // Saved before the result screen appears, so the record is already up to date
                // then.
                SaveWin();
            }
        }
        m_endTimer += dt;
        if (m_endTimer >= 1.0f) {
            // Must come before ShowResult, which may take the board away; the update is stopped
            // first so the screen is shown once.
            Report();
            unscheduleUpdate();
            if (GameHud* hud = Hud()) hud->ShowResult(m_manager->m_result == LevelResult::Won, 0, m_manager->m_score);
            // The result screen may already have replaced this layer's board.
            if (!m_manager) return;
        }
    }
    if (GameHud* hud = Hud()) hud->UpdateScore(0);
    Report();
}

void GameScene::SaveWin() {
    PlayerInfo* player = PlayerInfo::share();
    if (!player || !m_manager) return;
    const int index = player->curLevel;
    if (index < 0 || index >= PlayerInfo::kLevelCount) return;
    LevelRecord& record = player->records[index];
    record.completed = true;
    // The best score only rises, and the rating below is worked out from it, not from this win:
    // with 900 on record, a win of 700 leaves the score at 900.
    if (m_manager->m_score > record.score) record.score = m_manager->m_score;
    record.stars = 0;
    record.rating = std::max(record.rating, PlayerInfo::StarsOfWin(index, record.score));
    player->Save();
}

void GameScene::cleanup() {
    unscheduleUpdate();
    // Last chance to copy the board's numbers, as it is deleted just below.
    Report();
    m_help.reset();
    delete m_manager;
    m_manager = nullptr;
    eng::Layer::cleanup();
}

bool GameScene::UpdateShake(float dt) {
    if (m_shakeEffect >= 0) return false;
    // Takes four crossings of the threshold. With x going -0.5, -0.3, -0.5, -0.3 the count reaches
    // 4, and the next update reports the shake.
    if (m_shakeCount > 3) {
        m_shakeCount = m_shakeDown = 0;
        m_shakeTimer = 0;
        return true;
    }
    m_shakeTimer += dt;
    // The timer restarts at each crossing, so a gap of 0.25 s or more discards the whole count.
    if (m_shakeTimer >= kShakeGap) {
        m_shakeCount = m_shakeDown = 0;
        m_shakeTimer = 0;
        return false;
    }
    const float x = m_accel.x;
    // m_shakeDown remembers the side counted last, so holding the device beyond the threshold
    // counts once.
    if (m_shakeDown == 0 && x <= kShakeThreshold) {
        m_shakeDown = 1;
        ++m_shakeCount;
        m_shakeTimer = 0;
    } else if (m_shakeDown == 1 && x >= kShakeThreshold) {
        m_shakeDown = 0;
        ++m_shakeCount;
        m_shakeTimer = 0;
    }
    return false;
}

void GameScene::UpdateShakeResult(float dt) {
    // Gravity is set only at the start and at the end. With dt 0.15 the value goes 0.15, 0.30,
    // 0.45, and the fourth call ends the pull and restores the normal downward gravity.
    if (m_shakeEffect >= 0 && m_shakeEffect <= kShakeEffectTime) {
        if (m_shakeEffect == 0) SetGravity(0, 150);
        m_shakeEffect += dt;
    } else if (m_shakeEffect > kShakeEffectTime) {
        m_shakeEffect = -1;
        SetGravity(0, -100);
    }
}

void GameScene::UpdateLine() {
    if (!m_manager) return;
    int tag = kFirstLineTag;
    const Bubble* previous = nullptr;
    for (const Bubble* bird : m_manager->m_linkList) {
        if (!bird) continue;
        if (previous) CreateLine(previous->getPosition(), bird->getPosition(), tag++);
        previous = bird;
    }
    // A chain of n birds needs n - 1 segments. If five segments were drawn and three birds remain,
    // two are kept and the last three are removed; an empty chain removes them all.
    while (m_nextLineTag > tag) {
        --m_nextLineTag;
        removeChildByTag(m_nextLineTag, true);
    }
}

void GameScene::CreateLine(const eng::Vec2& from, const eng::Vec2& to, int tag) {
    // An existing segment is moved instead of rebuilt, so its animation runs on without
    // restarting.
    if (eng::Node* segment = getChildByTag(tag)) {
        const eng::Vec2 v = to - from;
        segment->setPosition(from);
        segment->setRotation(std::atan2(v.y, v.x) * kToNodeDegrees);
        segment->setScaleX(v.length() / kLineFrameW);
        return;
    }
    // UpdateLine asks for tags in order without gaps, so the first one missing is m_nextLineTag
    // itself.
    addChild(CreateLineSegment(from, to), 0, m_nextLineTag);
    ++m_nextLineTag;
}

eng::Sprite* GameScene::CreateLineSegment(const eng::Vec2& from, const eng::Vec2& to) {
    const eng::Vec2 v = to - from;
    const float angle = std::atan2(v.y, v.x) * kToNodeDegrees;
    const float length = v.length();
    eng::Sprite* segment = nullptr;
    std::vector<eng::SpriteFrame*> frames;
    if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage("Anim_Elect.png")) {
        for (int i = 0; i < kLineFrames; ++i)
            frames.push_back(
                eng::SpriteFrame::create(texture, eng::Rect(i * kLineFrameW, 0, kLineFrameW, kLineFrameH)));
        segment = eng::Sprite::createWithSpriteFrame(frames[0]);
    }
    // Without its picture the segment is an empty sprite, so the tags still follow the chain.
    if (!segment) segment = eng::Sprite::create();
    // Additive blending: black parts of the picture add nothing and so don't show.
    segment->setBlendFunc(eng::BlendFunc{eng::blend::ONE, eng::blend::ONE});
    // Anchored at the middle of its left edge, so it starts at one bird and stretching it reaches
    // the next: 150 apart gives a scale of 1.5.
    segment->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
    segment->setPosition(from);
    segment->setRotation(angle);
    segment->setScaleX(length / kLineFrameW);
    if (!frames.empty())
        segment->runAction(
            eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(frames, kLineFrameTime))));
    return segment;
}

void GameScene::RandomBallFlash() {
    --s_flashCountdown;
    if (s_flashCountdown > 0 || !m_manager) return;
    // The blink is for the eye only: its draws come from the cosmetic source.
    s_flashCountdown = m_manager->m_cosmetic.Next() % 10 + 5;
    Bubble* bird = m_manager->GetRandomBubble();
    if (!bird || !bird->m_sprite) return;
    // The blinking picture has the bird's frame name with "b_" in front; if there is none, the
    // bird keeps its look.
    if (eng::SpriteFrame* closed = eng::SpriteFrameCache::getInstance()->spriteFrameByName("b_" + bird->m_frameName))
        bird->m_sprite->setSpriteFrame(closed);
    // Run on the sprite itself, so the callback receives that sprite and finds its bird through
    // the user data.
    bird->m_sprite->runAction(eng::Sequence::create(eng::DelayTime::create(kBlinkTime),
                                                    eng::CallFuncN::create(&GameScene::ActionCallbackFlash)));
}

void GameScene::ActionCallbackFlash(eng::Node* sender) {
    auto* sprite = dynamic_cast<eng::Sprite*>(sender);
    if (!sprite) return;
    auto* bird = static_cast<Bubble*>(sprite->getUserData());
    if (!bird) return;
    if (eng::SpriteFrame* open = eng::SpriteFrameCache::getInstance()->spriteFrameByName(bird->m_frameName))
        sprite->setSpriteFrame(open);
}

void GameScene::GenParts(float x, float y, const char* frame, int kind) {
    if (m_manager) m_manager->GenParts(x, y, frame, kind);
}

// Refers to the one shared report, which later updates overwrite; copy it to keep a fixed state.
const LevelReport& GameScene::LastReport() { return g_report; }

void GameScene::ForgetLastReport() { g_report = LevelReport(); }

void GameScene::Report() {
    // Without a board the earlier report stays, so a layer already cleaned up can't wipe its final
    // numbers.
    if (!m_manager) return;
    g_report.valid = true;
    g_report.level = m_level;
    g_report.board = *m_manager;
    g_report.birds = static_cast<int>(m_manager->m_bubbles.size());
    g_report.starsLeft = static_cast<int>(m_manager->m_starBubbles.size());
    g_report.timePlayed = m_timePlayed;
    g_report.chains = m_chains;
    g_report.longestChain = m_longestChain;
    g_report.frames = m_framesRun;
}
