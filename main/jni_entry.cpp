// The native side of the engine's Java host: the library's load hook (the VM for the engine, the bridge's Java
// answers installed) and the entry points the engine's Java renderer (class com.Velmora.engine.EngineRenderer)
// calls on its rendering thread. That thread holds the GL context the host made; the game draws into it with the
// OpenGL ES renderer, decodes pictures and text with the stb codecs (nothing of a desktop is linked) and sounds
// through the host's class com.Velmora.engine.EngineSound (engine/backend/java/JavaAudio.h); its message boxes
// ("Load Failed") are calls of the renderer class.
//
// Before the first frame the host tells the library what a phone has instead of a desktop's folders: the app's
// files folder (progress and the lock), the resource archive (a file the app copied out of its package, or its
// bytes) and the device language. Without all three the first native init throws IllegalStateException and
// starts nothing: the game never falls back to the working directory or the environment.
#include "app/GameApp.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/NotificationCenter.h"
#include "engine/System.h"
#include "engine/Touch.h"
#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/java/JavaAudio.h"
#include "engine/backend/java/JavaMessageBox.h"
#include "engine/backend/java/Jni.h"
#include "engine/backend/stb/StbCodecs.h"
#include "platform/ObjCalls.h"
#include "platform/java/JavaCalls.h"
#include "screens/InitWorld.h"

#include <jni.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

GameApp* g_app = nullptr;
eng::GlesRenderer* g_renderer = nullptr; // lives as long as the process, like the game
// The finger that links: the first one down. Other fingers are ignored until it lifts or is cancelled; a second
// touch reaching the board would start a chain over the one being drawn.
std::unique_ptr<eng::Touch> g_touch;
eng::FramePacer g_pacer;

// What the host has set of what a phone gives.
bool g_filesFolderSet = false, g_resourcesSet = false, g_languageSet = false;

const char kArchive[] = "Resources.zip";

eng::Vec2 toDesign(float x, float y) { return eng::View::getInstance()->pixelToDesign(eng::Vec2(x, y)); }

void Throw(JNIEnv* env, const char* exceptionClass, const std::string& message) {
    if (jclass cls = env->FindClass(exceptionClass)) {
        env->ThrowNew(cls, message.c_str());
        env->DeleteLocalRef(cls);
    }
}

// A Java string as UTF-8; false for null.
bool Text(JNIEnv* env, jstring s, std::string& out) {
    if (!s) return false;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return false;
    out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return true;
}

// The settings of what a phone gives are taken only before the game starts.
bool Settable(JNIEnv* env, const char* entry) {
    if (!g_app) return true;
    Throw(env, "java/lang/IllegalStateException", std::string("plumtarn: ") + entry + " comes before the first frame");
    return false;
}

// An absolute path from the host, or an IllegalArgumentException naming what it was for.
bool AbsolutePath(JNIEnv* env, jstring path, const char* what, std::string& out) {
    if (Text(env, path, out) && !out.empty() && out[0] == '/') return true;
    Throw(env, "java/lang/IllegalArgumentException",
          std::string("plumtarn: ") + what + " must be an absolute path, not '" + (path ? out : "null") + "'");
    return false;
}

// What the host has not set yet, for the error; empty when all is there.
std::string Missing() {
    std::string missing;
    auto add = [&missing](bool set, const char* what) {
        if (!set) missing += (missing.empty() ? "" : ", ") + std::string(what);
    };
    add(g_filesFolderSet, "the app's files folder (nativeSetFilesFolder)");
    add(g_resourcesSet, "the resource archive (nativeSetResources or nativeSetResourcesBytes)");
    add(g_languageSet, "the device language (nativeSetLanguage)");
    return missing;
}

