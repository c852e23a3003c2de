package com.Velmora.engine;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;
import java.util.function.BooleanSupplier;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

// The library as a phone app uses it, under a real JVM: the app's files folder, its resources and the device
// language set before the first frame, every finger sent by pointer id, the app leaving and coming back. One
// scenario a run (the library holds one game a process); the probe (PhoneProbe) shows what the game did.
//
// Usage: PhoneHost <libplumtarn_jni.so> <libplumtarn_phone_probe.so> <Resources.zip> <scenario>
// The working directory and HOME are folders of their own, which the library must leave as they are.
public final class PhoneHost {
    static final int WIDTH = 720, HEIGHT = 1280, SEED = 11;

    private final EngineRenderer engine = new EngineRenderer();
    private final File archive;
    private final File scratch;
    private double clock = 0; // the display's time, in seconds

    private PhoneHost(File archive) throws IOException {
        this.archive = archive;
        this.scratch = Files.createTempDirectory("plumtarn-phone-").toFile();
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        PhoneHost host = new PhoneHost(new File(args[2]));
        File cwd = new File(System.getProperty("user.dir"));
        File home = new File(System.getenv("HOME"));
        String[] cwdBefore = listing(cwd), homeBefore = listing(home);
        try {
            switch (args[3]) {
            case "two-fingers": host.twoFingers(); break;
            case "cancel": host.cancel(); break;
            case "folders": host.folders(); break;
            case "resource-bytes": host.resourceBytes(); break;
            case "no-setup": host.noSetup(); break;
            case "load-failed": host.loadFailed(); break;
            case "foreground": host.foreground(); break;
            case "fast-display": host.fastDisplay(); break;
            default: throw new IllegalArgumentException("no scenario " + args[3]);
            }
            check(Arrays.equals(cwdBefore, listing(cwd)), "the working directory was left as it was");
            check(Arrays.equals(homeBefore, listing(home)), "HOME was left as it was");
        } catch (Throwable t) {
            t.printStackTrace();
            System.exit(1);
        } finally {
            deleteAll(host.scratch);
        }
        System.out.println(args[3] + ": ok");
    }

    // --- the scenarios ------------------------------------------------------------------------------------------

    // The first finger links; a second one down mid-chain, moving and lifting, changes nothing of it.
    private void twoFingers() throws IOException {
        start("en-US");
        float[] c = playAndFindChain(4);
        int n = c.length / 2;
        engine.nativeTouchesBegin(0, c[0], c[1]);
        engine.nativeTouchesMove(0, c[2], c[3]);
        frames(1);
        check(PhoneProbe.linked() == 2, "the first finger linked two birds");
        engine.nativeTouchesBegin(1, c[0], c[1]); // where a new chain would start
        engine.nativeTouchesMove(1, c[2], c[3]);
        frames(1);
        check(PhoneProbe.linked() == 2, "a second finger down leaves the chain as it was: " + PhoneProbe.linked());
        for (int i = 2; i < n; ++i) {
            engine.nativeTouchesMove(0, c[2 * i], c[2 * i + 1]);
            engine.nativeTouchesMove(1, c[0], c[1]);
        }
        frames(1);
        check(PhoneProbe.linked() == n, "the first finger's later moves link: " + PhoneProbe.linked() + " of " + n);
        engine.nativeTouchesEnd(1, c[0], c[1]);
        check(PhoneProbe.linked() == n, "the second finger lifting drops nothing");
        engine.nativeTouchesEnd(0, c[2 * n - 2], c[2 * n - 1]);
        frames(1);
        int expected = n * (n / 3) * 10;
        check(PhoneProbe.score() == expected, "the chain burst: score " + PhoneProbe.score() + ", not " + expected);
        check(PhoneProbe.linked() == 0, "nothing is left linked");
    }

