package com.vexelgames.vexel;

/**
 * The phone's getMobileId on a plain JVM: the Android NxUtils answers from DeviceIdentifier,
 * whose source (the application context's ANDROID_ID) the tests stand in for. An activity
 * comes and goes; in "old" mode the answer depends on it, as it did before the identifier
 * came from the application context, and in "throwing" mode the call fails.
 */
public final class PhoneNx {
    public static volatile String androidId = "android-id-1";
    public static volatile boolean activityAttached;
    public static volatile boolean old;
    public static volatile boolean throwing;
    public static volatile int reads;

    private PhoneNx() {}

    /** A new process: the application object installs the source, no activity yet. */
    public static void startProcess() {
        DeviceIdentifier.reset();
        activityAttached = false;
        reads = 0;
        DeviceIdentifier.install(() -> {
            reads++;
            return androidId;
        });
    }

    public static void attachActivity() {
        activityAttached = true;
    }

    public static String getMobileId() {
        if (throwing) throw new IllegalStateException("no identifier service");
        if (old) return activityAttached ? androidId : "";
        return DeviceIdentifier.get();
    }

    public static int reads() {
        return reads;
    }
}
