#pragma once
// The other side of the bridge: what answers when ObjCalls calls the host. One operation for each static method
// of the Java host's class com/Velmora/ObjCalls, under that method's name, with the arguments ObjCalls sends it.
// A host installs its implementation before the game starts (ObjCalls::SetHost): the Java host the one that calls
// those methods in the Java VM (platform/java/JavaCalls.h), the desktop the one that answers what a desktop can
// (platform/DesktopCalls.h). What an operation does here is what the core sees of a host that lacks the method:
// nothing, 0, or no string.
#include <optional>
#include <string>

class ObjCallsHost {
public:
    virtual ~ObjCallsHost() = default;

    // Game services: sign-in, the leaderboard and achievements, the player.
    virtual void onGameCenterInit() {}
    virtual void onCloseGameCenter() {}
    virtual void onShowAchievement() {}
    virtual void onShowLeaderboards() {}
    virtual void onReportScore(int /*score*/, const char* /*boardId*/, int /*kind*/) {}
    virtual void onReportAchievement(int /*value*/, const char* /*achievementId*/, int /*kind*/) {}
    // A string method's answer: empty when the host answered null.
    virtual std::optional<std::string> onGetPlayerID() { return std::nullopt; }
    virtual std::optional<std::string> onGetPlayerName() { return std::nullopt; }

    // Ads: the banner, the medium ad, the full-screen (interstitial) ad.
    virtual void onADS_Init() {}
    virtual void onAdmobInit(int /*position*/, int /*offset*/, bool /*flag*/) {}
    virtual void onAdmobShutdown() {}
    virtual void onAdmobVisibled(bool /*visible*/) {}
    virtual void onMediumAdsInit(int /*position*/) {}
    virtual void onMediumAdsShutdown() {}
    virtual void onMediumAdsVisibled(bool /*visible*/) {}
    virtual int onCB_HasCache() { return 0; }
    virtual void onCB_Show() {}

    // The device: sleep, links, mail, its id, the store's review.
    virtual void onSleepEnabled(bool /*enabled*/) {}
    virtual void onCallOpenUrl(const char* /*url*/) {}
    virtual void onSendMail(const char* /*first*/, const char* /*second*/) {}
    virtual std::optional<std::string> getUniquePsuedoID() { return std::nullopt; }
    virtual int onRequestReview() { return 0; }
};
