#pragma once
// How every screen makes its sprites, nine-slice boxes, buttons and number texts. A picture name is looked up
// as a frame of the loaded sprite sheets first and only then as an image file, so screens need not know where a
// picture lives.
#include "engine/Menu.h"
#include "engine/Types.h"

#include <string>

namespace eng {
class Scale9Sprite;
class Sprite;
} // namespace eng

// Null when neither a frame nor a file of that name exists. cacheFrame: a picture loaded from a file is added
// to the frame cache under its name, so later calls find it there.
eng::Sprite* CreateSpriteA(const char* name, bool cacheFrame);

// value printed with a format holding one integer conversion ("%d" when null).
std::string int2str(int value, const char* format);

// A nine-slice box of the given size from a sprite frame (fromFrame) or an image file; anchor (0.5, 0.5).
eng::Scale9Sprite* Create9Box(const char* name, int width, int height, bool fromFrame);

// A button: a picture (frame or file) and/or a caption in a bitmap font; the caption sits centred on the
// picture with tag 100, shrunk to leave 5 points on either side. Null when both are empty.
eng::MenuItemLabel* CreateButton(const char* image, const char* text, const char* font, const eng::Color3B& colour,
                                 eng::MenuItem::Callback callback);

// The same with an object and one of its member functions as the callback.
template <class T>
eng::MenuItemLabel* CreateButton(const char* image, const char* text, const char* font, const eng::Color3B& colour,
                                 T* target, void (T::*selector)(eng::Ref*)) {
    eng::MenuItem::Callback callback;
    if (target && selector) callback = [target, selector](eng::Ref* sender) { (target->*selector)(sender); };
    return CreateButton(image, text, font, colour, std::move(callback));
}

// The tag of a button's caption.
constexpr int kButtonCaptionTag = 100;
