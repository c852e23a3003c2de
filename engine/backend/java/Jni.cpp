#include "engine/backend/java/Jni.h"

namespace eng {
namespace jni {

namespace {
JavaVM* g_vm = nullptr;

// Detaches the thread it lives in when that thread ends. Only threads that getEnv attached have one: a thread
// the VM made, or one attached by someone else, is theirs to detach.
struct AttachedHere {
    ~AttachedHere() {
        if (g_vm) g_vm->DetachCurrentThread();
    }
};
} // namespace

void setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* getJavaVM() { return g_vm; }

JNIEnv* getEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_EDETACHED) {
        if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
        // A native thread left attached keeps its Java thread object alive and holds up the VM's shutdown.
        static thread_local AttachedHere detachAtExit;
        (void)detachAtExit;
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
    info.classID = cls;
    info.methodID = method;
    return true;
}

} // namespace jni
} // namespace eng
