package com.vexelgames.vexel.test;

/** An activity that declares only videoReady, videoReward and bannerReady, no shareDone. */
public final class ThreeNatives {
    public native void videoReady();

    public native void videoReward();

    public native void bannerReady();

    /** Calls every native once; false when one of them is not bound. */
    public static boolean callAll() {
        ThreeNatives a = new ThreeNatives();
        try {
            a.bannerReady();
            a.videoReady();
            a.videoReward();
            return true;
        } catch (UnsatisfiedLinkError e) {
            return false;
        }
    }
}
