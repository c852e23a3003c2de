/*
 * Builds a snapshot of the game screen from the running scene's nodes: it finds the game layer and
 * the HUD by tag, tells the card from which menu hangs on the HUD, and reads that card's buttons.
 * The board's own snapshot comes last and is turned from the layer's coordinates into world
 * points, the space the button centres are in. Without the layer, the HUD or the board manager the
 * result keeps its defaults, with no card.
 */
#include "screens/ScreenView.h"

#include "data/PlayerInfo.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "screens/GameScene.h"
#include "screens/UILayer.h"

namespace {

// A missing menu, a tag that is no menu item and a hidden item all give the default, neither shown
// nor enabled. A shown button counts as enabled only if its menu is enabled too.
ButtonSeen SeeButton(const eng::Node* menu, int tag) {
    ButtonSeen seen;
    const auto* item = menu ? dynamic_cast<const eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    if (!item || !item->isVisible()) return seen;
    const auto* owner = dynamic_cast<const eng::Menu*>(menu);
    seen.shown = true;
    seen.enabled = item->isEnabled() && (!owner || owner->isEnabled());
    const eng::Size size = item->getContentSize();
    seen.at = item->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    return seen;
}

} // namespace

ScreenSeen SeeScreen(bool birds) {
    ScreenSeen seen;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    auto* game = scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr;
    auto* hud = scene ? dynamic_cast<UILayer*>(scene->getChildByTag(GameScene::kHudTag)) : nullptr;
    if (!game || !hud || !game->m_manager) return seen;
    if (const PlayerInfo* player = PlayerInfo::share()) seen.level = player->curLevel + 1;

    // The order decides when several of these nodes are there at once: a result wins over a pause,
    // and the main menu is asked last.
    if (const eng::Node* result = hud->getChildByTag(UILayer::kResultMenuTag)) {
        seen.card = ScreenSeen::Card::Result;
        seen.next = SeeButton(result, UILayer::kNextButtonTag);
        seen.replay = SeeButton(result, UILayer::kReplayButtonTag);
        seen.back = SeeButton(result, UILayer::kBackButtonTag);
    } else if (hud->getChildByTag(UILayer::kPauseMenuTag)) {
        seen.card = ScreenSeen::Card::Paused;
    } else if (hud->getChildByTag(UILayer::kCountdownTag)) {
        seen.card = ScreenSeen::Card::Countdown;
    } else if (const eng::Node* rules = hud->getChildByTag(UILayer::kRulesMenuTag)) {
        seen.card = ScreenSeen::Card::Rules;
        seen.play = SeeButton(rules, UILayer::kRulesPlayButtonTag);
    } else if (hud->getChildByTag(UILayer::kMainMenuTag)) {
        seen.card = ScreenSeen::Card::Playing;
    } else {
        // Between the HUD's arrival and its first frame, or while the rules card fades out.
        seen.card = ScreenSeen::Card::Countdown;
    }

    seen.board = SeeBoard(*game->m_manager, birds);
    // The board draws on the game layer; the player touches the screen.
    const eng::AffineTransform toWorld = game->nodeToWorldTransform();
    for (BirdSeen& b : seen.board.birds) {
        const eng::Vec2 at = toWorld.apply(b.position);
        // Transforming both ends and subtracting drops the layer's shift: on a layer moved by (0,
        // 50), a speed of (3, 0) stays (3, 0). It needs the untransformed position, so it comes
        // before the position is replaced.
        b.velocity = toWorld.apply(b.position + b.velocity) - at;
        b.position = at;
    }
    seen.board.bossPosition = toWorld.apply(seen.board.bossPosition);
    // A length takes only the layer's scale, measured here on a unit step along x.
    seen.board.birdRadius *= (toWorld.apply(eng::Vec2(1, 0)) - toWorld.apply(eng::Vec2())).length();
    return seen;
}

const char* CardName(ScreenSeen::Card card) {
    switch (card) {
    case ScreenSeen::Card::Rules: return "rules";
    case ScreenSeen::Card::Countdown: return "countdown";
    case ScreenSeen::Card::Playing: return "playing";
    case ScreenSeen::Card::Paused: return "paused";
    case ScreenSeen::Card::Result: return "result";
    default: return "none";
    }
}
