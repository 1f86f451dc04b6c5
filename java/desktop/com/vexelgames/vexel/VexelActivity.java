package com.vexelgames.vexel;

/**
 * Desktop stand-in for the Android activity: it only carries the native methods the
 * game implements, so that the desktop NxUtils reports back exactly as the phone does.
 * The natives are bound by the embedding (javabridge::registerNatives) before use.
 */
public final class VexelActivity {
    private static final VexelActivity INSTANCE = new VexelActivity();

    private VexelActivity() {}

    public static VexelActivity get() {
        return INSTANCE;
    }

    /** A rewarded video has finished loading. Any thread; returns at once. */
    public native void videoReady();

    /** The player watched a rewarded video to its reward. Any thread; returns at once. */
    public native void videoReward();

    /** A banner has loaded. */
    public native void bannerReady();

    /** The last share was made (the game runs its share completion). Any thread. */
    public native void shareDone();
}
