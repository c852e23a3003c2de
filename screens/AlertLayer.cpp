/*
 * Builds two kinds of modal layer: a message with buttons, and a countdown in two steps. For a
 * message, init puts the text and buttons into one menu; a tapped button goes through alertFunc to
 * Answer, which tells the delegate, then fades the menu and removes the layer. The countdown uses
 * neither menu nor buttons: each of its nodes ends its action in CallbackCountdown, which reads
 * the node's tag as the number of steps left. Both paths drop the delegate pointer once the answer
 * is given. The layer takes touches from onEnter until onExit.
 */
#include "screens/AlertLayer.h"

#include "animation/SprX_Manager.h"
#include "animation/SpriterNode.h"
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

#include <cstdint>

namespace {

const float kFadeTime = 0.3f;
const float kButtonY = 160;
// Distance of each button from the centre: on a window 480 wide, Cancel stands at 140 and OK at
// 340.
const float kButtonSpread = 100;
const float kMessageY = 300;
const float kCountdownFadeIn = 0.5f;
// The countdown's length is this plus the two times below: 1.3 + 0.3 + 1.0 = 2.6 s.
const float kReadyTime = 1.3f;
const float kGoShrinkTime = 0.3f;
const float kGoHoldTime = 1.0f;
const eng::Color3B kCaptionColour(204, 102, 71);

// The pointer only carries a number and must never be dereferenced. The user data keeps the
// dialog's tag even after Answer has changed the tag to -1.
void* TagAsUserData(int tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(tag)); }

} // namespace

AlertLayer* AlertLayer::create(const char* title, const char* text, int tag, AlertDelegate* delegate, AlertType type,
                               eng::TextAlignment alignment) {
    return eng::createWith<AlertLayer>(
        [&](AlertLayer* alert) { return alert->init(title, text, tag, delegate, type, alignment); });
}

bool AlertLayer::init(const char* /*title*/, const char* text, int tag, AlertDelegate* delegate, AlertType type,
                      eng::TextAlignment /*alignment*/) {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    m_delegate = delegate;
    m_alertType = type;
    // A std::string can't be built from a null pointer, so null becomes an empty message.
    m_text = text ? text : "";
    setTag(tag);

    // The mask only darkens. Touches are blocked by the layer itself, so a missing picture doesn't
    // open the screen beneath.
    if (eng::Sprite* mask = CreateSpriteA("Mask.png", false)) {
        const eng::Size size = mask->getContentSize();
        mask->setPosition(win.width * 0.5f, win.height * 0.5f);
        if (size.width > 0 && size.height > 0) {
            // Stretched to 50 units more than the window in width and height: a picture 10 wide on
            // a 480 window gets scale 53. The test above avoids dividing by zero.
            mask->setScaleX((win.width + 50) / size.width);
            mask->setScaleY((win.height + 50) / size.height);
        }
        mask->setOpacity(200);
        addChild(mask, 0, kMaskTag);
    }

    eng::Menu* menu = eng::Menu::create();
    // At the origin, so the positions of the items are window coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 0, kMenuTag);
    // An item without a callback that carries the message, which makes the text part of the menu
    // that Answer fades out.
    eng::MenuItem* holder = eng::MenuItem::create();
    holder->setPosition(0, 0);
    menu->addChild(holder);

    const LocalizedString* strings = LocalizedString::Share();
    eng::LabelBMFont* message = eng::LabelBMFont::create(m_text.c_str(), strings ? strings->GetFont(false) : "",
                                                         win.width - 100, eng::TextAlignment::Left);
    message->setPosition(win.width * 0.5f, kMessageY);
    message->setColor(eng::Color3B::white());
    holder->addChild(message);

    auto placeButton = [&](const char* picture, int buttonTag, float x) {
        // The button's tag, set below, is all that Answer learns about the tap. A button that
        // can't be created is left out.
        eng::MenuItemLabel* button = CreateButton(picture, "", "", kCaptionColour, this, &AlertLayer::alertFunc);
        if (!button) return;
        button->setTag(buttonTag);
        button->setPosition(x, kButtonY);
        menu->addChild(button);
    };
    switch (m_alertType) {
    case ALERT_OK_CANCEL:
        placeButton("Button_Cancel.png", kCancelTag, win.width * 0.5f - kButtonSpread);
        placeButton("Button_OK.png", kOkTag, win.width * 0.5f + kButtonSpread);
        break;
    case ALERT_OK: placeButton("Button_OK.png", kOkTag, win.width * 0.5f); break;
    case ALERT_CANCEL: placeButton("Button_Cancel.png", kCancelTag, win.width * 0.5f); break;
    default: // a notice without buttons: its screen removes it
        break;
    }

    setUserData(TagAsUserData(tag));
    // Only the menu starts transparent and fades in; the mask is there at once.
    menu->setOpacity(0);
    menu->runAction(eng::Sequence::create(eng::FadeIn::create(kFadeTime)));
    return true;
}

