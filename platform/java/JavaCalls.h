#pragma once
// The bridge's host on Android: each operation calls the static method of its name, with its signature, of the
// Java class com/Velmora/ObjCalls, looked up each time (the host may lack some) through the VM the library's load
// hook handed to the engine (engine/backend/java/Jni.h). A missing class or method does nothing and gives the
// default; an exception the call raises is cleared. The Java host's entry (main/jni_entry.cpp) installs it.
// Below it, the exports through which that class calls into the core.
#include "platform/ObjCallsHost.h"

#include <jni.h>

class JavaCalls : public ObjCallsHost {
public:
    void onGameCenterInit() override;
    void onCloseGameCenter() override;
    void onShowAchievement() override;
    void onShowLeaderboards() override;
    void onReportScore(int score, const char* boardId, int kind) override;
    void onReportAchievement(int value, const char* achievementId, int kind) override;
    std::optional<std::string> onGetPlayerID() override;
    std::optional<std::string> onGetPlayerName() override;

    void onADS_Init() override;
    void onAdmobInit(int position, int offset, bool flag) override;
    void onAdmobShutdown() override;
    void onAdmobVisibled(bool visible) override;
    void onMediumAdsInit(int position) override;
    void onMediumAdsShutdown() override;
    void onMediumAdsVisibled(bool visible) override;
    int onCB_HasCache() override;
    void onCB_Show() override;

    void onSleepEnabled(bool enabled) override;
    void onCallOpenUrl(const char* url) override;
    void onSendMail(const char* first, const char* second) override;
    std::optional<std::string> getUniquePsuedoID() override;
    int onRequestReview() override;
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
