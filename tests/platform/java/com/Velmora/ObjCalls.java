package com.Velmora;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the host's bridge class: records every call the core makes, answers with values the test
// sets, and calls the core's exports the way the host does. onAdmobVisibled is left out on purpose: the core
// must cope with a host that lacks a method.
public class ObjCalls {
    static final List<String> calls = new ArrayList<>();
    static int hasCache = 0;
    static int review = 0;
    static String deviceId = "";
    static String playerId = "";
    static String playerName = "";
    static String throwIn = "";
    static int showAdvancesClock = 0;

    static synchronized void record(String name, Object... args) {
        StringBuilder call = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) call.append(',');
            call.append(args[i]);
        }
        calls.add(call.append(')').toString());
        if (name.equals(throwIn)) throw new IllegalStateException("host failure in " + name);
    }

    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void reset() {
        calls.clear();
        hasCache = 0;
        review = 0;
        deviceId = "";
        playerId = "";
        playerName = "";
        throwIn = "";
        showAdvancesClock = 0;
    }

    // The host's side, called by the core.
    public static void onGameCenterInit() { record("onGameCenterInit"); }
    public static void onADS_Init() { record("onADS_Init"); }
    public static void onAdmobInit(int position, int offset, boolean flag) { record("onAdmobInit", position, offset, flag); }
    public static void onAdmobShutdown() { record("onAdmobShutdown"); }
    public static void onMediumAdsInit(int position) { record("onMediumAdsInit", position); }
    public static void onMediumAdsShutdown() { record("onMediumAdsShutdown"); }
    public static void onMediumAdsVisibled(boolean visible) { record("onMediumAdsVisibled", visible); }
    public static int onCB_HasCache() { record("onCB_HasCache"); return hasCache; }
    public static void onCB_Show() {
        record("onCB_Show");
        if (showAdvancesClock != 0) advanceClock(showAdvancesClock);
    }
    public static void onSleepEnabled(boolean enabled) { record("onSleepEnabled", enabled); }
    public static void onCallOpenUrl(String url) { record("onCallOpenUrl", url); }
    public static void onSendMail(String first, String second) { record("onSendMail", first, second); }
    public static String getUniquePsuedoID() { record("getUniquePsuedoID"); return deviceId; }
    public static int onRequestReview() { record("onRequestReview"); return review; }
    public static String onGetPlayerID() { record("onGetPlayerID"); return playerId; }
    public static String onGetPlayerName() { record("onGetPlayerName"); return playerName; }
    public static void onCloseGameCenter() { record("onCloseGameCenter"); }
    public static void onShowAchievement() { record("onShowAchievement"); }
    public static void onShowLeaderboards() { record("onShowLeaderboards"); }
    public static void onReportScore(int score, String board, int kind) { record("onReportScore", score, board, kind); }
    public static void onReportAchievement(int value, String id, int kind) { record("onReportAchievement", value, id, kind); }

    // The core's exports.
    public static native void onCreate(String packageName, boolean isTablet);
    public static native void SetPackageName(String packageName);
    public static native String GetUnityAdsID();
    public static native String GetAdmobAppID();
    public static native String GetAdmobID();
    public static native String GetAdmobFS();
    public static native String GetAdmobReward();
    public static native int GetRewardVideoEnabled();
    public static native int GetInterstitialEnabled();

    // The test's clock, moved while the host "shows" an ad.
    static native void advanceClock(int seconds);

    // What the host does at start and when it asks for its settings.
    public static void hostCreate(String packageName, boolean isTablet) { onCreate(packageName, isTablet); }
    public static void hostSetPackageName(String packageName) { SetPackageName(packageName); }
    public static String hostSettings() {
        return String.join("|", GetUnityAdsID(), GetAdmobAppID(), GetAdmobID(), GetAdmobFS(), "[" + GetAdmobReward() + "]",
                           Integer.toString(GetRewardVideoEnabled()), Integer.toString(GetInterstitialEnabled()));
    }
}
