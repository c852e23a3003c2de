#pragma once
// What the files of the title layer share: the title menu (StartLayer.cpp), the level list
// (StartLayerLevels.cpp) and the dialogs (StartLayerDialogs.cpp). Only those files include it.
#include "engine/Types.h"

#include <cstddef>

namespace eng {
class Node;
}

namespace title {

inline constexpr char kClick[] = "click.mp3";

// The window in design points.
eng::Size Win();

struct Decoration {
    const char* frame;
    float x, y;
};

// Sprites laid out in the 640 x 1136 artwork frame, top-left anchored, added to holder. The frame is centred
// on a taller window (rise: half the extra height) or kept on the ground (rise 0).
void AddDecorations(eng::Node* holder, const Decoration* items, size_t count, float rise);

} // namespace title
