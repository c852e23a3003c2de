package com.Velmora.engine;

import java.util.ArrayList;
import java.util.List;

// The engine's Java renderer as far as the core sees it: loads the core and calls its entry points the way a
// GL surface being created, lost and created again would. Its message boxes are kept, "title: message".
public class EngineRenderer {
    static final List<String> messageBoxes = new ArrayList<>();

    public static synchronized void showMessageBox(String title, String message) {
        messageBoxes.add(title + ": " + message);
    }

    public static native void nativeSetFilesFolder(String path);
    public static native void nativeSetResources(String archivePath);
    public static native void nativeSetResourcesBytes(byte[] archive);
    public static native void nativeSetLanguage(String languageTag);
    public native void nativeInit(int width, int height);
    public native void nativeOnSurfaceChanged(int width, int height);
    public native void nativeRender();
    public native void nativeRenderFrame(long frameTimeNanos);
    public native void nativeTouchesBegin(int id, float x, float y);
    public native void nativeTouchesMove(int id, float x, float y);
    public native void nativeTouchesEnd(int id, float x, float y);
    public native void nativeTouchesCancel(int id, float x, float y);
    public native void nativeOnPause();
    public native void nativeOnResume();
    public static native int nativeAppCount();

    // Usage: EngineRenderer <libplumtarn_jni.so> <Resources.zip> <files folder>
    public static void main(String[] args) {
        System.load(args[0]);
        nativeSetResources(args[1]);
        nativeSetFilesFolder(args[2]);
        nativeSetLanguage("en-US");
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
