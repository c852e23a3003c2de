// The test host's native helper (com.Velmora.engine.GlesTestContext): what the Java test host cannot do in
// Java. It makes an OpenGL ES 2 context current on the calling thread through EGL on Mesa's software driver and
// reads its surface back, and it reaches into the game of the library under test, which it links against, so
// there is one game in the process: the seed of the run, and a look at the running scene.
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "tests/support/EglContext.h"

#include <jni.h>

#include <memory>
#include <string>

namespace {
std::unique_ptr<EglContext> g_context;
} // namespace

extern "C" {

// Null when a width × height context is current on this thread, else why not.
JNIEXPORT jstring JNICALL Java_com_Velmora_engine_GlesTestContext_create(JNIEnv* env, jclass, jint width, jint height) {
    g_context.reset(new EglContext(width, height));
    if (g_context->ok()) return nullptr;
    jstring why = env->NewStringUTF(g_context->error().c_str());
    g_context.reset();
    return why;
}

// A surface of another size for the same context.
JNIEXPORT jboolean JNICALL Java_com_Velmora_engine_GlesTestContext_resize(JNIEnv*, jclass, jint width, jint height) {
    return g_context && g_context->resize(width, height) ? JNI_TRUE : JNI_FALSE;
}

// The context is lost with everything made in it; a new one is current.
JNIEXPORT jboolean JNICALL Java_com_Velmora_engine_GlesTestContext_recreate(JNIEnv*, jclass) {
    return g_context && g_context->recreate() ? JNI_TRUE : JNI_FALSE;
}

// The surface's pixels, RGBA with rows from the top.
JNIEXPORT jbyteArray JNICALL Java_com_Velmora_engine_GlesTestContext_readPixels(JNIEnv* env, jclass) {
    if (!g_context) return nullptr;
    const std::vector<uint8_t> pixels = g_context->readPixels();
    jbyteArray out = env->NewByteArray(static_cast<jsize>(pixels.size()));
    if (out)
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(pixels.size()),
                                reinterpret_cast<const jbyte*>(pixels.data()));
    return out;
}

JNIEXPORT void JNICALL Java_com_Velmora_engine_GlesTestContext_finish(JNIEnv*, jclass) { glFinish(); }

JNIEXPORT void JNICALL Java_com_Velmora_engine_GlesTestContext_destroy(JNIEnv*, jclass) { g_context.reset(); }

// Before the first native init: the run repeats (every random seeding uses seed).
JNIEXPORT void JNICALL Java_com_Velmora_engine_GlesTestContext_prepareGame(JNIEnv*, jclass, jint seed) {
    eng::setFixedRandomSeed(true, static_cast<unsigned>(seed));
}

// Whether the running scene holds a child with this tag.
JNIEXPORT jboolean JNICALL Java_com_Velmora_engine_GlesTestContext_runningSceneHas(JNIEnv*, jclass, jint tag) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene && scene->getChildByTag(tag) ? JNI_TRUE : JNI_FALSE;
}

} // extern "C"
