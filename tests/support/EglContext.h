#pragma once
// An OpenGL ES 2 context current on the calling thread, drawing into an offscreen surface, through EGL on
// Mesa's software driver: what the Java host's renderer thread holds, for the tests and benchmarks of the GL
// renderer. Mesa's surfaceless platform needs no display server; the default display is the fallback.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class EglContext {
public:
    // A context and a width × height surface, current at once; ok() tells whether that worked, error() why not.
    EglContext(int width, int height) {
        // The same driver on every machine, GPU or not, so every run draws the same pixels.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (openDisplay() && makeContext() && makeSurface(width, height)) m_ok = makeCurrent();
    }
    // The display stays initialised: EGL keeps one per process, and terminating it would unload the driver
    // with memory of its own still held, which the leak checker of the sanitizer build cannot tell from ours.
    ~EglContext() {
        if (m_display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
        if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
        eglReleaseThread();
    }
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // A surface of another size for the same context, current at once (the old one goes).
    bool resize(int width, int height) {
        EGLSurface old = m_surface;
        m_ok = makeSurface(width, height) && makeCurrent();
        if (old != EGL_NO_SURFACE) eglDestroySurface(m_display, old);
        return m_ok;
    }

    // The context is lost, with everything made in it, and a new one is made current on the same surface: what
    // a host goes through when its surface is destroyed and made again.
    bool recreate() {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
        m_context = EGL_NO_CONTEXT;
        m_ok = makeContext() && makeCurrent();
        return m_ok;
    }

    // What the surface shows: RGBA, rows from the top.
    std::vector<uint8_t> readPixels() const {
        std::vector<uint8_t> bottomUp(size_t(m_width) * size_t(m_height) * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<uint8_t> topDown(bottomUp.size());
        const size_t row = size_t(m_width) * 4;
        for (int y = 0; y < m_height; ++y)
            std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(m_height - 1 - y) * row], row);
        return topDown;
    }

private:
    bool fail(const char* what) {
        m_error = std::string(what) + " (EGL error 0x" + hex(eglGetError()) + ")";
        return false;
    }
    static std::string hex(EGLint v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%x", unsigned(v));
        return buf;
    }

    bool openDisplay() {
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless") && getPlatformDisplay)
            m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY) m_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (m_display == EGL_NO_DISPLAY) return fail("no EGL display");
        if (!eglInitialize(m_display, nullptr, nullptr)) {
            m_display = EGL_NO_DISPLAY;
            return fail("eglInitialize failed");
        }
        const EGLint wanted[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(m_display, wanted, &m_config, 1, &found) || found < 1)
            return fail("no RGBA8 pbuffer configuration for OpenGL ES 2");
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("no OpenGL ES API");
        return true;
    }
    bool makeContext() {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, attributes);
        return m_context != EGL_NO_CONTEXT || fail("eglCreateContext failed");
    }
    bool makeSurface(int width, int height) {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        m_surface = eglCreatePbufferSurface(m_display, m_config, attributes);
        if (m_surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface failed");
        m_width = width;
        m_height = height;
        return true;
    }
    bool makeCurrent() {
        return eglMakeCurrent(m_display, m_surface, m_surface, m_context) || fail("eglMakeCurrent failed");
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    int m_width = 0, m_height = 0;
    bool m_ok = false;
    std::string m_error;
};
