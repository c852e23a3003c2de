/*
 * Turns touches on a menu into presses and activations of its items, and lets items show their
 * state by swapping pictures or by zooming and tinting a label. Menu tracks one touch at a time:
 * ccTouchBegan picks the item, ccTouchMoved selects or unselects it as the finger comes and goes,
 * and ccTouchEnded clears the tracking before it activates. Callbacks may take items or the menu
 * itself off the screen, so the objects involved are retained around the call and pointers are
 * forgotten early.
 */
#include "engine/Menu.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

#include <algorithm>

namespace eng {

// --- plain item ------------------------------------------------------------------------------------------------

MenuItem* MenuItem::create() { return create(nullptr); }

MenuItem* MenuItem::create(Callback callback) {
    return createWith<MenuItem>(&MenuItem::initWithCallback, std::move(callback));
}

bool MenuItem::initWithCallback(Callback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    m_callback = std::move(callback);
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // The callback may remove this item (or the whole screen); keep it alive until the call returns.
    retain();
    // Calls a copy, because the callback may replace m_callback through setCallback and so destroy
    // the function while it runs.
    Callback cb = m_callback;
    cb(this);
    // This may destroy the item, so nothing after it may use a member.
    release();
}

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    const Size& s = getContentSize();
    // The test below includes the edges, so without this an item of no size would still be hit
    // exactly at its origin.
    if (s.width <= 0 || s.height <= 0) return false;
    // Testing in the item's own space takes its position, scale and rotation into account. An item
    // of 100 by 40 is hit at (100, 40) but not at (100.5, 40).
    Vec2 p = convertToNodeSpace(world);
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

// --- picture items ---------------------------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return createWith<MenuItemSprite>(&MenuItemSprite::initWithNormalSprite, normal, selected, disabled,
                                      std::move(callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    initWithCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Without this, setting the same node again would add it a second time and then remove it as
    // the old picture.
    if (image == slot) return;
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
    }
    // The slots are plain pointers to children, so the old picture must not be used once it is
    // removed.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // Clearing the normal picture keeps the last size, so the touch area stays.
    if (m_normal) setContentSize(m_normal->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = m_normal;
    // A disabled item without a disabled picture shows the normal one, even if it is also
    // selected. If the chosen slot is empty, nothing is shown.
    if (!m_enabled && m_disabled) shown = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage) shown = m_selectedImage;
    for (Node* n : {m_normal, m_selectedImage, m_disabled})
        if (n) n->setVisible(n == shown);
}

MenuItemImage* MenuItemImage::create() {
    return createWith<MenuItemImage>(&MenuItemImage::initWithNormalSprite, nullptr, nullptr, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const char* normalFile, const char* selectedFile, const char* disabledFile,
                                     Callback callback) {
    // A null or empty name leaves the slot empty without trying to load a file.
    auto load = [](const char* f) -> Node* { return f && *f ? Sprite::create(f) : nullptr; };
    return createWith<MenuItemImage>(&MenuItemImage::initWithNormalSprite, load(normalFile), load(selectedFile),
                                     load(disabledFile), std::move(callback));
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

// --- label button ----------------------------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    return createWith<MenuItemLabel>(&MenuItemLabel::initWithLabel, label, std::move(callback));
}

bool MenuItemLabel::initWithLabel(Node* label, Callback callback) {
    initWithCallback(std::move(callback));
    m_originalScale = 1;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == m_label) return;
    if (label) {
        // The label keeps its tag: screens find a caption again by it.
        addChild(label, label->getZOrder(), label->getTag());
        // With its corner on the item's origin, the label covers just the content rectangle that
        // takes touches.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
    }
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (m_label) {
        // Remembers the colour that setEnabled puts back when the item is enabled again.
        m_colorBackup = m_label->getColor();
        setContentSize(m_label->getContentSize());
    }
}

// The label does not tell the item when its text changes, so the size is compared before each hit
// test and each visit. The cast is needed because containsWorldPoint is const.
void MenuItemLabel::syncSize() const {
    if (m_label && m_label->getContentSize() != m_contentSize)
        const_cast<MenuItemLabel*>(this)->setContentSize(m_label->getContentSize());
}

bool MenuItemLabel::containsWorldPoint(const Vec2& world) const {
    syncSize();
    return MenuItem::containsWorldPoint(world);
}

void MenuItemLabel::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                          const Color3B& parentColor) {
    syncSize();
    MenuItem::visit(renderer, parentToWorld, parentOpacity, parentColor);
}

