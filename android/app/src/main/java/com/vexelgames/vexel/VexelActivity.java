package com.vexelgames.vexel;

import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL's activity, which loads the libraries below, owns the surface,
 * turns touches, keys and the lifecycle into SDL events and runs the game's SDL_main on its
 * own thread. Loading libvexel runs its JNI_OnLoad, which binds the native methods below
 * and points the game's calls at NxUtils. The natives may be called from any thread: each
 * queues its work for the game thread and returns at once.
 */
public class VexelActivity extends SDLActivity {
    private static volatile VexelActivity current;

    static VexelActivity get() {
        return current;
    }

    /**
     * SDL's own library first (its JNI_OnLoad binds SDL's natives), then the game, in whose
     * library, the last one named, SDL calls SDL_main.
     */
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "vexel"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // Normally done by VexelApplication already; this covers a manifest without it.
        VexelApplication.installIdentifier(this);
        current = this;
        NxUtils.attach(this);
        super.onCreate(savedInstanceState);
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
