// The native side of the engine's Java host: the library's load hook (the VM for the engine, the bridge's Java
// answers installed) and the entry points the engine's Java renderer (class com.Velmora.engine.EngineRenderer)
// calls on its rendering thread. That thread holds the GL context the host made; the game draws into it with the
// OpenGL ES renderer and sounds through the host's class com.Velmora.engine.EngineSound
// (engine/backend/java/JavaAudio.h).
#include "app/GameApp.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/System.h"
#include "engine/Touch.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/java/JavaAudio.h"
#include "engine/backend/java/Jni.h"
#include "engine/backend/sdl/SdlCodecs.h"
#include "platform/ObjCalls.h"
#include "platform/java/JavaCalls.h"
#include "screens/InitWorld.h"

#include <dlfcn.h>
#include <jni.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

GameApp* g_app = nullptr;
eng::GlesRenderer* g_renderer = nullptr; // lives as long as the process, like the game
std::unique_ptr<eng::Touch> g_touch;
double g_lastFrame = 0;
bool g_firstFrame = true;

eng::Vec2 toDesign(float x, float y) { return eng::View::getInstance()->pixelToDesign(eng::Vec2(x, y)); }

// The folder this library was loaded from (empty when unknown): the packed resources ship next to it.
std::string libraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The surface's pixels: the view's frame (the design area keeps the size the launch chose; the show-all
// viewport follows) and what the renderer draws into.
void setSurfaceSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    eng::View::getInstance()->setFrameSize(float(width), float(height));
    if (g_renderer) g_renderer->setSurfaceSize(width, height);
}

// Draws with the context current now: the renderer is made the first time there is one, and after the host lost
// its context it makes its GL objects again (textures upload again when next drawn).
void useCurrentContext(int width, int height) {
    if (g_renderer) g_renderer->contextRecreated();
    else g_renderer = eng::GlesRenderer::create(width, height);
    eng::Director::getInstance()->setRenderer(g_renderer);
}

// One frame at `seconds` on a steady clock.
void frameAt(double seconds) {
    double dt = g_firstFrame ? 0.0 : seconds - g_lastFrame;
    g_firstFrame = false;
    g_lastFrame = seconds;
    eng::Director::getInstance()->mainLoop(dt > 0 ? dt : 0.0);
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    // Before anything of the host runs: its activity's onCreate already calls the bridge.
    static JavaCalls java;
    ObjCalls::SetHost(&java);
    eng::FileUtils::getInstance()->setArchiveDirectory(libraryFolder());
    return JNI_VERSION_1_4;
}

// Called each time the GL surface is created, with its context current.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeInit(JNIEnv*, jobject, jint w, jint h) {
    eng::Director* director = eng::Director::getInstance();
    if (director->getView()) {
        // The context was lost and made again while the process lived. Our textures keep their pixels, so the
        // renderer's own objects are what must be made again; the running scene carries on. The host's
        // "event_come_to_foreground" is still posted, for whoever listens: nothing in the game needs to.
        useCurrentContext(w, h);
        setSurfaceSize(w, h);
        eng::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
        return;
    }
    eng::installSdlCodecs();
    eng::AudioEngine::getInstance()->setBackend(new eng::JavaAudioBackend());
    // The player tilts and shakes the device itself.
    eng::setMotionControl(eng::MotionControl::Device);
    useCurrentContext(w, h);
    setSurfaceSize(w, h);
    GameApp::SetFirstScene(&InitWorld::scene);
    g_app = new GameApp();
    g_app->applicationDidFinishLaunching();
}

// The surface has a new size (after its creation, and when the device turns or the window is resized).
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeOnSurfaceChanged(JNIEnv*, jobject, jint w, jint h) {
    setSurfaceSize(w, h);
}

// One frame of the run loop, timed by the library's own clock.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeRender(JNIEnv*, jobject) {
    frameAt(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// One frame of the run loop at the host's frame time (a display frame's time, in System.nanoTime nanoseconds),
// steadier than the moment the frame happens to be drawn.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeRenderFrame(JNIEnv*, jobject,
                                                                                jlong frameTimeNanos) {
    frameAt(double(frameTimeNanos) / 1e9);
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
