#pragma once
// What the files of the SCML records share: reading and copying (SCMLHelper.cpp), posing (SCMLPose.cpp) and
// drawing (SCMLDraw.cpp).
#include <cstdint>

namespace SCMLHelper {

// An alpha times an opacity as the engine's 0 ... 255; NaN and what lies below 0 give 0.
inline uint8_t ToOpacity(float value) {
    if (!(value > 0)) return 0; // also NaN
    if (value >= 255) return 255;
    return static_cast<uint8_t>(value);
}

} // namespace SCMLHelper
