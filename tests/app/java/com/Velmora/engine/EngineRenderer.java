package com.Velmora.engine;

// The engine's Java renderer as far as the core sees it: loads the core and calls its entry points the way a
// GL surface being created, lost and created again would.
public class EngineRenderer {
    public native void nativeInit(int width, int height);
    public native void nativeOnSurfaceChanged(int width, int height);
    public native void nativeRender();
    public native void nativeRenderFrame(long frameTimeNanos);
    public native void nativeTouchesBegin(int id, float x, float y);
    public native void nativeTouchesMove(int id, float x, float y);
    public native void nativeTouchesEnd(int id, float x, float y);
    public native void nativeOnPause();
    public native void nativeOnResume();
    public static native int nativeAppCount();

    public static void main(String[] args) {
        System.load(args[0]);
        EngineRenderer renderer = new EngineRenderer();
        renderer.nativeInit(720, 1280);
        renderer.nativeRender();
        renderer.nativeOnPause();
        renderer.nativeOnResume();
        // The surface comes back: the running game is repaired, not started again.
        renderer.nativeInit(720, 1280);
        renderer.nativeRender();
        int apps = nativeAppCount();
        if (apps != 1) {
            System.err.println("expected one application object, found " + apps);
            System.exit(1);
        }
        System.out.println("one application object after two surface creations");
    }
}
