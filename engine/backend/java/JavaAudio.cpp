/*
 * Forwards audio calls to static Java methods through JNI. Calls that carry a sound go through
 * withFile, which reads the file if the host lacks it, builds the Java arguments and reports
 * whether the call went through; that result drives m_effectsHeld and m_musicHeld, the record of
 * what the host already has. The remaining calls take plain arguments or none. Volumes are kept on
 * this side too, so reading them back needs no Java call.
 */
#include "engine/backend/java/JavaAudio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/backend/java/Jni.h"

#include <algorithm>

namespace eng {

namespace {

// Out-of-range values are pulled to the nearest end: 1.5 gives 1 and -0.2 gives 0.
float clampVolume(float v) { return std::max(0.0f, std::min(1.0f, v)); }

} // namespace

template <typename Fn>
bool JavaAudioBackend::withMethod(const char* name, const char* signature, Fn fn) const {
    // True means the method was found and fn ran, even if the Java code threw. The exception is
    // cleared once fn returns, so a lambda that cares about it must check inside.
    return jni::withStaticMethod(m_class.c_str(), name, signature, fn);
}

void JavaAudioBackend::callVoid(const char* name) {
    withMethod(name, "()V", [](JNIEnv* env, jclass cls, jmethodID m) { env->CallStaticVoidMethod(cls, m); });
}

void JavaAudioBackend::callFloat(const char* name, float value) {
    withMethod(name, "(F)V", [value](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jfloat>(value));
    });
}

template <typename Call>
bool JavaAudioBackend::withFile(const std::string& path, bool hostHoldsIt, const char* name, const char* signature,
                                Call call) {
    // An empty path is refused before any file or Java work, even if the caller says the host
    // holds it.
    if (path.empty()) return false;
    std::string bytes;
    if (!hostHoldsIt) {
        bool read = false;
        bytes = FileUtils::getInstance()->getContents(path, &read);
        if (!read) {
            debugLog("Audio: cannot read %s", path.c_str());
            return false;
        }
    }
    // Stays false when the lookup fails, a Java object cannot be allocated or the method throws,
    // so callers record a file as held only after a completed call.
    bool delivered = false;
    withMethod(name, signature, [&](JNIEnv* env, jclass cls, jmethodID m) {
        jstring jname = env->NewStringUTF(path.c_str());
        jbyteArray data = nullptr;
        // An empty file still yields an array of length 0, which the host can tell from the null
        // that means it already has the bytes.
        if (jname && !hostHoldsIt && (data = env->NewByteArray(static_cast<jsize>(bytes.size()))))
            env->SetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()),
                                    reinterpret_cast<const jbyte*>(bytes.data()));
        if (jname && (hostHoldsIt || data)) {
            call(env, cls, m, jname, data);
            // This has to be asked here, because withStaticMethod clears the exception as soon as
            // the lambda returns.
            delivered = !env->ExceptionCheck();
        }
        // On a native thread that stays attached, local references are not released by a return to
        // Java, so they are deleted by hand.
        if (data) env->DeleteLocalRef(data);
        if (jname) env->DeleteLocalRef(jname);
    });
    return delivered;
}

// --- effects ---------------------------------------------------------------------------------------------------

void JavaAudioBackend::preloadEffect(const std::string& path) {
    bool held = m_effectsHeld.count(path) > 0;
    if (withFile(path, held, "preloadEffect", "(Ljava/lang/String;[B)V",
                 [](JNIEnv* env, jclass cls, jmethodID m, jstring name, jbyteArray data) {
                     env->CallStaticVoidMethod(cls, m, name, data);
                 }))
        m_effectsHeld.insert(path);
}

void JavaAudioBackend::unloadEffect(const std::string& path) {
    // Forgotten before the call and whatever its outcome, so the next preload or play sends the
    // bytes again.
    m_effectsHeld.erase(path);
    withMethod("unloadEffect", "(Ljava/lang/String;)V", [&path](JNIEnv* env, jclass cls, jmethodID m) {
        jstring name = env->NewStringUTF(path.c_str());
        if (!name) return;
        env->CallStaticVoidMethod(cls, m, name);
        env->DeleteLocalRef(name);
    });
}

