/*
 * Gives a burst chain its sound and its floating texts. The chain length n drives everything: it
 * picks the tick's file, the numbers in the popup, and whether a word of praise appears and in
 * which colour. ShowBurst hands its labels to the given layer with actions that remove them at the
 * end, so callers have nothing to clean up.
 */
#include "screens/PlayFeedback.h"

#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "screens/UILayer.h"

#include <algorithm>
#include <cstdio>

namespace feedback {

namespace {

const char* Text(const char* key) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetString(key) : key;
}

const char* OutlineFont() {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetFont(false) : "";
}

// The HUD's band covers the top of the screen down to about here, at the HUD's own top.
const float kHudBand = 170;
const float kPopupRise = 80, kPopupTime = 0.8f;
const float kPopupScale = 1.0f;
const eng::Color3B kPopupColour(255, 228, 90);

} // namespace

std::string LinkTick(int n) {
    char name[16];
    // Length 3 plays "link03.mp3"; lengths past kTickSteps repeat the last step and those below 1
    // use the first.
    std::snprintf(name, sizeof name, "link%02d.mp3", std::clamp(n, 1, kTickSteps));
    return name;
}

void PlayLinkTick(int n) { PlayEffect(LinkTick(n).c_str()); }

std::string BurstText(int n) {
    // A chain of 7 yields 70 and 2 and takes the bonus text. One of 5 yields 50 and 1, so the
    // plain text is used with the first value alone; the bonus starts at 6.
    const int values[] = {n * 10, n / 3};
    char text[32];
    if (n / 3 > 1) UILayer::FormatTable(text, sizeof text, Text("BurstBonus"), values, 2);
    else UILayer::FormatTable(text, sizeof text, Text("BurstScore"), values, 1);
    return text;
}

const char* PraiseKey(int n) {
    // The tests run from the highest threshold down, since a chain of 12 would also satisfy the
    // lower ones. Below 6 there is no praise, which callers see as null.
    if (n >= 12) return "PraiseBest";
    if (n >= 9) return "PraiseBetter";
    if (n >= 6) return "PraiseGood";
    return nullptr;
}

void ShowBurst(eng::Node* layer, int n, const eng::Vec2& at) {
    if (!layer || n <= 0) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Screens taller than 1136 lower this top edge by a quarter of the excess: 1336 gives 1336 -
    // 50 = 1286.
    const float top = win.height - (win.height - 1136) * 0.25f;

    eng::LabelBMFont* popup = eng::LabelBMFont::create(BurstText(n).c_str(), OutlineFont());
    popup->setColor(kPopupColour);
    popup->setScale(kPopupScale);
    // Over the chain's end, whole on the screen and under the HUD.
    const float halfWidth = popup->getContentSize().width * kPopupScale / 2 + 10;
    // The inner max keeps the upper bound from falling below the lower one for a popup wider than
    // the screen, which std::clamp does not allow. The height leaves room for the rise: with top
    // at 1136 the start is held to 886, so the popup ends at 966, the lower edge of the HUD's
    // band.
    const eng::Vec2 from(std::clamp(at.x, halfWidth, std::max(halfWidth, win.width - halfWidth)),
                         std::clamp(at.y + 40, 60.0f, top - kHudBand - kPopupRise));
    popup->setPosition(from);
    layer->addChild(popup, kZOrder, kPopupTag);
    // Two actions run side by side: the rise lasts the full 0.8 seconds while the sequence waits
    // 0.4, fades for 0.4 and then removes the popup.
    popup->runAction(eng::MoveTo::create(kPopupTime, from + eng::Vec2(0, kPopupRise)));
    popup->runAction(
        eng::Sequence::create(eng::DelayTime::create(kPopupTime / 2), eng::FadeOut::create(kPopupTime / 2),
                              eng::CallFuncN::create([](eng::Node* node) { node->removeFromParentAndCleanup(true); })));

    const char* praise = PraiseKey(n);
    if (!praise) return;
    // One praise at a time: a new one takes the place of the last.
    layer->removeChildByTag(kPraiseTag, true);
    eng::LabelBMFont* label = eng::LabelBMFont::create(Text(praise), OutlineFont());
    // These limits repeat those of PraiseKey and must change with them, or word and colour would
    // disagree.
    label->setColor(n >= 12      ? eng::Color3B(255, 140, 210)
                        : n >= 9 ? eng::Color3B(255, 200, 70)
                                 : eng::Color3B(140, 235, 120));
    label->setPosition(win.width / 2, win.height * 0.55f);
    label->setScale(0.4f);
    layer->addChild(label, kZOrder, kPraiseTag);
    label->runAction(eng::Sequence::create(eng::ScaleTo::create(0.12f, 1.5f), eng::ScaleTo::create(0.08f, 1.3f),
                                           eng::DelayTime::create(0.45f), eng::FadeOut::create(0.3f),
                                           eng::CallFuncN::create([](eng::Node* node) {
                                               // Giving up the tag before removal means a lookup by
                                               // kPraiseTag no longer finds this departing label.
                                               node->setTag(-1);
                                               node->removeFromParentAndCleanup(true);
                                           })));
}

} // namespace feedback
