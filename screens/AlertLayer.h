#pragma once
// The modal dialog: added over a screen, it blocks every touch to what lies beneath, shows a message (with OK
// and/or Cancel) or the ready-go countdown, answers its delegate and then removes itself.
#include "engine/Label.h"
#include "engine/Layer.h"

#include <string>

namespace eng {
class Node;
class Ref;
} // namespace eng

class AlertLayer;

// A screen that opens dialogs derives from this and tells its dialogs apart by the dialog's tag (read it in the
// callback: the dialog re-tags itself -1 right after answering).
class AlertDelegate {
public:
    virtual ~AlertDelegate() = default;
    virtual void onAlertOk(AlertLayer* /*alert*/) {}
    virtual void onAlertCancel(AlertLayer* /*alert*/) {}
};

enum AlertType {
    ALERT_OK_CANCEL = 0, // Cancel left, OK right
    ALERT_OK = 1,
    ALERT_CANCEL = 2,
    // any other value: no buttons; the screen removes the dialog itself
};

class AlertLayer : public eng::Layer, public AlertDelegate {
public:
    static constexpr int kMenuTag = 1002;
    static constexpr int kMaskTag = 1003;
    static constexpr int kOkTag = 0; // button tags, which are also the answer
    static constexpr int kCancelTag = 1;
    static constexpr int kCountdownFirstTag = 1; // the ready-go animation node
    static constexpr int kTouchPriority = -128;

    // A confirmation dialog, for the caller to add to its screen with the z-order it needs. The title and the
    // alignment are accepted for the callers' convenience but not shown: the message is always left-aligned.
    // The delegate is not owned and must outlive the dialog.
    static AlertLayer* create(const char* title, const char* text, int tag, AlertDelegate* delegate, AlertType type,
                              eng::TextAlignment alignment = eng::TextAlignment::Left);
    using eng::Layer::init;
    bool init(const char* title, const char* text, int tag, AlertDelegate* delegate, AlertType type,
              eng::TextAlignment alignment);

    // The callback of every button of the dialog.
    void alertFunc(eng::Ref* sender);

    // The ready-go countdown: answers OK (only) about 2.6 s after it is created, then removes itself. The first
    // argument is unused.
    static AlertLayer* CreateCountdown(int unused, int tag, AlertDelegate* delegate);
    // Steps the countdown; `sender` is the node that just finished (a child of the dialog).
    static void CallbackCountdown(eng::Node* sender);

    // Blocks touches to everything beneath while the dialog is on the stage.
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(eng::Touch* touch) override;
    void ccTouchEnded(eng::Touch* touch) override;

    AlertType m_alertType = ALERT_OK_CANCEL;
    AlertDelegate* m_delegate = nullptr; // not owned
    std::string m_text;

private:
    // Tells the delegate (0 OK, 1 Cancel, other tags nothing), then fades out and removes itself.
    void Answer(int buttonTag);
};