void AlertLayer::alertFunc(eng::Ref* sender) {
    // A null sender or one that is not a node fails the cast and is ignored.
    if (auto* node = dynamic_cast<eng::Node*>(sender)) Answer(node->getTag());
}

void AlertLayer::Answer(int buttonTag) {
    // The delegate may take the dialog's screen down while it answers; the dialog stays alive to finish here.
    retain();
    autorelease();
    if (m_delegate) {
        // Called while the dialog still has its own tag, which the delegate needs to tell its
        // dialogs apart.
        if (buttonTag == kOkTag) m_delegate->onAlertOk(this);
        else if (buttonTag == kCancelTag) m_delegate->onAlertCancel(this);
    }
    PlayEffect("click.mp3");
    // Answered once: a second tap during the fade-out finds a dialog that no longer answers.
    setTag(-1);
    m_delegate = nullptr;
    if (eng::Node* menu = getChildByTag(kMenuTag)) {
        if (auto* m = dynamic_cast<eng::Menu*>(menu)) m->setEnabled(false);
        // The fade runs on the menu and ends by removing the whole layer. Until then the layer
        // stays registered and goes on blocking touches.
        menu->runAction(eng::Sequence::create(eng::FadeOut::create(kFadeTime),
                                              eng::CallFunc::create([this] { removeFromParentAndCleanup(true); })));
    }
}

AlertLayer* AlertLayer::CreateCountdown(int /*unused*/, int tag, AlertDelegate* delegate) {
    // Uses the plain layer's init, so the countdown has no mask, menu or message.
    AlertLayer* alert = eng::createWith<AlertLayer>(&eng::Layer::init);
    if (!alert) return nullptr;
    alert->m_delegate = delegate;
    alert->setTag(tag);
    alert->setUserData(TagAsUserData(tag));

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    SpriterNode* ready = SprX_Manager::Share() ? SprX_Manager::Share()->GetSprX("Ready_Go.scml", "Ready_Go") : nullptr;
    // Without the animation an empty node keeps the timing, so the level still starts.
    eng::Node* first = ready ? static_cast<eng::Node*>(ready) : eng::Sprite::create();
    if (ready) ready->Play("Ready");
    first->setPosition(win.width * 0.5f, win.height * 0.5f);
    alert->addChild(first, 0, kCountdownFirstTag);
    first->runAction(eng::FadeIn::create(kCountdownFadeIn));
    // Runs alongside the fade above, so the 0.5 s fade falls within the 1.3 s wait and adds
    // nothing to it.
    first->runAction(eng::Sequence::create(eng::DelayTime::create(kReadyTime),
                                           eng::CallFuncN::create(&AlertLayer::CallbackCountdown)));
    return alert;
}

void AlertLayer::CallbackCountdown(eng::Node* sender) {
    if (!sender) return;
    auto* alert = dynamic_cast<AlertLayer*>(sender->getParent());
    if (!alert) return;
    // Both may be removed below while the action that called here is still running: keep them to frame end.
    alert->retain();
    alert->autorelease();
    sender->retain();
    sender->autorelease();
    // Trace: the first node has tag 1, so n is 0 and "Go" is added with tag 0; when that one calls
    // back, n is -1 and the countdown answers.
    const int n = sender->getTag() - 1;
    if (n < 0) {
        AlertDelegate* delegate = alert->m_delegate;
        // Cleared before the call, so the answer can't be given twice even if the delegate comes
        // back here.
        alert->m_delegate = nullptr;
        if (delegate) delegate->onAlertOk(alert);
        alert->removeFromParentAndCleanup(true);
        return;
    }
    sender->removeFromParentAndCleanup(true);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Node* go = CreateSpriteA("Go.png", false);
    if (!go) go = eng::Sprite::create();
    // Starts at double size and shrinks to normal in 0.3 s while fading in, then holds for 1 s.
    go->setScale(2);
    go->setOpacity(0);
    go->setPosition(win.width * 0.5f, win.height * 0.5f);
    alert->addChild(go, 0, n);
    go->runAction(eng::FadeIn::create(kCountdownFadeIn));
    go->runAction(eng::Sequence::create(eng::ScaleTo::create(kGoShrinkTime, 1.0f), eng::DelayTime::create(kGoHoldTime),
                                        eng::CallFuncN::create(&AlertLayer::CallbackCountdown)));
}

void AlertLayer::registerWithTouchDispatcher() {
    // The last argument swallows each touch the layer claims; together with ccTouchBegan returning
    // true, this is what blocks the screen beneath.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void AlertLayer::onEnter() {
    // Registered before the children enter, so the dialog's own menu (same priority, registered later) is
    // asked first and everything of lower rank never sees the touch.
    registerWithTouchDispatcher();
    eng::Layer::onEnter();
}

void AlertLayer::onExit() {
    // Undoes onEnter's registration, so the dispatcher keeps no pointer to a layer that has left
    // the stage.
    eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    eng::Layer::onExit();
}

bool AlertLayer::ccTouchBegan(eng::Touch* /*touch*/) { return true; }

void AlertLayer::ccTouchEnded(eng::Touch* /*touch*/) {}
