/*
 * Renders a string into a texture that the Sprite base class then draws. The factories lead to
 * initWithString, which stores the settings and calls render; the setters change one setting and
 * call it again. render picks a font, draws the text into an image, places that in a box image by
 * the alignments and installs the result as the sprite frame. Since each render builds new images
 * and a new texture, the setters return early when nothing changes.
 */
#include "engine/LabelTTF.h"

#include "engine/Codecs.h"
#include "engine/FileUtils.h"
#include "engine/Texture.h"
#include "engine/TrueTypeFonts.h"

#include <algorithm>
#include <cmath>

namespace eng {

const std::vector<std::string>& LabelTTF::defaultFontCandidates() { return TrueTypeFonts::defaultCandidates(); }

std::string LabelTTF::defaultFontPath() { return TrueTypeFonts::defaultPath(); }

void LabelTTF::purgeFontCache() { TrueTypeFonts::closeAll(); }

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

LabelTTF* LabelTTF::create(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    return createWith<LabelTTF>(&LabelTTF::initWithString, text, fontName, fontSize, dimensions, hAlignment,
                                vAlignment);
}

LabelTTF* LabelTTF::create() { return create("", "", 12); }

bool LabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const Size& dimensions,
                              TextAlignment hAlignment, VerticalTextAlignment vAlignment) {
    Sprite::init();
    m_text = text ? text : "";
    m_fontName = fontName ? fontName : "";
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    render();
    return true;
}

void LabelTTF::setString(const char* text) {
    const char* t = text ? text : "";
    if (m_text == t) return;
    m_text = t;
    render();
}

void LabelTTF::setHorizontalAlignment(TextAlignment a) {
    if (a == m_hAlignment) return;
    m_hAlignment = a;
    render();
}

void LabelTTF::render() {
    ++m_renders;
    // The font: a TrueType file of the resources, else the default font.
    FileUtils* files = FileUtils::getInstance();
    std::string path;
    m_usesDefault = false;
    if (TrueTypeFonts::isFontFileName(m_fontName) && files->isFileExist(m_fontName))
        path = files->fullPathForFilename(m_fontName);
    // Rounds to the nearest whole size and never goes below 1: 12.5 opens size 13, 0.3 opens size
    // 1.
    int size = std::max(1, static_cast<int>(std::lround(m_fontSize)));
    RasterFont* font = path.empty() ? nullptr : TrueTypeFonts::open(path, size);
    // Reached when the name is no usable font file and also when opening that file failed.
    // m_usesDefault is set even if the default font cannot be opened either; m_resolvedFont is
    // then empty.
    if (!font) {
        path = defaultFontPath();
        m_usesDefault = true;
        font = path.empty() ? nullptr : TrueTypeFonts::open(path, size);
    }
    m_resolvedFont = font ? path : std::string();

    Image text;
    if (font)
        font->render(m_text, m_dimensions.width > 0 ? static_cast<int>(m_dimensions.width) : 0, m_hAlignment, text);
    // The wrap width above is cut to a whole number while the box is rounded up: a width of 100.5
    // wraps at 100 inside a box of 101.
    int boxW = m_dimensions.width > 0 ? static_cast<int>(std::ceil(m_dimensions.width)) : text.width;
    int boxH = m_dimensions.height > 0 ? static_cast<int>(std::ceil(m_dimensions.height)) : text.height;

    // With no pixels to show, the old frame is dropped so the previous text is not left behind. A
    // requested width or height still counts in the content size.
    if (text.empty() || boxW <= 0 || boxH <= 0) {
        if (m_frame) {
            m_frame->release();
            m_frame = nullptr;
        }
        setContentSize(Size(float(std::max(boxW, 0)), float(std::max(boxH, 0))));
        return;
    }

    // Place the rendered text in the label's box by the alignments.
    Image box(boxW, boxH, Color4B(255, 255, 255, 0));
    // Offsets count from the top left. A text 20 high in a box of 50 starts at 15 when centred and
    // at 30 at the bottom; a text larger than its box gets a negative offset.
    int x = 0, y = 0;
    if (m_hAlignment == TextAlignment::Center) x = (boxW - text.width) / 2;
    else if (m_hAlignment == TextAlignment::Right) x = boxW - text.width;
    if (m_vAlignment == VerticalTextAlignment::Center) y = (boxH - text.height) / 2;
    else if (m_vAlignment == VerticalTextAlignment::Bottom) y = boxH - text.height;
    box.copyFrom(text, x, y);

    // The box image is moved away here, so the frame takes its size from boxW and boxH.
    Texture2D* texture = Texture2D::createWithImage(std::move(box));
    if (!texture) return;
    setSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, float(boxW), float(boxH))));
}

} // namespace eng