// The linking finger goes away without lifting: the chain it drew is dropped, nothing bursts.
void CancelTouch() {
    if (!g_touch) return;
    std::unique_ptr<eng::Touch> touch = std::move(g_touch);
    eng::Director::getInstance()->getTouchDispatcher()->touchCancelled(touch.get());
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

// The display's frame at `seconds` on a steady clock. A surface view asks for one at the display's rate (90, 120
// Hz and more on many phones) and then shows whatever its buffer holds: the game's frame runs when one is owed,
// and otherwise the last picture is drawn again without a step, so the game keeps to the clock at any rate.
void frameAt(double seconds) {
    eng::Director* director = eng::Director::getInstance();
    if (g_pacer.frameOwed(seconds)) director->mainLoop(g_pacer.frameTime(seconds));
    else director->drawScene();
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::jni::setJavaVM(vm);
    // Before anything of the host runs: its activity's onCreate already calls the bridge.
    static JavaCalls java;
    ObjCalls::SetHost(&java);
    return JNI_VERSION_1_4;
}

// What a phone gives, each set before the first frame (the activity's onCreate, before the renderer's thread
// starts). The app's own folder for the player's files: progress, and the lock that keeps a second copy off it.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeSetFilesFolder(JNIEnv* env, jclass, jstring path) {
    std::string folder;
    if (!Settable(env, "nativeSetFilesFolder") || !AbsolutePath(env, path, "the files folder", folder)) return;
    eng::FileUtils::getInstance()->setWritablePath(folder);
    g_filesFolderSet = true;
}

// The resource archive as a file (the app copies it out of its package's assets, which are no files).
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeSetResources(JNIEnv* env, jclass,
                                                                                 jstring archivePath) {
    std::string path;
    if (!Settable(env, "nativeSetResources") || !AbsolutePath(env, archivePath, "the resource archive", path)) return;
    if (!eng::FileUtils::isRegularFile(path)) {
        Throw(env, "java/lang/IllegalArgumentException", "plumtarn: no resource archive at " + path);
        return;
    }
    eng::FileUtils::getInstance()->provideArchive(kArchive, path);
    g_resourcesSet = true;
}

// The resource archive's bytes (read from the assets whole); the library keeps its own copy.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeSetResourcesBytes(JNIEnv* env, jclass,
                                                                                      jbyteArray archive) {
    if (!Settable(env, "nativeSetResourcesBytes")) return;
    if (!archive) {
        Throw(env, "java/lang/IllegalArgumentException", "plumtarn: the resource archive's bytes are null");
        return;
    }
    std::string bytes(static_cast<size_t>(env->GetArrayLength(archive)), '\0');
    env->GetByteArrayRegion(archive, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(&bytes[0]));
    eng::FileUtils::getInstance()->provideArchiveBytes(kArchive, std::move(bytes));
    g_resourcesSet = true;
}

// The device language as the platform names it ("en-US", "zh-Hant-TW", "zh-TW": Locale.toLanguageTag()).
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeSetLanguage(JNIEnv* env, jclass,
                                                                                jstring languageTag) {
    std::string tag;
    if (!Settable(env, "nativeSetLanguage")) return;
    if (!Text(env, languageTag, tag) || tag.empty()) {
        Throw(env, "java/lang/IllegalArgumentException", "plumtarn: the device language is empty");
        return;
    }
    eng::Application::setLanguageCode(tag.c_str());
    g_languageSet = true;
}

// Called each time the GL surface is created, with its context current.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeInit(JNIEnv* env, jobject, jint w, jint h) {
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
    const std::string missing = Missing();
    if (!missing.empty()) {
        Throw(env, "java/lang/IllegalStateException", "plumtarn: set before the first frame: " + missing);
        return;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    std::string why;
    if (!files->lockWritablePath(why)) {
        Throw(env, "java/lang/IllegalStateException",
              why.empty() ? "plumtarn: another copy of the game uses the files folder " + files->getWritablePath()
                          : "plumtarn: cannot take the files folder " + files->getWritablePath() + " (" + why + ")");
        return;
    }
    eng::installStbCodecs();
    eng::installJavaMessageBox();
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

// A finger still down when the app goes away will not lift here: its chain is dropped first.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject) {
    if (!g_app) return;
    CancelTouch();
    g_app->applicationDidEnterBackground();
}

// The frames stopped while the app was away: the first one back measures nothing.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject) {
    if (!g_app) return;
    g_pacer.restart();
    g_app->applicationWillEnterForeground();
}

// Touches by pointer id, in surface pixels, as the platform reports every finger.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x,
                                                                                 jfloat y) {
    if (!g_app || g_touch) return;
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
    std::unique_ptr<eng::Touch> touch = std::move(g_touch);
    eng::Director::getInstance()->getTouchDispatcher()->touchEnded(touch.get());
}

// The platform took the touch away (a call, a system gesture): a chain is dropped without bursting.
JNIEXPORT void JNICALL Java_com_Velmora_engine_EngineRenderer_nativeTouchesCancel(JNIEnv*, jobject, jint id, jfloat,
                                                                                  jfloat) {
    if (g_touch && g_touch->getID() == id) CancelTouch();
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
