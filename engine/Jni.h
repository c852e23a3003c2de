#pragma once
// What the core needs of the Java Native Interface: the Java VM pointer handed over at load time, an
// environment for the current thread, and static method lookup. Without a VM (the desktop) every lookup fails
// and callers fall back to their default results.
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
// The environment of the calling thread (attached when needed), or null without a VM.
JNIEnv* getEnv();
// Finds a static method; clears any pending Java exception and returns false when class or method is missing.
// On success the caller deletes info.classID (a local reference) when done.
bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName, const char* signature);
} // namespace jni

} // namespace eng
