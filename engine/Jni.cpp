/*
 * Keeps the process's Java VM and uses it to get a JNI environment for the calling thread and to
 * look up static Java methods; setJavaVM has to come first, or lookups fail.
 */
#include "engine/Jni.h"

namespace eng {
namespace jni {

namespace {
JavaVM* g_vm = nullptr;
}

void setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* getJavaVM() { return g_vm; }

JNIEnv* getEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    // A thread the VM does not know yet is attached here.
    if (rc == JNI_EDETACHED) {
        if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return env;
}

bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName, const char* signature) {
    info = JniMethodInfo{};
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(className);
    if (!cls) {
        // A failed lookup leaves a Java exception pending, which must be cleared before further
        // JNI calls.
        env->ExceptionClear();
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    // The local class reference passes to the caller.
    info.classID = cls;
    info.methodID = method;
    return true;
}

} // namespace jni
} // namespace eng
