package com.Velmora.engine;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;

// A test host that plays the game the way the engine's Java side does: on its own renderer thread, with an
// OpenGL ES 2 context current (EGL on Mesa's software driver, through the native helper), it calls native init,
// the surface's size and one render per frame, and sends touches through the native entry points. It taps the
// title's play button and the rules card's, loses its context once, and makes its surface wider.
//
// Everything it does goes into plan.txt in the output folder, one line each, in the words of the headless
// script ("<frame> down X Y": before frame N is drawn; "<frame> shot NAME": after it, its pixels in NAME.rgba),
// so that the test can run the same game headless and compare. The sound class's calls go into sound.txt, the
// sound files it was given into sound-files.txt.
//
// Usage: GlesHost <libplumtarn_jni.so> <libplumtarn_gles_test_context.so> <Resources.zip> <output folder>
public final class GlesHost {
    static final int WIDTH = 320, HEIGHT = 568, WIDE = 400, SEED = 7;
    static final int GAME_LAYER_TAG = 888;

    private final File out;
    private final PrintWriter plan;
    private final EngineRenderer engine = new EngineRenderer();
    private int frame = 0; // the last frame drawn
    private int width = WIDTH;
    private long drawingNanos = 0;

    private final String archive;

    private GlesHost(File out, String archive) throws IOException {
        this.out = out;
        this.archive = archive;
        this.plan = new PrintWriter(new File(out, "plan.txt"), StandardCharsets.UTF_8);
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        File out = new File(args[3]);
        deleteAll(out); // nothing of an earlier run is left to compare
        out.mkdirs();
        Throwable[] failure = {null};
        Thread renderer = new Thread(() -> {
            try {
                new GlesHost(out, args[2]).play();
            } catch (Throwable t) {
                failure[0] = t;
            }
        }, "GLThread");
        renderer.start();
        renderer.join();
        if (failure[0] != null) {
            failure[0].printStackTrace();
            System.exit(1);
        }
    }

    private void play() throws IOException {
        File writable = Files.createTempDirectory("plumtarn-gles-").toFile();
        try {
            GlesTestContext.prepareGame(SEED);
            EngineRenderer.nativeSetFilesFolder(writable.getPath());
            EngineRenderer.nativeSetResources(archive);
            EngineRenderer.nativeSetLanguage("en");
            String why = GlesTestContext.create(WIDTH, HEIGHT);
            if (why != null) throw new IllegalStateException("no OpenGL ES context: " + why);
            plan.println("size " + WIDTH + " " + HEIGHT);
            plan.println("seed " + SEED);
            // As a GL surface view calls its renderer: the surface is created, then sized.
            engine.nativeInit(WIDTH, HEIGHT);
            engine.nativeOnSurfaceChanged(WIDTH, HEIGHT);

            drawUntil(240);
            shot("title");
            tap(WIDTH / 2, 493); // the title's play button, at design point (320, 150)
            drawUntil(290);
            plan.println(frame + " check gameLayer " + (GlesTestContext.runningSceneHas(GAME_LAYER_TAG) ? 1 : 0));
            shot("rules");
            tap(WIDTH / 2, 425); // the rules card's play button
            drawUntil(440);
            shot("play");

            // The host loses its context and makes a new one: created and sized again, as after a pause.
            if (!GlesTestContext.recreate()) throw new IllegalStateException("cannot make a new context");
            plan.println((frame + 1) + " lose");
            engine.nativeInit(WIDTH, HEIGHT);
            engine.nativeOnSurfaceChanged(WIDTH, HEIGHT);
            drawUntil(460);
            shot("restored");

            if (!GlesTestContext.resize(WIDE, HEIGHT)) throw new IllegalStateException("cannot resize");
            width = WIDE;
            plan.println((frame + 1) + " resize " + WIDE + " " + HEIGHT);
            engine.nativeOnSurfaceChanged(WIDE, HEIGHT);
            drawUntil(480);
            shot("wide");

            plan.println(frame + " end");
            plan.printf("drawn %d frames in %.3f s%n", frame, drawingNanos / 1e9);
            write("sound.txt", EngineSound.calls());
            write("sound-files.txt", EngineSound.files());
        } finally {
            plan.close();
            GlesTestContext.destroy();
            deleteAll(writable);
        }
    }

    // Draws frames up to `last`, each 1/60 s after the one before, finished as a swap of buffers would.
    private void drawUntil(int last) {
        while (frame < last) {
            ++frame;
            long start = System.nanoTime();
            engine.nativeRenderFrame(Math.round(frame * 1e9 / 60));
            GlesTestContext.finish();
            drawingNanos += System.nanoTime() - start;
        }
    }

    // A finger down before the next frame and up two frames later, in surface pixels.
    private void tap(int x, int y) {
        plan.println((frame + 1) + " down " + x + " " + y);
        engine.nativeTouchesBegin(0, x, y);
        drawUntil(frame + 2);
        plan.println((frame + 1) + " up " + x + " " + y);
        engine.nativeTouchesEnd(0, x, y);
    }

    private void shot(String name) throws IOException {
        byte[] pixels = GlesTestContext.readPixels();
        if (pixels == null || pixels.length != width * HEIGHT * 4) throw new IllegalStateException("no pixels");
        try (OutputStream file = new FileOutputStream(new File(out, name + ".rgba"))) {
            file.write(pixels);
        }
        plan.println(frame + " shot " + name + " " + width + " " + HEIGHT);
    }

    private static void deleteAll(File file) {
        File[] inside = file.listFiles();
        if (inside != null)
            for (File f : inside) deleteAll(f);
        file.delete();
    }

    private void write(String name, String text) throws IOException {
        Files.write(new File(out, name).toPath(), text.getBytes(StandardCharsets.UTF_8));
    }
}
