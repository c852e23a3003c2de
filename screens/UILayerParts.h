#pragma once
// What the files of the HUD layer share: its card files (UILayerHud.cpp, UILayerRules.cpp, UILayerPause.cpp,
// UILayerResult.cpp) and the layer itself (UILayer.cpp) build their cards with these. Only those files include
// it; a new card or read-out of the HUD takes its texts, labels and fades from here.
#include "engine/Types.h"

#include <cstddef>
#include <string>

namespace eng {
class LabelBMFont;
class Node;
} // namespace eng

namespace uilayer {

// Overlays fade in and out this long.
constexpr float kFadeTime = 0.3f;
// The caption colour of the HUD's picture buttons.
inline const eng::Color3B kCaptionColour(204, 102, 71);

// A text of the string table (the key itself without a table), and the current language's bitmap font (plain
// or outlined).
const char* Text(const char* key);
const char* Font(bool plain);
// The HUD's stage label key is spelled with a small n, the rules card's with a capital one; the tables carry
// one of them, so a key missing from the table falls back to the other rather than showing the key.
const char* StageNumberFormat(const char* key, const char* other);
// A bitmap label in the plain font.
eng::LabelBMFont* PlainLabel(const char* text);
// Cuts a UTF-8 text to at most capacity - 1 bytes without splitting a character.
void CopyCut(char* out, size_t capacity, const std::string& text);
// Whole seconds left of a timed level, never below zero.
int Remaining(float deadSec, float timer);
// A fresh overlay menu starts transparent and fades in.
void FadeInMenu(eng::Node* menu);

} // namespace uilayer
