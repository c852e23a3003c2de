#pragma once
// The one bridge between the core and its host (on Android the Java class com/Velmora/ObjCalls): ads, game
// services, review, links, mail and the package name. Each operation keeps the bridge's own values (the package
// name, the tablet flag, the banner flag, the interstitial wait, the fetched strings) and calls the host that is
// installed (ObjCallsHost): on Android each call becomes the Java method of its name; the desktop answers links,
// the player's name and the leaderboard. With no host installed every call is a no-op with its default result.
#include <ctime>

class ObjCallsHost;

class ObjCalls {
public:
    static void AuthenticateLocalUser();

    static void ADS_Init();
    static void AdsBannerInit(int position, int offset, bool flag);
    static void AdsBannerShutdown();
    static void AdsBannerVisibled(bool visible);
    static bool AdsBannerIsVisibled();
    static void MediumAdsInit(int position);
    static void MediumAdsShutdown();
    static void MediumAdsVisibled(bool visible);
    // Shows a cached full-screen ad unless one was shown (or the wait was reset) less than wait seconds ago.
    static void ADS_ShowInterstitial(int wait);
    static bool ADS_HasInterstitialCached();
    static void ADS_ResetInterstitialWaittime();

    static void SleepEnabled(bool enabled);
    static void OpenURL(const char* url);
    static void SendMailTo(const char* first, const char* second);
    static const char* GetDeviceID();
    static int RequestReview();
    // Null, not empty, while the player is unknown.
    static const char* GetPlayerID();
    static const char* GetPlayerName();
    static void CloseGameCenter();
    static void ShowAchievement();
    static void ShowLeaderboard();
    static void ReportScore(int score, const char* boardId);
    static void ReportAchievement(int value, const char* achievementId);
    static void ShowMoreApps();

    static const char* GetPackageName();
    static bool isTablet();
    static bool IsConnectionAvailable();
    static bool IsGameCenterAvailable();
    static void CheckAppUpdate(bool);

    // Keeps at most 255 bytes of the name (what the Java side's calls do), never half a character.
    static void SetPackageName(const char* name);
    // What the host does once when it starts (the Java host's onCreate): records the package name and the
    // tablet flag, signs in and starts the ads.
    static void onCreate(const char* packageName, bool isTablet);
    // Every value the bridge keeps back to its start, as in a new process (no host installed).
    static void Reset();

    // The host that answers every call (not owned; it outlives the calls); null installs none.
    static void SetHost(ObjCallsHost* host);

    // The clock of the interstitial wait; null restores the C library's time. Tests drive it.
    using Clock = std::time_t (*)();
    static void SetClock(Clock clock);
};
