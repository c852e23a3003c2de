/*
 * Builds the small widgets of the screens from names, trying the sprite frame cache before an
 * image file for plain sprites and button pictures. A button is one menu item whose content is the
 * picture or, without a picture, the caption; a caption that comes with a picture is added to the
 * item as a child. Nine-slice boxes skip the search, since their caller says which source to use.
 */
#include "app/UIHelpers.h"

#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

#include <cstdio>

eng::Sprite* CreateSpriteA(const char* name, bool cacheFrame) {
    if (!name) return nullptr;
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    if (eng::SpriteFrame* frame = frames->spriteFrameByName(name)) return eng::Sprite::createWithSpriteFrame(frame);
    eng::Sprite* sprite = eng::Sprite::create(name);
    if (sprite && cacheFrame) frames->addSpriteFrame(sprite->getSpriteFrame(), name);
    return sprite;
}

std::string int2str(int value, const char* format) {
    static char buffer[128];
    // Text longer than 127 characters is cut, since snprintf keeps room for the closing zero.
    std::snprintf(buffer, sizeof buffer, format ? format : "%d", value);
    return buffer;
}

eng::Scale9Sprite* Create9Box(const char* name, int width, int height, bool fromFrame) {
    if (!name) return nullptr;
    eng::Scale9Sprite* box =
        fromFrame ? eng::Scale9Sprite::createWithSpriteFrameName(name) : eng::Scale9Sprite::create(name);
    if (!box) return nullptr;
    box->setPreferredSize(eng::Size(float(width), float(height)));
    box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return box;
}

eng::MenuItemLabel* CreateButton(const char* image, const char* text, const char* font, const eng::Color3B& colour,
                                 eng::MenuItem::Callback callback) {
    eng::MenuItemLabel* button = nullptr;
    eng::Size background;
    if (image && *image) {
        eng::MenuItemImage* picture = nullptr;
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(image)) {
            picture = eng::MenuItemImage::create();
            picture->setNormalSpriteFrame(frame);
            picture->setCallback(nullptr);
        } else {
            picture = eng::MenuItemImage::create(image);
        }
        background = picture->getContentSize();
        button = eng::MenuItemLabel::create(picture, callback);
    }
    if (text && *text) {
        eng::LabelBMFont* caption = eng::LabelBMFont::create(text, font);
        caption->setColor(colour);
        caption->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // There is no picture width to fit here, so the caption keeps its full size.
        if (!button) {
            caption->setTag(kButtonCaptionTag);
            return eng::MenuItemLabel::create(caption, callback);
        }
        float width = caption->getContentSize().width;
        // On a 200-wide picture a 190-wide caption keeps its size, while a 240-wide one gets 200 /
        // 250 = 0.8 and is drawn 192 wide.
        if (width + 10 > background.width) caption->setScale(background.width / (width + 10));
        caption->setPosition(background.width / 2, background.height / 2);
        button->addChild(caption, 0, kButtonCaptionTag);
    }
    return button;
}
