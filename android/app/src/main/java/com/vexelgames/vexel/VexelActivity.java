package com.vexelgames.vexel;

import android.app.Activity;
import android.os.Bundle;

/**
 * The game's activity. Loading the native library runs its JNI_OnLoad, which binds the
 * native methods below and points the game's calls at NxUtils. The natives may be
 * called from any thread: each queues its work for the game thread and returns at once.
 */
public class VexelActivity extends Activity {
    static {
        System.loadLibrary("vexel");
    }

    private static volatile VexelActivity current;

    static VexelActivity get() {
        return current;
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        // Normally done by VexelApplication already; this covers a manifest without it.
        VexelApplication.installIdentifier(this);
        current = this;
        NxUtils.attach(this);
    }

    @Override
    protected void onDestroy() {
        if (current == this) current = null;
        NxUtils.detach(this);
        super.onDestroy();
    }

    /** A rewarded video has finished loading. */
    public native void videoReady();

    /** The player watched a rewarded video to its reward. */
    public native void videoReward();

    /** A banner has loaded. */
    public native void bannerReady();

    /** The player chose where to share: the share is made. */
    public native void shareDone();
}
