/*
 * Carries calls both ways between the core and a Java class over JNI. Each public method picks a
 * helper by the shape of its arguments and result; the helper hands WithMethod a lambda, which
 * makes the actual Java call once the method id is found. Strings going out live as local
 * references inside that lambda, and results come back through a local variable it captures by
 * reference. In the other direction, the exports at the end copy the package name into a
 * std::string for ObjCalls, or answer the host's questions with constants and ad ids set by the
 * build.
 */
#include "platform/java/JavaCalls.h"

#include "engine/backend/java/Jni.h"
#include "platform/ObjCalls.h"

#include <string>

#ifndef PLUMTARN_UNITY_ADS_ID
#error "the ad settings come from the build"
#endif

namespace {

// Slashes, as JNI lookup wants them. The exports below spell the same class with underscores in
// their names, so moving or renaming the Java class means changing both.
const char kClass[] = "com/Velmora/ObjCalls";

// Looks the static method up (each time: the host may not have every method) and runs fn with it; the call's
// Java exception, if any, is cleared.
template <typename Fn>
bool WithMethod(const char* name, const char* signature, Fn fn) {
    // The returned bool goes unused by the callers here: they tell a missing method by their
    // result keeping its starting value.
    return eng::jni::withStaticMethod(kClass, name, signature, fn);
}

// The JNI call takes variable arguments, which the compiler does not check against the signature,
// so each value is converted to its JNI type first.
jboolean Bool(bool value) { return static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE); }

void CallVoid(const char* name) {
    // The signature is part of the lookup: a Java method of this name with parameters or a result
    // is not found, and the call does nothing.
    WithMethod(name, "()V", [](JNIEnv* env, jclass cls, jmethodID m) { env->CallStaticVoidMethod(cls, m); });
}

void CallBool(const char* name, bool value) {
    WithMethod(name, "(Z)V",
               [value](JNIEnv* env, jclass cls, jmethodID m) { env->CallStaticVoidMethod(cls, m, Bool(value)); });
}

void CallInt(const char* name, int value) {
    WithMethod(name, "(I)V", [value](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(value));
    });
}

// 0 when the method is missing or throws.
int CallReturningInt(const char* name) {
    // Set before the lookup because the lambda never runs when the method is missing.
    int result = 0;
    WithMethod(name, "()I", [&result](JNIEnv* env, jclass cls, jmethodID m) {
        result = env->CallStaticIntMethod(cls, m);
        // After an exception the returned value means nothing, so it is replaced. The exception
        // itself is left for WithMethod to clear.
        if (env->ExceptionCheck()) result = 0;
    });
    return result;
}

// The method's string (empty for null or an exception); none when the method is missing.
std::optional<std::string> CallReturningString(const char* name) {
    std::optional<std::string> result;
    WithMethod(name, "()Ljava/lang/String;", [&result](JNIEnv* env, jclass cls, jmethodID m) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, m));
        // Cleared here instead of being left to WithMethod, since GetStringUTFChars must not be
        // called while an exception is pending.
        if (env->ExceptionCheck()) env->ExceptionClear();
        // Comes before the null test: from here on the method counts as found, so a null string
        // gives an empty text and not "none".
        result.emplace();
        if (!text) return;
        // The characters belong to the VM and are valid only until released, hence the copy first.
        // If the VM can't provide them, the result stays empty.
        if (const char* chars = env->GetStringUTFChars(text, nullptr)) {
            *result = chars;
            env->ReleaseStringUTFChars(text, chars);
        }
        // Freed at once, because a native thread that doesn't return to Java would otherwise keep
        // gathering local references.
        env->DeleteLocalRef(text);
    });
    return result;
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
        // Reached even when the call threw; DeleteLocalRef is one of the few JNI functions allowed
        // with an exception pending.
        DeleteString(env, s);
    });
}

void CallIntStringInt(const char* name, int a, const char* text, int b) {
    // The argument order in the call below must follow this signature: int, string, int.
    WithMethod(name, "(ILjava/lang/String;I)V", [a, text, b](JNIEnv* env, jclass cls, jmethodID m) {
        jstring s = NewString(env, text);
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(a), s, static_cast<jint>(b));
        DeleteString(env, s);
    });
}

// The package name the host passed, as a C string for the bridge ("" for null).
std::string PackageName(JNIEnv* env, jstring name) {
    if (!name) return "";
    const char* chars = env->GetStringUTFChars(name, nullptr);
    // Copied before the release, so the returned string no longer depends on the Java one.
    // Characters the VM can't provide count as an empty name.
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(name, chars);
    return out;
}

} // namespace