void MenuItemLabel::activate() {
    if (!m_enabled) return;
    // Ends any zoom and returns to the rest scale before the callback runs. On a tap this also
    // cuts short the shrink that unselected has just started.
    stopActionByTag(kZoomActionTag);
    setScale(m_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!m_enabled) return;
    MenuItem::selected();
    // Pressed again while shrinking, at scale 1.1 with a rest scale of 1, the item still grows to
    // 1.2; taking 1.1 as the rest scale would give 1.32 and creep up with each press.
    if (Action* zoom = getActionByTag(kZoomActionTag)) stopAction(zoom);
    else m_originalScale = getScale(); // not in the middle of a zoom: the current scale is the rest scale
    Action* grow = ScaleTo::create(kPressDuration, m_originalScale * kPressedScale);
    grow->setTag(kZoomActionTag);
    runAction(grow);
}

void MenuItemLabel::unselected() {
    if (!m_enabled) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* shrink = ScaleTo::create(kPressDuration, m_originalScale);
    shrink->setTag(kZoomActionTag);
    runAction(shrink);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // A second disabling must stop here, or the disabled colour would be saved as the backup and
    // the real one lost.
    if (m_enabled == enabled) return;
    if (m_label) {
        if (!enabled) {
            m_colorBackup = m_label->getColor();
            m_label->setColor(m_disabledColor);
        } else {
            m_label->setColor(m_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// --- menu ------------------------------------------------------------------------------------------------------

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* menu = createNode<Menu>();
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

bool Menu::init() {
    Layer::init();
    setPosition(0, 0);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Touch priority and swallowing are set ahead of enabling touch because registration reads
    // them.
    setTouchPriority(kHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    m_enabled = true;
    return true;
}

void Menu::alignItemsVertically(float padding) {
    // Starts one padding short because the loop adds one for each child. Three items 20 high with
    // padding 5 give 70, so the centres land at 25, 0 and -25. Hidden children take up room too.
    float height = -padding;
    for (Node* c : m_children) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : m_children) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* c : m_children) width += c->getContentSize().width * c->getScaleX() + padding;
    // Widths 40 and 60 with padding 10 give 110: the row runs from -55 to 55, with centres at -35
    // and 25. Placing by centres relies on the items' anchor of one half.
    float x = -width / 2;
    for (Node* c : m_children) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const Vec2& world = touch->getLocation();
    // Runs backwards so that the child drawn last is tried first. Hidden and disabled items are
    // passed over, which lets an item beneath them take the touch.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch) {
    // A second finger is refused while one touch is being followed.
    if (!m_enabled || !m_running || m_touch) return false;
    // A hidden menu stays registered while it runs, so visibility is checked here for the menu and
    // each of its ancestors.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    m_touch = touch;
    m_pressed = item;
    item->selected();
    return true;
}

void Menu::ccTouchMoved(Touch* touch) {
    if (touch != m_touch || !m_pressed) return;
    // Only the item the touch began on can be selected again; sliding onto another item selects
    // nothing. Being covered by a higher item counts as having left it.
    bool over = itemForTouch(touch) == m_pressed;
    // Calls only on a change, so moves within the item do not restart its zoom.
    if (over && !m_pressed->isSelected()) m_pressed->selected();
    else if (!over && m_pressed->isSelected()) m_pressed->unselected();
}

void Menu::ccTouchEnded(Touch* touch) {
    if (touch != m_touch) return;
    // Cleared before any item code runs, so a callback that removes the item or leaves the screen
    // finds no press in progress.
    m_touch = nullptr;
    MenuItem* pressed = m_pressed;
    m_pressed = nullptr;
    if (!pressed) return;
    // Decided before unselected and activate, which can change the item's scale.
    bool over = itemForTouch(touch) == pressed;
    if (pressed->isSelected()) pressed->unselected();
    if (over && m_enabled && pressed->isEnabled()) {
        // The callback may drop the last other reference to this menu.
        retain();
        pressed->activate();
        release();
    }
}

void Menu::ccTouchCancelled(Touch* touch) {
    if (touch != m_touch) return;
    m_touch = nullptr;
    if (m_pressed && m_pressed->isSelected()) m_pressed->unselected();
    m_pressed = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // m_touch is kept, so the menu follows the touch to its end, but nothing is activated then.
    if (child && child == m_pressed) m_pressed = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving in mid-press must not keep the item selected for the next time the menu is shown.
    if (m_pressed && m_pressed->isSelected()) m_pressed->unselected();
    m_pressed = nullptr;
    // The end of this touch may not arrive once the layer has withdrawn, and a leftover m_touch
    // would make ccTouchBegan refuse every later touch.
    m_touch = nullptr;
    Layer::onExit();
}

} // namespace eng
