package com.Velmora.engine;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// The host's sound class for the GL test host. It records every call in the words of the engine's recording
// audio backend ("playEffect Data/click.mp3 0"), so that a run can be compared with the same run headless, and
// keeps the player's state as that backend does. It also notes each file's bytes as they come ("Data/click.mp3
// 1234") and any call for a file whose bytes it was never given ("missing Data/click.mp3").
public class EngineSound {
    static final List<String> calls = new ArrayList<>();
    static final List<String> files = new ArrayList<>();
    static final Map<String, Integer> effects = new HashMap<>();
    static String musicHeld = null;
    static String music = "";
    static boolean musicPaused = false;
    static float musicVolume = 1;
    static int nextId = 1;

    static String flag(boolean b) { return b ? "1" : "0"; }

    // As C's %g prints the volumes the engine sends (1, 0.5).
    static String volume(float v) { return v == Math.rint(v) ? Integer.toString((int) v) : Float.toString(v); }

    static synchronized void received(String name, byte[] data, boolean held) {
        if (data != null) files.add(name + " " + data.length);
        else if (!held) files.add("missing " + name);
    }

    static synchronized void record(String call) { calls.add(call); }

    public static synchronized String calls() { return String.join("\n", calls); }
    public static synchronized String files() { return String.join("\n", files); }

    // The music a person would hear now ("" for none): playing, not paused, louder than nothing.
    public static synchronized String audible() {
        return !music.isEmpty() && !musicPaused && musicVolume > 0 ? music : "";
    }

    // The platform stops the player on its own (another app took the sound); the bytes stay.
    public static synchronized void platformStopsMusic() {
        music = "";
        musicPaused = false;
    }

    public static synchronized void preloadEffect(String name, byte[] data) {
        received(name, data, effects.containsKey(name));
        if (data != null) effects.put(name, data.length);
        record("preloadEffect " + name);
    }
    public static synchronized void unloadEffect(String name) {
        effects.remove(name);
        record("unloadEffect " + name);
    }
    public static synchronized int playEffect(String name, byte[] data, boolean loop) {
        received(name, data, effects.containsKey(name));
        if (data != null) effects.put(name, data.length);
        record("playEffect " + name + " " + flag(loop));
        return nextId++;
    }
    public static void stopEffect(int id) { record("stopEffect " + id); }
    public static void stopAllEffects() { record("stopAllEffects"); }
    public static void pauseAllEffects() { record("pauseAllEffects"); }
    public static void resumeAllEffects() { record("resumeAllEffects"); }
    public static void setEffectsVolume(float v) { record("setEffectsVolume " + volume(v)); }

    public static synchronized void preloadBackgroundMusic(String name, byte[] data) {
        received(name, data, name.equals(musicHeld));
        musicHeld = name;
        record("preloadBackgroundMusic " + name);
    }
    public static synchronized void playBackgroundMusic(String name, byte[] data, boolean loop) {
        received(name, data, name.equals(musicHeld));
        musicHeld = name;
        music = name;
        musicPaused = false;
        record("playBackgroundMusic " + name + " " + flag(loop));
    }
    public static synchronized void stopBackgroundMusic(boolean releaseData) {
        if (releaseData) musicHeld = null;
        music = "";
        musicPaused = false;
        record("stopBackgroundMusic " + flag(releaseData));
    }
    public static synchronized void pauseBackgroundMusic() {
        if (!music.isEmpty()) musicPaused = true;
        record("pauseBackgroundMusic");
    }
    public static synchronized void resumeBackgroundMusic() {
        musicPaused = false;
        record("resumeBackgroundMusic");
    }
    public static synchronized boolean isBackgroundMusicPlaying() { return !music.isEmpty() && !musicPaused; }
    public static synchronized void setBackgroundMusicVolume(float v) {
        musicVolume = v;
        record("setBackgroundMusicVolume " + volume(v));
    }
}
