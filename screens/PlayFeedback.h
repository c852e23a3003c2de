#pragma once
// What a growing chain and a burst play and show, beside the rules: a tick that rises with every bird linked,
// a score popup that shows the long chain's bonus, and praise for a long chain. For the ear and the eye only:
// the popups are nodes of the game layer that go by themselves, quickly, and nothing waits for them.
#include "engine/Types.h"

#include <string>

namespace eng {
class Node;
}

namespace feedback {

// Birds a tick climbs over: the n-th bird of a chain plays "linkNN.mp3", the top one from the tenth on.
constexpr int kTickSteps = 10;
// The tick of the n-th bird of a chain (1-based).
std::string LinkTick(int n);
// Plays it, through the game's sound functions.
void PlayLinkTick(int n);

// The popup of a chain of n birds: its score as the bonus makes it, "+30" for three birds and "+60 ×2" for six
// (n × 10, times n div 3).
std::string BurstText(int n);
// The string-table key of the praise for a chain of n birds ("PraiseGood" from 6, "PraiseBetter" from 9,
// "PraiseBest" from 12), or null for a shorter one.
const char* PraiseKey(int n);

// Shows both for a burst chain of n birds on the game layer: the popup rising from `at` (the layer's points,
// kept on the screen under the HUD), the praise in the middle of the screen.
void ShowBurst(eng::Node* layer, int n, const eng::Vec2& at);

// Their tags and depth on the game layer, over the birds.
constexpr int kPopupTag = 70;
constexpr int kPraiseTag = 71;
constexpr int kZOrder = 30;

} // namespace feedback
