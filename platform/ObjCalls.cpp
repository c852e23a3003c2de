#include "platform/ObjCalls.h"

#include "engine/Jni.h"
#include "engine/System.h"
#include "engine/Utf8.h"

#include <cstring>
#include <string>

#ifndef PLUMTARN_UNITY_ADS_ID
#error "the ad and store settings come from the build"
#endif

namespace {

const char kClass[] = "com/Velmora/ObjCalls";

// Module state; lives until the process ends.
char g_packageName[256] = {};
bool g_tablet = false;
bool g_bannerVisible = false;
std::time_t g_lastInterstitial = 0;
std::string g_deviceId;
std::string g_playerId;
std::string g_playerName;
ObjCalls::Clock g_clock = nullptr;
ObjCalls::LocalLeaderboard g_localLeaderboard = nullptr;

std::time_t Now() { return g_clock ? g_clock() : std::time(nullptr); }

// With a Java VM the Java host answers every call, also the ones it lacks a method for; without one the
// desktop answers.
bool OnDesktop() { return eng::jni::getJavaVM() == nullptr; }

// Looks the static method up (each time: the host may not have every method) and runs fn with it; the call's
// Java exception, if any, is cleared.
template <typename Fn>
bool WithMethod(const char* name, const char* signature, Fn fn) {
    return eng::jni::withStaticMethod(kClass, name, signature, fn);
}

void CallVoid(const char* name) {
    WithMethod(name, "()V", [](JNIEnv* env, jclass cls, jmethodID m) { env->CallStaticVoidMethod(cls, m); });
}

void CallBool(const char* name, bool value) {
    WithMethod(name, "(Z)V", [value](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE));
    });
}

void CallInt(const char* name, int value) {
    WithMethod(name, "(I)V", [value](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(value));
    });
}

int CallReturningInt(const char* name, int fallback) {
    int result = fallback;
    WithMethod(name, "()I", [&result](JNIEnv* env, jclass cls, jmethodID m) {
        result = env->CallStaticIntMethod(cls, m);
        if (env->ExceptionCheck()) result = 0;
    });
    return result;
}

// Replaces cache with the method's string; false (cache untouched) when the method is missing.
bool FetchString(const char* name, std::string& cache) {
    return WithMethod(name, "()Ljava/lang/String;", [&cache](JNIEnv* env, jclass cls, jmethodID m) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
        if (env->ExceptionCheck()) env->ExceptionClear();
        cache.clear();
        if (!text) return;
        if (const char* chars = env->GetStringUTFChars(text, nullptr)) {
            cache = chars;
            env->ReleaseStringUTFChars(text, chars);
        }
        env->DeleteLocalRef(text);
    });
}

// A Java string made from text; null text gives a null reference.
jstring NewString(JNIEnv* env, const char* text) { return text ? env->NewStringUTF(text) : nullptr; }

void DeleteString(JNIEnv* env, jstring s) {
    if (s) env->DeleteLocalRef(s);
}

void CallString(const char* name, const char* text) {
    WithMethod(name, "(Ljava/lang/String;)V", [text](JNIEnv* env, jclass cls, jmethodID m) {
        jstring s = NewString(env, text);
        env->CallStaticVoidMethod(cls, m, s);
        DeleteString(env, s);
    });
}

void CallIntStringInt(const char* name, int a, const char* text, int b) {
    WithMethod(name, "(ILjava/lang/String;I)V", [a, text, b](JNIEnv* env, jclass cls, jmethodID m) {
        jstring s = NewString(env, text);
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(a), s, static_cast<jint>(b));
        DeleteString(env, s);
    });
}

void CopyPackageName(JNIEnv* env, jstring name) {
    if (!name) {
        ObjCalls::SetPackageName("");
        return;
    }
    const char* chars = env->GetStringUTFChars(name, nullptr);
    ObjCalls::SetPackageName(chars ? chars : "");
    if (chars) env->ReleaseStringUTFChars(name, chars);
}

} // namespace

void ObjCalls::SetClock(Clock clock) { g_clock = clock; }

void ObjCalls::SetLocalLeaderboard(LocalLeaderboard show) { g_localLeaderboard = show; }

void ObjCalls::SetPackageName(const char* name) {
    // Cut where a whole character ends: a name cut inside a character would not be UTF-8 any more.
    const std::string kept = eng::utf8Prefix(name ? name : "", sizeof g_packageName - 1);
    std::memcpy(g_packageName, kept.c_str(), kept.size() + 1);
}

void ObjCalls::Reset() {
    g_packageName[0] = '\0';
    g_tablet = false;
    g_bannerVisible = false;
    g_lastInterstitial = 0;
    g_deviceId.clear();
    g_playerId.clear();
    g_playerName.clear();
    g_clock = nullptr;
}

const char* ObjCalls::GetPackageName() { return g_packageName; }

bool ObjCalls::isTablet() { return g_tablet; }

bool ObjCalls::IsConnectionAvailable() { return true; }

bool ObjCalls::IsGameCenterAvailable() { return true; }

void ObjCalls::CheckAppUpdate(bool) {}

void ObjCalls::AuthenticateLocalUser() { CallVoid("onGameCenterInit"); }

