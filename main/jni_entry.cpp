// The native side of the engine's Java host: the library's load hook and the entry points the engine's Java
// renderer (class com.Velmora.engine.EngineRenderer) calls on its rendering thread.
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/Jni.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"
#include "screens/InitWorld.h"

#include <jni.h>

#include <chrono>
#include <memory>

namespace {

GameApp* g_app = nullptr;
std::unique_ptr<eng::Touch> g_touch;
std::chrono::steady_clock::time_point g_lastFrame;
bool g_firstFrame = true;

eng::Vec2 toDesign(float x, float y) { return eng::View::getInstance()->pixelToDesign(eng::Vec2(x, y)); }

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

// Called each time the GL surface is created.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeInit(JNIEnv*, jobject, jint w, jint h) {
    eng::Director* director = eng::Director::getInstance();
    if (director->getView()) {
        // The surface was lost and made again while the process lived. Our textures keep their pixels and are
        // uploaded again on first use, so telling the game is what remains to do.
        eng::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
        return;
    }
    eng::View::getInstance()->setFrameSize(float(w), float(h));
    GameApp::SetFirstScene(&InitWorld::scene);
    g_app = new GameApp();
    g_app->applicationDidFinishLaunching();
}

// One frame of the run loop.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeRender(JNIEnv*, jobject) {
    auto now = std::chrono::steady_clock::now();
    double dt = g_firstFrame ? 0.0 : std::chrono::duration<double>(now - g_lastFrame).count();
    g_firstFrame = false;
    g_lastFrame = now;
    eng::Director::getInstance()->mainLoop(dt);
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject) {
    if (g_app) g_app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject) {
    if (g_app) g_app->applicationWillEnterForeground();
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x,
                                                                                 jfloat y) {
    g_touch.reset(new eng::Touch(id, toDesign(x, y)));
    eng::Director::getInstance()->getTouchDispatcher()->touchBegan(g_touch.get());
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeTouchesMove(JNIEnv*, jobject, jint id, jfloat x,
                                                                                jfloat y) {
    if (!g_touch || g_touch->getID() != id) return;
    g_touch->moveTo(toDesign(x, y));
    eng::Director::getInstance()->getTouchDispatcher()->touchMoved(g_touch.get());
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id, jfloat x,
                                                                               jfloat y) {
    if (!g_touch || g_touch->getID() != id) return;
    g_touch->moveTo(toDesign(x, y));
    eng::Director::getInstance()->getTouchDispatcher()->touchEnded(g_touch.get());
    g_touch.reset();
}

// Key codes of the host: 4 is back, 82 is menu.
JNIEXPORT jboolean JNICALL Java_com_Velmora_engine_EngineRenderer_nativeKeyDown(JNIEnv*, jobject, jint key) {
    if (key == 4) eng::Director::getInstance()->getKeypadDispatcher()->dispatchBack();
    else if (key == 82) eng::Director::getInstance()->getKeypadDispatcher()->dispatchMenu();
    else return JNI_FALSE;
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeAccelerometer(JNIEnv*, jobject, jfloat x, jfloat y,
                                                                                  jfloat z, jlong timestamp) {
    eng::Acceleration a;
    a.x = x;
    a.y = y;
    a.z = z;
    a.timestamp = double(timestamp) / 1e9;
    eng::Director::getInstance()->getAccelerometer()->dispatch(a);
}

// For tests under a JVM: how many application objects the entry points made.
JNIEXPORT jint JNICALL Java_com_Velmora_engine_EngineRenderer_nativeAppCount(JNIEnv*, jclass) { return g_app ? 1 : 0; }

} // extern "C"
