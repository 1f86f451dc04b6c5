package com.vexelgames.vexel;

/**
 * The native game's entry points, as the front end drives it: start the application on a
 * drawing back end, then hand it every frame, touch and key, and tell it when the activity
 * pauses and resumes. All calls come from one thread, the front end's render thread;
 * the library binds them when it is loaded (VexelActivity loads it).
 */
public final class NativeGame {
    /** Touch actions, numbered as MotionEvent.getActionMasked() numbers them. */
    public static final int TOUCH_DOWN = 0, TOUCH_UP = 1, TOUCH_MOVE = 2, TOUCH_CANCEL = 3,
            TOUCH_POINTER_DOWN = 5, TOUCH_POINTER_UP = 6;
    /** Key codes, as KeyEvent numbers them; other keys are ignored. */
    public static final int KEY_BACK = 4, KEY_MENU = 82;

    private NativeGame() {}

    /**
     * Launches the application; a running one is stopped first. backend: "headless" (draws
     * nothing). width, height: the view in pixels. assetsDir: the application data;
     * dataDir: the writable directory; language: the device language ("" keeps the
     * platform's). False, with nothing running, when the launch cannot be made.
     */
    public static native boolean start(String backend, int width, int height, String assetsDir,
            String dataDir, String language);

    /** Ends the application; a later start begins afresh. */
    public static native void stop();

    /** Runs one frame of the given seconds; true when it drew. */
    public static native boolean frame(float seconds);

    /** A touch of one pointer, at view pixels (origin top left, y down). */
    public static native void touch(int action, int pointerId, float x, float y);

    /** A key pressed (down) or released. */
    public static native void key(int keyCode, boolean down);

    /** The activity leaves the screen: the game saves and its loop and sound stop. */
    public static native void pause();

    /** The activity is back on screen. */
    public static native void resume();
}
