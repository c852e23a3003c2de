// The HUD's texts: string-table texts and fonts, and the formatter that fills numbers into them (the stage
// label, the read-outs, the rules card's goal lines).
#include "data/LocalizedString.h"
#include "engine/Label.h"
#include "screens/UILayer.h"
#include "screens/UILayerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace uilayer {

const char* Text(const char* key) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetString(key) : key;
}

const char* Font(bool plain) {
    const LocalizedString* strings = LocalizedString::Share();
    return strings ? strings->GetFont(plain) : "";
}

const char* StageNumberFormat(const char* key, const char* other) {
    const char* text = Text(key);
    if (text && std::strcmp(text, key) != 0) return text;
    return Text(other);
}

void CopyCut(char* out, size_t capacity, const std::string& text) {
    if (!out || capacity == 0) return;
    size_t n = std::min(text.size(), capacity - 1);
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

int Remaining(float deadSec, float timer) {
    // Each truncated before the subtraction; past the limit the clock stays at zero. Worked out in double and
    // held to a billion seconds: a level table can give any time limit, no clock shows more.
    const double most = 1e9;
    auto whole = [most](float seconds) {
        return std::isnan(seconds) ? 0.0 : std::trunc(std::clamp<double>(seconds, -most, most));
    };
    return static_cast<int>(std::clamp(whole(deadSec) - whole(timer), 0.0, most));
}

eng::LabelBMFont* PlainLabel(const char* text) { return eng::LabelBMFont::create(text, Font(true)); }

} // namespace uilayer

void UILayer::FormatTable(char* out, size_t capacity, const char* format, const int* values, int count) {
    uilayer::CopyCut(out, capacity, FormatNumbers(format, values, count));
}

void UILayer::FormatTime(char* out, size_t capacity, float deadSec, float timer) {
    const int r = uilayer::Remaining(deadSec, timer);
    const int values[] = {r / 60, r % 60};
    FormatTable(out, capacity, "%02d:%02d", values, 2);
}
