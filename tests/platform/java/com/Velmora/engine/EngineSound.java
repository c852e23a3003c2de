package com.Velmora.engine;

import java.util.ArrayList;
import java.util.List;

// A host's sound class as the core may meet it: it records every call with the size of the bytes that came
// along ("-" for none), lacks pauseAllEffects, resumeAllEffects and setBackgroundMusicVolume, and fails in
// stopEffect.
public class EngineSound {
    static final List<String> calls = new ArrayList<>();
    static int nextId = 1;
    static boolean musicPlaying = false;

    static synchronized void record(String call) { calls.add(call); }

    static String size(byte[] data) { return data == null ? "-" : Integer.toString(data.length); }

    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void reset() {
        calls.clear();
        nextId = 1;
        musicPlaying = false;
    }

    public static void preloadEffect(String name, byte[] data) { record("preloadEffect " + name + " " + size(data)); }
    public static void unloadEffect(String name) { record("unloadEffect " + name); }
    public static int playEffect(String name, byte[] data, boolean loop) {
        record("playEffect " + name + " " + size(data) + " " + loop);
        return nextId++;
    }
    public static void stopEffect(int id) {
        record("stopEffect " + id);
        throw new IllegalStateException("no effect " + id);
    }
    public static void stopAllEffects() { record("stopAllEffects"); }
    public static void setEffectsVolume(float volume) { record("setEffectsVolume " + volume); }

    public static void preloadBackgroundMusic(String name, byte[] data) {
        record("preloadBackgroundMusic " + name + " " + size(data));
    }
    public static void playBackgroundMusic(String name, byte[] data, boolean loop) {
        record("playBackgroundMusic " + name + " " + size(data) + " " + loop);
        musicPlaying = true;
    }
    public static void stopBackgroundMusic(boolean releaseData) {
        record("stopBackgroundMusic " + releaseData);
        musicPlaying = false;
    }
    public static void pauseBackgroundMusic() {
        record("pauseBackgroundMusic");
        musicPlaying = false;
    }
    public static void resumeBackgroundMusic() {
        record("resumeBackgroundMusic");
        musicPlaying = true;
    }
    public static boolean isBackgroundMusicPlaying() { return musicPlaying; }
}
