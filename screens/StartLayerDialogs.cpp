// The title layer's third role, the dialogs: the exit confirmation and the more-games notice, and, as their
// AlertDelegate, what their answers do.
#include "app/Sound.h"
#include "data/LocalizedString.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "platform/ObjCalls.h"
#include "screens/StartLayer.h"
#include "screens/StartLayerParts.h"

using title::kClick;
using title::Win;

// The medium ad is turned on with the dialog, and both answers turn it off again.
void StartLayer::OpenExitDialog() {
    ObjCalls::MediumAdsVisibled(true);
    AlertLayer* alert = AlertLayer::create("", LocalizedString::Share()->GetString("MsgExit"), kExitDialogTag, this,
                                           ALERT_OK_CANCEL, eng::TextAlignment::Left);
    if (alert) addChild(alert);
}

void StartLayer::OpenMoreGamesDialog() {
    ObjCalls::MediumAdsVisibled(true);
    // The message is only blank lines; the readable text is a separate label added to the alert
    // below.
    AlertLayer* alert =
        AlertLayer::create("", " \n \n \n", kMoreGamesDialogTag, this, ALERT_OK, eng::TextAlignment::Left);
    if (!alert) return;
    addChild(alert, 0, kMoreGamesDialogTag);
    const eng::Size win = Win();
    // The label wraps at the window width less 40, so at 600 points in a 640 window.
    eng::LabelTTF* text = eng::LabelTTF::create(LocalizedString::Share()->GetString("msg_moregames"),
                                                LocalizedString::Share()->GetFont(true), 40,
                                                eng::Size(win.width - 40, 0), eng::TextAlignment::Left);
    text->setAnchorPoint(eng::Vec2(0.5f, 0));
    text->setPosition(win.width / 2, 220);
    alert->addChild(text);
}

// One handler answers for both dialogs and tells them apart by the alert's tag. A null alert gives
// -1, so only the click and the hiding of the ad remain.
void StartLayer::onAlertOk(AlertLayer* alert) {
    PlayEffect(kClick);
    ObjCalls::MediumAdsVisibled(false);
    const int tag = alert ? alert->getTag() : -1;
    if (tag == kExitDialogTag) eng::Director::getInstance()->end();
    else if (tag == kMoreGamesDialogTag) ObjCalls::ShowMoreApps();
}

// Cancelling needs no tag, since it does the same for any dialog.
void StartLayer::onAlertCancel(AlertLayer*) {
    PlayEffect(kClick);
    ObjCalls::MediumAdsVisibled(false);
}