unsigned JavaAudioBackend::playEffect(const std::string& path, bool loop) {
    bool held = m_effectsHeld.count(path) > 0;
    jint id = 0;
    if (!withFile(path, held, "playEffect", "(Ljava/lang/String;[BZ)I",
                  [&id, loop](JNIEnv* env, jclass cls, jmethodID m, jstring name, jbyteArray data) {
                      // Left at 0 unless the call is made. A negative answer from Java also
                      // becomes 0 below, while the effect still counts as held because its bytes
                      // were delivered.
                      id = env->CallStaticIntMethod(cls, m, name, data, static_cast<jboolean>(loop));
                  }))
        return 0;
    m_effectsHeld.insert(path);
    return id > 0 ? static_cast<unsigned>(id) : 0;
}

void JavaAudioBackend::stopEffect(unsigned id) {
    withMethod("stopEffect", "(I)V", [id](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jint>(id));
    });
}

void JavaAudioBackend::stopAllEffects() { callVoid("stopAllEffects"); }
void JavaAudioBackend::pauseAllEffects() { callVoid("pauseAllEffects"); }
void JavaAudioBackend::resumeAllEffects() { callVoid("resumeAllEffects"); }

void JavaAudioBackend::setEffectsVolume(float volume) {
    // The clamped value is stored first, so the getter agrees with it even when no Java method is
    // reached.
    m_effectsVolume = clampVolume(volume);
    callFloat("setEffectsVolume", m_effectsVolume);
}

// --- music -----------------------------------------------------------------------------------------------------

void JavaAudioBackend::preloadBackgroundMusic(const std::string& path) {
    // An empty m_musicHeld means no piece is held. One name is remembered: after preloading A and
    // then B, playing A sends its bytes again.
    bool held = !path.empty() && path == m_musicHeld;
    if (withFile(path, held, "preloadBackgroundMusic", "(Ljava/lang/String;[B)V",
                 [](JNIEnv* env, jclass cls, jmethodID m, jstring name, jbyteArray data) {
                     env->CallStaticVoidMethod(cls, m, name, data);
                 }))
        m_musicHeld = path;
}

void JavaAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    bool held = !path.empty() && path == m_musicHeld;
    // Cleared after held is computed but before the call, so a failed play leaves no piece marked
    // as held and the next attempt sends the bytes.
    m_musicHeld.clear();
    if (withFile(path, held, "playBackgroundMusic", "(Ljava/lang/String;[BZ)V",
                 [loop](JNIEnv* env, jclass cls, jmethodID m, jstring name, jbyteArray data) {
                     env->CallStaticVoidMethod(cls, m, name, data, static_cast<jboolean>(loop));
                 }))
        m_musicHeld = path;
}

void JavaAudioBackend::stopBackgroundMusic(bool releaseData) {
    // Without releaseData the name is kept, and playing the same piece again passes null data.
    if (releaseData) m_musicHeld.clear();
    withMethod("stopBackgroundMusic", "(Z)V", [releaseData](JNIEnv* env, jclass cls, jmethodID m) {
        env->CallStaticVoidMethod(cls, m, static_cast<jboolean>(releaseData));
    });
}

void JavaAudioBackend::pauseBackgroundMusic() { callVoid("pauseBackgroundMusic"); }
void JavaAudioBackend::resumeBackgroundMusic() { callVoid("resumeBackgroundMusic"); }

bool JavaAudioBackend::isBackgroundMusicPlaying() const {
    bool playing = false;
    withMethod("isBackgroundMusicPlaying", "()Z", [&playing](JNIEnv* env, jclass cls, jmethodID m) {
        // The call must come first: its result means nothing if Java threw, and the check then
        // turns it into false.
        playing = env->CallStaticBooleanMethod(cls, m) == JNI_TRUE && !env->ExceptionCheck();
    });
    return playing;
}

void JavaAudioBackend::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    callFloat("setBackgroundMusicVolume", m_musicVolume);
}

} // namespace eng