    // A cancel drops the chain without bursting, and so does the app leaving with a finger down; a new finger
    // then links afresh.
    private void cancel() throws IOException {
        start("en-US");
        float[] c = playAndFindChain(3);
        int birds = PhoneProbe.birds();
        engine.nativeTouchesBegin(3, c[0], c[1]);
        engine.nativeTouchesMove(3, c[2], c[3]);
        engine.nativeTouchesMove(3, c[4], c[5]);
        frames(1);
        check(PhoneProbe.linked() == 3, "three birds linked: " + PhoneProbe.linked());
        engine.nativeTouchesCancel(3, c[4], c[5]);
        frames(1);
        check(PhoneProbe.linked() == 0, "the cancel dropped the chain");
        engine.nativeTouchesMove(3, c[0], c[1]);
        engine.nativeTouchesEnd(3, c[0], c[1]);
        frames(2);
        check(PhoneProbe.score() == 0, "nothing burst: score " + PhoneProbe.score());
        check(PhoneProbe.birds() == birds, "every bird is still on the board");

        c = findChain(3);
        engine.nativeTouchesBegin(4, c[0], c[1]);
        engine.nativeTouchesMove(4, c[2], c[3]);
        engine.nativeTouchesMove(4, c[4], c[5]);
        engine.nativeTouchesEnd(4, c[4], c[5]);
        frames(1);
        check(PhoneProbe.score() == 30, "a new finger links and bursts afresh: score " + PhoneProbe.score());

        c = findChain(3);
        engine.nativeTouchesBegin(5, c[0], c[1]);
        engine.nativeTouchesMove(5, c[2], c[3]);
        engine.nativeTouchesMove(5, c[4], c[5]);
        check(PhoneProbe.linked() == 3, "linked again before the app leaves");
        engine.nativeOnPause();
        check(PhoneProbe.linked() == 0, "leaving the app dropped the chain");
        engine.nativeOnResume();
        engine.nativeTouchesEnd(5, c[4], c[5]);
        frames(1);
        check(PhoneProbe.score() == 30, "the finger lifting after the return bursts nothing");
    }

    // Progress and the lock go to the files folder the app gives, the archive is read from where the app copied
    // it (under any name), the texts follow the device language.
    private void folders() throws IOException {
        File files = new File(scratch, "files");
        File copied = new File(scratch, "cache/res.bin");
        copied.getParentFile().mkdirs();
        Files.copy(archive.toPath(), copied.toPath());
        EngineRenderer.nativeSetFilesFolder(files.getPath());
        EngineRenderer.nativeSetResources(copied.getPath());
        EngineRenderer.nativeSetLanguage("zh-Hant-TW");
        launch();
        titleButton(PhoneProbe.TITLE_PLAY);
        check(PhoneProbe.languageFolder().equals("TC"), "Traditional Chinese texts: " + PhoneProbe.languageFolder());
        check(PhoneProbe.writablePath().equals(files.getPath() + "/"), "the files folder is the app's");
        check(new File(files, "instance.lock").isFile(), "the lock is in the files folder");
        check(new File(files, "UserData.db").isFile(), "the progress is in the files folder");
        tap(titleButton(PhoneProbe.TITLE_PLAY));
        waitFor(() -> PhoneProbe.card().equals("rules"), 300, "the rules card");
    }

    // The archive handed over as bytes serves the whole game.
    private void resourceBytes() throws IOException {
        EngineRenderer.nativeSetFilesFolder(new File(scratch, "files").getPath());
        EngineRenderer.nativeSetResourcesBytes(Files.readAllBytes(archive.toPath()));
        EngineRenderer.nativeSetLanguage("en-GB");
        launch();
        float[] c = playAndFindChain(3);
        check(c.length == 6 && PhoneProbe.languageFolder().equals("EN"), "English, and a level to play");
    }

