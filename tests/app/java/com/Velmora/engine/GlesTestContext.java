package com.Velmora.engine;

// The test host's native helper (libplumtarn_gles_test_context.so): an OpenGL ES 2 context current on the
// calling thread through EGL on Mesa's software driver, its surface read back, and a look into the game.
final class GlesTestContext {
    // Null when a context and a width x height surface are current on this thread, else why not.
    static native String create(int width, int height);
    // A surface of another size for the same context.
    static native boolean resize(int width, int height);
    // The context is lost with everything made in it, and a new one is made current.
    static native boolean recreate();
    // Waits until everything drawn so far is on the surface, as a swap of buffers would.
    static native void finish();
    // RGBA, rows from the top.
    static native byte[] readPixels();
    static native void destroy();
    // Before the first native init: every random seeding uses seed.
    static native void prepareGame(int seed);
    static native boolean runningSceneHas(int tag);
}
