package com.vexelgames.vexel;

/**
 * The device identifier the game binds its records to. It is read once per process, from
 * the application context (which exists before any activity and outlives them all), and
 * then kept: the game must get the same text on every call, whether an activity is
 * attached or not. Plain Java, so that its rules run on any JVM.
 */
public final class DeviceIdentifier {
    /** Reads the identifier (ANDROID_ID of the application context); null or "" when none. */
    public interface Source {
        String read();
    }

    private static volatile Source source;
    private static volatile String id;

    private DeviceIdentifier() {}

    /** Called as early as the process has a context; later calls change nothing. */
    public static synchronized void install(Source s) {
        if (source == null) source = s;
    }

    /** The identifier, or "" while none could be read (the next call tries again). */
    public static String get() {
        String known = id;
        if (known != null) return known;
        synchronized (DeviceIdentifier.class) {
            if (id == null && source != null) {
                String read;
                try {
                    read = source.read();
                } catch (RuntimeException e) {
                    read = null;
                }
                if (read != null && !read.isEmpty()) id = read;
            }
            return id == null ? "" : id;
        }
    }

    /** Forgets the source and the identifier, as a new process starts: for tests on one JVM. */
    static synchronized void reset() {
        source = null;
        id = null;
    }
}