void ObjCalls::ADS_Init() {
    g_lastInterstitial = Now();
    CallVoid("onADS_Init");
    WithMethod("onAdmobInit", "(IIZ)V", [](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, jint(8), jint(0), jboolean(JNI_FALSE));
    });
    CallInt("onMediumAdsInit", 4);
}

void ObjCalls::AdsBannerInit(int /*position*/, int offset, bool flag) {
    // The banner always sits at position code 8.
    WithMethod("onAdmobInit", "(IIZ)V", [offset, flag](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, jint(8), static_cast<jint>(offset),
                                  static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
    });
}

void ObjCalls::AdsBannerShutdown() { CallVoid("onAdmobShutdown"); }

void ObjCalls::AdsBannerVisibled(bool visible) {
    g_bannerVisible = visible; // kept even when the host lacks the method
    CallBool("onAdmobVisibled", visible);
}

bool ObjCalls::AdsBannerIsVisibled() { return g_bannerVisible; }

void ObjCalls::MediumAdsInit(int /*position*/) { CallInt("onMediumAdsInit", 4); }

void ObjCalls::MediumAdsShutdown() { CallVoid("onMediumAdsShutdown"); }

void ObjCalls::MediumAdsVisibled(bool visible) { CallBool("onMediumAdsVisibled", visible); }

void ObjCalls::ADS_ShowInterstitial(int wait) {
    if (Now() < g_lastInterstitial + wait) return; // too soon since the last one
    // Nothing cached yet: the wait is left alone so the next call asks again.
    if (!ADS_HasInterstitialCached()) return;
    CallVoid("onCB_Show");
    g_lastInterstitial = Now();
}

bool ObjCalls::ADS_HasInterstitialCached() { return CallReturningInt("onCB_HasCache", 0) == 1; }

void ObjCalls::ADS_ResetInterstitialWaittime() { g_lastInterstitial = Now(); }

void ObjCalls::SleepEnabled(bool enabled) { CallBool("onSleepEnabled", enabled); }

void ObjCalls::OpenURL(const char* url) {
    if (!OnDesktop()) CallString("onCallOpenUrl", url);
    else if (url) eng::openLink(url);
}

void ObjCalls::SendMailTo(const char* first, const char* second) {
    WithMethod("onSendMail", "(Ljava/lang/String;Ljava/lang/String;)V",
               [first, second](JNIEnv* env, jclass cls, jmethodID m) {
                   jstring a = NewString(env, first);
                   jstring b = NewString(env, second);
                   env->CallStaticVoidMethod(cls, m, a, b);
                   DeleteString(env, a);
                   DeleteString(env, b);
               });
}

const char* ObjCalls::GetDeviceID() {
    FetchString("getUniquePsuedoID", g_deviceId);
    return g_deviceId.c_str();
}

int ObjCalls::RequestReview() { return CallReturningInt("onRequestReview", 0) == 1 ? 1 : 0; }

const char* ObjCalls::GetPlayerID() {
    FetchString("onGetPlayerID", g_playerId);
    return g_playerId.empty() ? nullptr : g_playerId.c_str();
}

const char* ObjCalls::GetPlayerName() {
    if (OnDesktop()) g_playerName = eng::accountName();
    else FetchString("onGetPlayerName", g_playerName);
    return g_playerName.empty() ? nullptr : g_playerName.c_str();
}

void ObjCalls::CloseGameCenter() { CallVoid("onCloseGameCenter"); }

void ObjCalls::ShowAchievement() { CallVoid("onShowAchievement"); }

void ObjCalls::ShowLeaderboard() {
    if (!OnDesktop()) CallVoid("onShowLeaderboards");
    else if (g_localLeaderboard) g_localLeaderboard();
}

void ObjCalls::ReportScore(int score, const char* boardId) { CallIntStringInt("onReportScore", score, boardId, 0); }

void ObjCalls::ReportAchievement(int value, const char* achievementId) {
    CallIntStringInt("onReportAchievement", value, achievementId, 1);
}

void ObjCalls::ShowMoreApps() { OpenURL(PLUMTARN_STORE_DEV_URL PLUMTARN_STORE_DEV_ID); }

extern "C" {

JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_onCreate(JNIEnv* env, jclass, jstring packageName, jboolean isTablet) {
    CopyPackageName(env, packageName);
    g_tablet = isTablet != 0;
    ObjCalls::AuthenticateLocalUser();
    ObjCalls::ADS_Init();
}

JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_SetPackageName(JNIEnv* env, jclass, jstring packageName) {
    CopyPackageName(env, packageName);
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetUnityAdsID(JNIEnv* env, jclass) {
    return env->NewStringUTF(PLUMTARN_UNITY_ADS_ID);
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobAppID(JNIEnv* env, jclass) {
    return env->NewStringUTF(PLUMTARN_ADMOB_APP_ID);
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobID(JNIEnv* env, jclass) {
    return env->NewStringUTF(PLUMTARN_ADMOB_BANNER_ID);
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobFS(JNIEnv* env, jclass) {
    return env->NewStringUTF(PLUMTARN_ADMOB_FS_ID);
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetAdmobReward(JNIEnv* env, jclass) {
    return env->NewStringUTF(""); // no rewarded-video unit
}

JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetRewardVideoEnabled(JNIEnv*, jclass) { return 0; }

JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetInterstitialEnabled(JNIEnv*, jclass) { return 1; }

} // extern "C"