    // Without its settings the library starts nothing and says what is missing; bad settings are refused.
    private void noSetup() throws IOException {
        String missing = initFails();
        check(missing.contains("files folder") && missing.contains("resource archive")
                  && missing.contains("device language"),
              "the error names all three: " + missing);
        check(EngineRenderer.nativeAppCount() == 0, "no game was made");
        refused(() -> EngineRenderer.nativeSetFilesFolder("relative/folder"), IllegalArgumentException.class);
        refused(() -> EngineRenderer.nativeSetFilesFolder(null), IllegalArgumentException.class);
        refused(() -> EngineRenderer.nativeSetResources(new File(scratch, "none.zip").getPath()),
                IllegalArgumentException.class);
        refused(() -> EngineRenderer.nativeSetResourcesBytes(null), IllegalArgumentException.class);
        refused(() -> EngineRenderer.nativeSetLanguage(""), IllegalArgumentException.class);

        EngineRenderer.nativeSetFilesFolder(new File(scratch, "files").getPath());
        EngineRenderer.nativeSetResources(archive.getPath());
        missing = initFails();
        check(missing.contains("device language") && !missing.contains("files folder"), "only the language: " + missing);
        EngineRenderer.nativeSetLanguage("en");
        launch();
        check(EngineRenderer.nativeAppCount() == 1, "with all three the game starts");
        refused(() -> EngineRenderer.nativeSetLanguage("fr"), IllegalStateException.class);
        refused(() -> EngineRenderer.nativeSetFilesFolder(scratch.getPath()), IllegalStateException.class);
    }

