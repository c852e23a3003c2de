#pragma once
// Menus and their items. A menu is a layer that claims a touch only when it begins on one of its enabled,
// visible items (priority -128, swallowing); the item is activated when the touch ends on the item it began on.
// A disabled menu claims nothing, so its touches go on to whatever lies below.
//
// Items are nodes with the anchor (0.5, 0.5); their own content rectangle (not their children's) is what a
// finger hits. Menu and items pass their opacity and colour on to their children, so fading a menu fades all
// of it.
#include "engine/Layer.h"

#include <functional>
#include <vector>

namespace eng {

class SpriteFrame;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    // A plain item: draws only its children; with no content size it is never hit (a holder).
    static MenuItem* create();
    static MenuItem* create(Callback callback);
    bool initWithCallback(Callback callback);

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    // Calls the callback with this item as sender (when enabled).
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // The item's rectangle in its parent's space.
    Rect rect() const { return boundingBox(); }
    // Whether a point in world space falls inside the item's content rectangle.
    virtual bool containsWorldPoint(const Vec2& world) const;

protected:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// A picture item: shows its normal, selected or disabled picture (any node; the normal one when the other is
// missing). Its size is the normal picture's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* m_normal = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// A picture item made from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    // An item without pictures (give them with the setters).
    static MenuItemImage* create();
    // Pictures from image files; a file that cannot be loaded leaves that picture out.
    static MenuItemImage* create(const char* normalFile, const char* selectedFile = nullptr,
                                 const char* disabledFile = nullptr, Callback callback = nullptr);
    void setNormalSpriteFrame(SpriteFrame* frame);
};

// A label button: wraps any node (a label, a picture item, ...), calls its callback when tapped and grows the
// wrapped node slightly while pressed. Disabled, it tints the node grey.
class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressedScale = 1.2f;
    static constexpr float kPressDuration = 0.1f;
    static constexpr int kZoomActionTag = 0xC0C1;

    static MenuItemLabel* create(Node* label, Callback callback = nullptr);
    bool initWithLabel(Node* label, Callback callback);

    void setLabel(Node* label);
    Node* getLabel() const { return m_label; }
    void setDisabledColor(const Color3B& c) { m_disabledColor = c; }
    const Color3B& getDisabledColor() const { return m_disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    bool containsWorldPoint(const Vec2& world) const override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;

private:
    // The item is as large as the wrapped node (whose text may change).
    void syncSize() const;

    Node* m_label = nullptr;
    float m_originalScale = 1;
    Color3B m_colorBackup = Color3B::white();
    Color3B m_disabledColor = Color3B(126, 126, 126);
};

class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;

    // A menu at (0, 0), as large as the window, enabled.
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    template <class... I>
    static Menu* create(MenuItem* first, I*... rest) {
        return createWithItems(std::vector<MenuItem*>{first, rest...});
    }
    bool init() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Stacks the items on the menu's origin, centred, top to bottom / left to right.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    // The item under a touch: the topmost enabled, visible item containing it, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    // The item a touch in progress began on.
    MenuItem* getPressedItem() const { return m_pressed; }

    bool ccTouchBegan(Touch* touch) override;
    void ccTouchMoved(Touch* touch) override;
    void ccTouchEnded(Touch* touch) override;
    void ccTouchCancelled(Touch* touch) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

private:
    bool m_enabled = true;
    MenuItem* m_pressed = nullptr; // not retained: removeChild forgets it
    const Touch* m_touch = nullptr;
};

} // namespace eng
