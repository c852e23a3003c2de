package com.Velmora.engine;

// The phone tests' look into the game (libplumtarn_phone_probe.so): positions in surface pixels, y down.
final class PhoneProbe {
    static final int TITLE_PLAY = 3, TITLE_SOUND = 6, RULES_PLAY = -1;

    // "none", "rules", "countdown", "playing", "paused" or "result".
    static native String card();
    // The centre of a title button (by tag) or of the rules card's play button (RULES_PLAY); null unless it is on
    // the screen and answers.
    static native float[] button(int tag);
    // n touching birds of one colour (x, y, x, y, ...), or null.
    static native float[] chain(int n);
    static native int linked();
    static native int birds();
    static native int score();
    static native String languageFolder();
    static native String writablePath();
    static native void seed(int seed);
    // The director's count of the game's steps and of the frames it ran.
    static native long steps();
    static native long framesRun();
}