    // An archive without the level table: the player is told through the host's class, and the game goes on.
    private void loadFailed() throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (ZipOutputStream zip = new ZipOutputStream(bytes)) {
            zip.putNextEntry(new ZipEntry("Data/readme.txt"));
            zip.write("no levels here".getBytes(StandardCharsets.UTF_8));
            zip.closeEntry();
        }
        EngineRenderer.nativeSetFilesFolder(new File(scratch, "files").getPath());
        EngineRenderer.nativeSetResourcesBytes(bytes.toByteArray());
        EngineRenderer.nativeSetLanguage("en");
        launch();
        frames(600);
        check(EngineRenderer.messageBoxes.equals(Arrays.asList("Load Failed: Load level.csv failed")),
              "one message box through the host: " + EngineRenderer.messageBoxes);
    }

    // The music comes back with the app as the sound button left it: audible with the sound on, also when the
    // platform stopped its player meanwhile; silent with the sound off.
    private void foreground() throws IOException {
        start("en");
        titleButton(PhoneProbe.TITLE_SOUND);
        check(EngineSound.audible().equals("Data/main_music.mp3"), "the title's music plays: " + EngineSound.audible());
        awayAndBack(false);
        check(EngineSound.audible().equals("Data/main_music.mp3"), "back, the music plays on");
        awayAndBack(true);
        check(EngineSound.audible().equals("Data/main_music.mp3"), "back, the stopped music plays again");

        tap(titleButton(PhoneProbe.TITLE_SOUND));
        frames(10);
        check(EngineSound.audible().isEmpty(), "the sound switched off silences the music: " + EngineSound.calls());
        awayAndBack(false);
        check(EngineSound.audible().isEmpty(), "back with the sound off, nothing is heard: " + EngineSound.audible());
        awayAndBack(true);
        check(EngineSound.audible().isEmpty(), "nor after the platform stopped the player");

        tap(titleButton(PhoneProbe.TITLE_SOUND));
        frames(10);
        check(EngineSound.audible().equals("Data/main_music.mp3"), "the sound switched on brings the music back");
        check(!EngineSound.files().contains("missing"), "every file the host played it had: " + EngineSound.files());
    }

    // The surface view asks for a frame at every refresh of the display; on a display faster than the game's 60
    // frames a second the game still plays in real time: one step for each 1/60 s of the clock.
    private void fastDisplay() throws IOException {
        start("en");
        frames(60);
        for (int hertz : new int[] {60, 90, 120, 144}) {
            long steps = PhoneProbe.steps(), ran = PhoneProbe.framesRun();
            for (int i = 0; i < 3 * hertz; ++i) frameAt(clock += 1.0 / hertz);
            steps = PhoneProbe.steps() - steps;
            ran = PhoneProbe.framesRun() - ran;
            check(Math.abs(steps - 180) <= 2, hertz + " Hz: " + steps + " steps in 3 s, not 180");
            if (hertz == 60) check(ran == 180, "at 60 Hz every frame runs: " + ran + " of 180");
        }
    }

    // --- the host's part ----------------------------------------------------------------------------------------

    private void start(String language) throws IOException {
        EngineRenderer.nativeSetFilesFolder(new File(scratch, "files").getPath());
        EngineRenderer.nativeSetResources(archive.getPath());
        EngineRenderer.nativeSetLanguage(language);
        launch();
    }

    // As a GL surface view calls its renderer: the surface is created, then sized (no context: nothing is drawn).
    private void launch() {
        PhoneProbe.seed(SEED);
        engine.nativeInit(WIDTH, HEIGHT);
        engine.nativeOnSurfaceChanged(WIDTH, HEIGHT);
    }

    private String initFails() {
        try {
            engine.nativeInit(WIDTH, HEIGHT);
        } catch (IllegalStateException e) {
            return e.getMessage();
        }
        throw new AssertionError("native init started without its settings");
    }

    private void awayAndBack(boolean platformStopsPlayer) {
        engine.nativeOnPause();
        frames(5);
        check(EngineSound.audible().isEmpty(), "away, nothing is heard");
        if (platformStopsPlayer) EngineSound.platformStopsMusic();
        engine.nativeOnResume();
        frames(5);
    }

    private void frames(int n) {
        for (int i = 0; i < n; ++i) frameAt(clock += 1.0 / 60);
    }

    private void frameAt(double seconds) {
        engine.nativeRenderFrame(Math.round(seconds * 1e9));
    }

    private void waitFor(BooleanSupplier condition, int most, String what) {
        for (int i = 0; i < most && !condition.getAsBoolean(); ++i) frames(1);
        check(condition.getAsBoolean(), "waited " + most + " frames for " + what);
    }

    private void tap(float[] at) {
        check(at != null, "something to tap");
        engine.nativeTouchesBegin(0, at[0], at[1]);
        frames(2);
        engine.nativeTouchesEnd(0, at[0], at[1]);
        frames(1);
    }

    // A title button once the menu has come to rest (it answers while it slides in, but a tap on a moving button
    // ends beside it).
    private float[] titleButton(int tag) {
        float[][] last = {null};
        waitFor(() -> {
            float[] now = PhoneProbe.button(tag);
            boolean still = now != null && Arrays.equals(now, last[0]);
            last[0] = now;
            return still;
        }, 1200, "the title's button " + tag);
        return last[0];
    }

    // From the title into the first level until the birds have settled and n of them make a chain.
    private float[] playAndFindChain(int n) {
        tap(titleButton(PhoneProbe.TITLE_PLAY));
        waitFor(() -> PhoneProbe.button(PhoneProbe.RULES_PLAY) != null, 300, "the rules card");
        tap(PhoneProbe.button(PhoneProbe.RULES_PLAY));
        waitFor(() -> PhoneProbe.card().equals("playing"), 600, "the level to start");
        frames(120);
        return findChain(n);
    }

    private float[] findChain(int n) {
        waitFor(() -> PhoneProbe.chain(n) != null, 600, "a chain of " + n);
        return PhoneProbe.chain(n);
    }

    private static void refused(Runnable call, Class<? extends RuntimeException> expected) {
        try {
            call.run();
        } catch (RuntimeException e) {
            check(expected.isInstance(e), "refused with " + expected.getSimpleName() + ", not " + e);
            return;
        }
        throw new AssertionError("not refused: expected " + expected.getSimpleName());
    }

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    private static String[] listing(File folder) {
        String[] names = folder.list();
        if (names == null) return new String[0];
        Arrays.sort(names);
        return names;
    }

    private static void deleteAll(File file) {
        File[] inside = file.listFiles();
        if (inside != null)
            for (File f : inside) deleteAll(f);
        file.delete();
    }
}