void JavaCalls::onGameCenterInit() { CallVoid("onGameCenterInit"); }

void JavaCalls::onCloseGameCenter() { CallVoid("onCloseGameCenter"); }

void JavaCalls::onShowAchievement() { CallVoid("onShowAchievement"); }

void JavaCalls::onShowLeaderboards() { CallVoid("onShowLeaderboards"); }

void JavaCalls::onReportScore(int score, const char* boardId, int kind) {
    CallIntStringInt("onReportScore", score, boardId, kind);
}

void JavaCalls::onReportAchievement(int value, const char* achievementId, int kind) {
    CallIntStringInt("onReportAchievement", value, achievementId, kind);
}

// Callers can tell "no such method" (none) from "no name to give" (an empty string).
std::optional<std::string> JavaCalls::onGetPlayerID() { return CallReturningString("onGetPlayerID"); }

std::optional<std::string> JavaCalls::onGetPlayerName() { return CallReturningString("onGetPlayerName"); }

void JavaCalls::onADS_Init() { CallVoid("onADS_Init"); }

void JavaCalls::onAdmobInit(int position, int offset, bool flag) {
    // No helper has this shape, so the signature is written out here and must match the three
    // arguments in order.
    WithMethod("onAdmobInit", "(IIZ)V", [position, offset, flag](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(position), static_cast<jint>(offset), Bool(flag));
    });
}

void JavaCalls::onAdmobShutdown() { CallVoid("onAdmobShutdown"); }

void JavaCalls::onAdmobVisibled(bool visible) { CallBool("onAdmobVisibled", visible); }

void JavaCalls::onMediumAdsInit(int position) { CallInt("onMediumAdsInit", position); }

void JavaCalls::onMediumAdsShutdown() { CallVoid("onMediumAdsShutdown"); }

void JavaCalls::onMediumAdsVisibled(bool visible) { CallBool("onMediumAdsVisibled", visible); }

// A 0 may be Java's own answer or stand for a missing or failed method; the caller can't tell
// which.
int JavaCalls::onCB_HasCache() { return CallReturningInt("onCB_HasCache"); }

void JavaCalls::onCB_Show() { CallVoid("onCB_Show"); }

void JavaCalls::onSleepEnabled(bool enabled) { CallBool("onSleepEnabled", enabled); }

void JavaCalls::onCallOpenUrl(const char* url) { CallString("onCallOpenUrl", url); }

void JavaCalls::onSendMail(const char* first, const char* second) {
    WithMethod("onSendMail", "(Ljava/lang/String;Ljava/lang/String;)V",
               [first, second](JNIEnv* env, jclass cls, jmethodID m) {
                   // Two separate references, each freed below. A null argument reaches Java as
                   // null, not as an empty string.
                   jstring a = NewString(env, first);
                   jstring b = NewString(env, second);
                   env->CallStaticVoidMethod(cls, m, a, b);
                   DeleteString(env, a);
                   DeleteString(env, b);
               });
}

std::optional<std::string> JavaCalls::getUniquePsuedoID() { return CallReturningString("getUniquePsuedoID"); }

int JavaCalls::onRequestReview() { return CallReturningInt("onRequestReview"); }

extern "C" {

// The VM finds this export by its name, built from package, class and method; the second parameter
// is a jclass because the Java method is static.
JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_onCreate(JNIEnv* env, jclass, jstring packageName, jboolean isTablet) {
    // The temporary string lives to the end of this statement, so the pointer is good only during
    // the call.
    ObjCalls::onCreate(PackageName(env, packageName).c_str(), isTablet != 0);
}

JNIEXPORT void JNICALL Java_com_Velmora_ObjCalls_SetPackageName(JNIEnv* env, jclass, jstring packageName) {
    ObjCalls::SetPackageName(PackageName(env, packageName).c_str());
}

JNIEXPORT jstring JNICALL Java_com_Velmora_ObjCalls_GetUnityAdsID(JNIEnv* env, jclass) {
    // Returns a fresh local reference, which the VM releases after handing it to the Java caller.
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

// Declared as jint, so the Java side must declare an int result, not a boolean.
JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetRewardVideoEnabled(JNIEnv*, jclass) { return 0; }

JNIEXPORT jint JNICALL Java_com_Velmora_ObjCalls_GetInterstitialEnabled(JNIEnv*, jclass) { return 1; }

} // extern "C"
