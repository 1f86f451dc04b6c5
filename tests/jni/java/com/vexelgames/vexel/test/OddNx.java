package com.vexelgames.vexel.test;

/** A Java side that gets everything wrong: wrong signatures, throws, nulls, missing methods. */
public final class OddNx {
    private OddNx() {}

    public static int videoIsReady() {
        return 1;
    }

    public static void appShare(int text) {}

    public static void videoShow() {
        throw new IllegalStateException("no video");
    }

    public static String getMobileId() {
        throw new IllegalStateException("no id");
    }

    public static String videoLoad() {
        return null;
    }

    /** Right signature, null answer. */
    public static String skipMarketText() {
        return null;
    }
}
