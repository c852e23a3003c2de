#pragma once
// The one bridge between the core and the Java host (class com/Velmora/ObjCalls): ads, game services, review,
// links, mail and the package name. With a Java VM every call goes to Java. Without one (the desktop) the
// desktop answers what it can: links open through the host's link handler, the player's name is the account's,
// the leaderboard is the local one the game installs; every other call is a no-op with its default result.
#include <ctime>
#include <jni.h>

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
    // Every value the bridge keeps back to its start, as in a new process.
    static void Reset();

    // What the leaderboard button shows without a Java VM; null shows nothing.
    using LocalLeaderboard = void (*)();
    static void SetLocalLeaderboard(LocalLeaderboard show);

    // The clock of the interstitial wait; null restores the C library's time. Tests drive it.
    using Clock = std::time_t (*)();
    static void SetClock(Clock clock);
};

// Called by the Java host.
extern "C" {
JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_onCreate(JNIEnv* env, jclass cls, jstring packageName,
                                                          jboolean isTablet);
JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_SetPackageName(JNIEnv* env, jclass cls, jstring packageName);
JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetUnityAdsID(JNIEnv* env, jclass cls);
JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobAppID(JNIEnv* env, jclass cls);
JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobID(JNIEnv* env, jclass cls);
JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobFS(JNIEnv* env, jclass cls);
JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobReward(JNIEnv* env, jclass cls);
JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetRewardVideoEnabled(JNIEnv* env, jclass cls);
JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetInterstitialEnabled(JNIEnv* env, jclass cls);
}
