// The boss of boss levels: it wanders over the screen in front of the pile, alternating moves and rests, and
// every burst strikes it with a lightning beam.
#include "animation/SprX_Manager.h"
#include "animation/SpriterNode.h"
#include "board/BubbleManager.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const float kBossSpeed = 200.0f; // px/s
const float kEdgeMargin = 64.0f; // px
const float kHurtDelay = 0.5f;
const float kFadeDelay = 0.5f, kFadeTime = 0.5f;
const float kBeamFrameTime = 0.1f;
const int kBeamFrames = 5;
const float kBeamFrameW = 32.0f, kBeamFrameH = 128.0f;
// Tags the boss's reaction so that a later beam restarts it rather than running two side by side.
const int kHurtActionTag = 1;
// Degrees per radian with the sign that turns counter-clockwise angles into the engine's clockwise rotation.
const float kToNodeDegrees = -57.29578f;

void PlayOn(eng::Node* boss, const char* name, bool loop) {
    if (auto* animation = dynamic_cast<SpriterNode*>(boss)) animation->Play(name, loop);
}
} // namespace

int BubbleManager::BeamDamage(int n) {
    // A chain of exactly 10 takes what a chain of 3 takes.
    static const int kByLength[] = {3, 5, 7, 9, 12, 15, 19, 3}; // n = 3 ... 10
    if (n <= 3) return 3;
    if (n >= 11) return 25;
    return kByLength[n - 3];
}

eng::Node* BubbleManager::Boss() const {
    eng::Layer* layer = Layer();
    return layer ? layer->getChildByTag(kBossTag) : nullptr;
}

void BubbleManager::AimBoss(eng::Node* boss) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const int w = std::max(1, static_cast<int>(win.width)), h = std::max(1, static_cast<int>(win.height));
    const int tx = m_random.Next() % w;
    const int ty = m_random.Next() % h;
    eng::Vec2 d = eng::Vec2(float(tx), float(ty)) - boss->getPosition();
    float len = d.length();
    // A target right under the boss gives no direction: it rests in place until the next draw.
    m_bossDir = len > 0 ? d / len : eng::Vec2();
}

void BubbleManager::UpdateBoss(float dt) {
    eng::Layer* layer = Layer();
    if (!layer) return;
    eng::Node* boss = layer->getChildByTag(kBossTag);
    if (!boss) {
        // Once the level is decided, a boss that has faded away does not come back.
        if (m_result != LevelResult::Playing) return;
        SprX_Manager* cache = SprX_Manager::Share();
        boss = cache ? cache->GetSprX("Boss.SCML", "Boss") : nullptr;
        // Without its animation the boss is an invisible node, so that the level can still be won.
        if (!boss) boss = eng::Sprite::create();
        const PlayerInfo* player = PlayerInfo::share();
        const int curLevel = player ? player->curLevel : 0;
        boss->setScale(float(curLevel + 1) * 0.25f / 10.0f + 0.75f);
        PlayOn(boss, "Move", true);
        boss->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        boss->setPosition(eng::Vec2(200.0f, 200.0f));
        layer->addChild(boss, 3, kBossTag);
        AimBoss(boss);
        m_bossMoveTime = float(m_random.Next() % 3 + 2);
        m_bossRestTime = float(m_random.Next() % 2 + 2);
        return;
    }

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_timer += dt;
    if (!m_bossResting) {
        const eng::Vec2 p = boss->getPosition();
        if (p.x < kEdgeMargin || p.x >= win.width - kEdgeMargin || p.y < kEdgeMargin ||
            p.y >= win.height - kEdgeMargin) {
            // The clock is not reset: the new move time counts from the start of the current move.
            AimBoss(boss);
            m_bossMoveTime = float(m_random.Next() % 3 + 2);
            m_bossRestTime = float(m_random.Next() % 3 + 4);
        }
        if (m_bossMoveTime <= m_timer) {
            m_timer = -1;
            m_bossResting = true;
        } else {
            boss->setPosition(boss->getPosition() + m_bossDir * (dt * kBossSpeed));
        }
    } else if (m_timer >= m_bossRestTime) {
        // A rest starts at -1 and ends when the clock reaches the rest length: it lasts that length plus 1 s.
        AimBoss(boss);
        m_timer = 0;
        m_bossResting = false;
        m_bossMoveTime = float(m_random.Next() % 3 + 2);
        m_bossRestTime = float(m_random.Next() % 3 + 4);
    }
}

void BubbleManager::FlashBeam(const eng::Vec2& from, const eng::Vec2& to, int tag, int mode) {
    eng::Layer* layer = Layer();
    if (!layer) return;
    const eng::Vec2 v = to - from;
    const float angle = std::atan2(v.y, v.x);
    const float length = v.length();
    if (mode == 0 && m_checkType != GoalType::StarBoss) m_bossHp -= BeamDamage(m_lastLinkCount);
    const float rotation = angle * kToNodeDegrees - 90.0f;

    eng::Node* beam = layer->getChildByTag(tag);
    if (mode == 0 && !beam) {
        if (eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage("Anim_flash.png")) {
            std::vector<eng::SpriteFrame*> frames;
            for (int i = 0; i < kBeamFrames; ++i)
                frames.push_back(
                    eng::SpriteFrame::create(texture, eng::Rect(i * kBeamFrameW, 0, kBeamFrameW, kBeamFrameH)));
            eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames[0]);
            sprite->setBlendFunc(eng::BlendFunc{eng::blend::ONE, eng::blend::ONE});
            sprite->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
            sprite->setPosition(from);
            sprite->setRotation(rotation);
            sprite->setScaleY(length / kBeamFrameH);
            layer->addChild(sprite, 0, tag);
            sprite->runAction(
                eng::Sequence::create(eng::Animate::create(eng::Animation::create(frames, kBeamFrameTime)),
                                      eng::CallFuncN::create(&BubbleManager::callbackRemoveFlashBeam)));
        }
    } else if (mode == 1 && beam) {
        beam->setPosition(from);
        beam->setRotation(rotation);
        beam->setScaleY(length / kBeamFrameH);
    }

    if (eng::Node* boss = layer->getChildByTag(kBossTag)) {
        PlayOn(boss, "Hurt", false);
        boss->stopActionByTag(kHurtActionTag);
        eng::Action* reaction = eng::Sequence::create(eng::DelayTime::create(kHurtDelay),
                                                      eng::CallFuncN::create(&BubbleManager::onBossHurt));
        reaction->setTag(kHurtActionTag);
        boss->runAction(reaction);
    }
}

void BubbleManager::callbackRemoveFlashBeam(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void BubbleManager::onBossHurt(eng::Node* node) {
    if (!node) return;
    BubbleManager* manager = FromLayer(node->getParent());
    if (!manager) return;
    if (manager->m_bossHp >= 1) {
        PlayOn(node, "Move", true);
        return;
    }
    eng::Action* fade =
        eng::Sequence::create(eng::DelayTime::create(kFadeDelay), eng::FadeOut::create(kFadeTime),
                              eng::CallFuncN::create([](eng::Node* n) { n->removeFromParentAndCleanup(true); }));
    fade->setTag(kHurtActionTag);
    node->runAction(fade);
}
