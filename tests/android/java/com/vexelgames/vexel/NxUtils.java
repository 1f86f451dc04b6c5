package com.vexelgames.vexel;

import java.util.ArrayList;
import java.util.List;

/** Stand-in for the app's NxUtils: records which methods the game called, answers "no video". */
public final class NxUtils {
    private static final List<String> CALLS = new ArrayList<>();

    private NxUtils() {}

    private static synchronized void called(String name) {
        CALLS.add(name);
    }

    /** The calls since the last take, in order. */
    public static synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(CALLS);
        CALLS.clear();
        return out;
    }

    public static void bannerLoad() { called("bannerLoad"); }
    public static void interstitialLoad() { called("interstitialLoad"); }
    public static void interstitialShow() { called("interstitialShow"); }
    public static void nativeLoad() { called("nativeLoad"); }
    public static void nativeRemove() { called("nativeRemove"); }
    public static void videoLoad() { called("videoLoad"); }
    public static String videoIsReady() { called("videoIsReady"); return "0"; }
    public static void videoShow() { called("videoShow"); }
    public static void skipMarket() { called("skipMarket"); }
    public static void appShare(String text) { called("appShare"); }
    public static String getMobileId() { called("getMobileId"); return "android-check"; }
}
