#pragma once
// The engine's support for a Java host: the Java VM pointer its library load hook hands over, an environment
// for the current thread, and static method lookup, for the backends and the bridge that call into Java (the
// engine core knows no Java). Without a VM every lookup fails and callers fall back to their default results.
#include <jni.h>

namespace eng {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

namespace jni {
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
// The environment of the calling thread, or null without a VM. A thread the VM does not know yet is attached,
// and detached again when it ends.
JNIEnv* getEnv();
// Finds a static method; clears any pending Java exception and returns false when class or method is missing.
// On success the caller deletes info.classID (a local reference) when done.
bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName, const char* signature);

// Looks the static method up and runs fn(env, cls, method) with it, then clears whatever Java exception the
// call left: one left pending would surface in the next Java frame that runs (and end the host's activity).
// False, and fn not run, when there is no VM or the class or method is missing.
template <typename Fn>
bool withStaticMethod(const char* className, const char* methodName, const char* signature, Fn&& fn) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, className, methodName, signature)) return false;
    fn(info.env, info.classID, info.methodID);
    if (info.env->ExceptionCheck()) info.env->ExceptionClear();
    info.env->DeleteLocalRef(info.classID);
    return true;
}
} // namespace jni

} // namespace eng
