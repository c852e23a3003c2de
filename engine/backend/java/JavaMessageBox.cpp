/*
 * Routes the engine's message boxes to a static Java method, and to the log when that call does
 * not complete.
 */
#include "engine/backend/java/JavaMessageBox.h"

#include "engine/Log.h"
#include "engine/backend/java/Jni.h"

#include <string>

namespace eng {

void installJavaMessageBox(const char* className) {
    // Copied into a string that the handler captures, so the caller's pointer need not outlive
    // this call.
    const std::string cls = className ? className : kMessageBoxClass;
    setMessageBoxHandler([cls](const std::string& message, const std::string& title) {
        bool shown = false;
        jni::withStaticMethod(cls.c_str(), "showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V",
                              [&](JNIEnv* env, jclass c, jmethodID m) {
                                  jstring t = env->NewStringUTF(title.c_str());
                                  // Skipped when the title failed, since an exception is then
                                  // pending and JNI forbids creating another string.
                                  jstring text = t ? env->NewStringUTF(message.c_str()) : nullptr;
                                  if (text) {
                                      env->CallStaticVoidMethod(c, m, t, text);
                                      shown = !env->ExceptionCheck();
                                  }
                                  if (text) env->DeleteLocalRef(text);
                                  if (t) env->DeleteLocalRef(t);
                              });
        if (!shown) log("[%s] %s", title.c_str(), message.c_str());
    });
}

} // namespace eng
