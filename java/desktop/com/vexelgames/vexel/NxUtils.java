package com.vexelgames.vexel;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ThreadFactory;
import java.util.concurrent.TimeUnit;

/**
 * Desktop side of the game's Java utility class. There are no ad networks here: a
 * rewarded video "loads" for a moment and "plays" for two seconds, then reports its
 * reward from a Java thread, as the phone's ad SDK would. In driver mode nothing
 * happens by itself: readiness and every report come from the control methods at the
 * end, so scripted runs are deterministic.
 */
public final class NxUtils {
    static final String STORE_PAGE = "https://vexelgames.com/vexel";

    private static final Object LOCK = new Object();
    private static boolean driverMode;
    private static boolean videoReady;
    private static boolean loading;
    private static boolean playing;
    private static String mobileId = "";
    private static long loadMillis = 1500;
    private static long playMillis = 2000;
    private static ScheduledExecutorService timer;
    private static ScheduledFuture<?> pending;

    private NxUtils() {}

    // ---- called by the game (game thread) ----

    public static void bannerLoad() {}

    public static void interstitialLoad() {}

    public static void interstitialShow() {}

    public static void nativeLoad() {}

    public static void nativeRemove() {}

    public static void videoLoad() {
        synchronized (LOCK) {
            if (driverMode || videoReady || loading || playing || timer == null) return;
            loading = true;
            pending = timer.schedule(() -> {
                synchronized (LOCK) {
                    loading = false;
                    videoReady = true;
                }
                VexelActivity.get().videoReady();
            }, loadMillis, TimeUnit.MILLISECONDS);
        }
    }

    public static String videoIsReady() {
        synchronized (LOCK) {
            return videoReady ? "1" : "0";
        }
    }

    public static void videoShow() {
        synchronized (LOCK) {
            if (driverMode || !videoReady || playing || timer == null) return;
            videoReady = false;
            playing = true;
            pending = timer.schedule(() -> {
                synchronized (LOCK) {
                    playing = false;
                }
                VexelActivity.get().videoReward();
            }, playMillis, TimeUnit.MILLISECONDS);
        }
    }

    public static void skipMarket() {
        System.err.println("vexel: would open the store page " + STORE_PAGE);
    }

    public static void appShare(String text) {
        System.err.println("vexel: would share: " + text);
        boolean report;
        synchronized (LOCK) {
            report = !driverMode;
        }
        // No share sheet on the desktop: the share counts as made at once.
        if (report) reportShareDone();
    }

    public static String getMobileId() {
        synchronized (LOCK) {
            // Derived once, started or not: the game must get the same text on every call.
            if (mobileId.isEmpty()) mobileId = machineId();
            return mobileId;
        }
    }

    // ---- desktop control, called by the embedding ----

    /** Starts (or restarts) the desktop side. An empty id is derived from the machine. */
    public static void configure(boolean driver, boolean ready, String id, int loadMs, int playMs) {
        synchronized (LOCK) {
            stopTimer();
            driverMode = driver;
            videoReady = ready;
            loadMillis = Math.max(0, loadMs);
            playMillis = Math.max(0, playMs);
            loading = false;
            playing = false;
            mobileId = id == null || id.isEmpty() ? machineId() : id;
            timer = Executors.newSingleThreadScheduledExecutor(daemon("vexel-ads"));
        }
    }

    /** Cancels whatever would still report; afterwards nothing reports by itself. */
    public static void shutdown() {
        synchronized (LOCK) {
            stopTimer();
            loading = false;
            playing = false;
        }
    }

    public static void setVideoReady(boolean ready) {
        synchronized (LOCK) {
            videoReady = ready;
        }
    }

    public static boolean isVideoPlaying() {
        synchronized (LOCK) {
            return playing;
        }
    }

    /** Reports a loaded video from a fresh Java thread and returns once it has reported. */
    public static void reportVideoLoaded() {
        runOnJavaThread("vexel-video-ready", () -> VexelActivity.get().videoReady());
    }

    public static void reportReward() {
        runOnJavaThread("vexel-video-reward", () -> VexelActivity.get().videoReward());
    }

    public static void reportShareDone() {
        runOnJavaThread("vexel-share-done", () -> VexelActivity.get().shareDone());
    }

    private static void runOnJavaThread(String name, Runnable r) {
        Thread t = new Thread(r, name);
        t.setDaemon(true);
        t.start();
        boolean interrupted = false;
        while (true) {
            try {
                t.join();
                break;
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        if (interrupted) Thread.currentThread().interrupt();
    }

    private static void stopTimer() {
        if (pending != null) pending.cancel(false);
        pending = null;
        if (timer != null) timer.shutdownNow();
        timer = null;
    }

    private static ThreadFactory daemon(String name) {
        return r -> {
            Thread t = new Thread(r, name);
            t.setDaemon(true);
            return t;
        };
    }

    /** 32 hex digits from the machine's identity, the same on every run. */
    static String machineId() {
        String seed = null;
        for (String file : new String[] {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            try {
                Path p = Paths.get(file);
                if (Files.isReadable(p)) {
                    seed = new String(Files.readAllBytes(p), StandardCharsets.UTF_8).trim();
                    if (!seed.isEmpty()) break;
                }
            } catch (IOException | SecurityException e) {
                seed = null;
            }
        }
        if (seed == null || seed.isEmpty()) {
            seed = System.getProperty("user.name", "") + "@" + System.getProperty("user.home", "");
        }
        try {
            byte[] d = MessageDigest.getInstance("SHA-256")
                    .digest(("vexel-device:" + seed).getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (int i = 0; i < 16; i++) hex.append(String.format("%02x", d[i] & 0xff));
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            return "";
        }
    }
}
