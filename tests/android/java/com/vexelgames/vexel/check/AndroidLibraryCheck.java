package com.vexelgames.vexel.check;

import com.vexelgames.vexel.NativeGame;
import com.vexelgames.vexel.NxUtils;
import com.vexelgames.vexel.VexelActivity;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Loads libvexel.so as the app does and runs the game through its native entry points on
 * the headless back end: the bindings are there, frames draw, a dragged piece lands on the
 * board (the saved game changes), and a second launch restores it.
 * Usage: AndroidLibraryCheck ASSETS_DIR. Exit status 0 when every check holds.
 */
public final class AndroidLibraryCheck {
    private static final int WIDTH = 1080, HEIGHT = 1920;
    private static final float FRAME = 1f / 60f;
    private static int passed, failed;

    private static void check(boolean ok, String what) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            System.out.println("FAILED: " + what);
        }
    }

    private static int frames(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) if (NativeGame.frame(FRAME)) ++drawn;
        return drawn;
    }

    private static byte[] savedRecord(Path data) throws IOException {
        Path record = data.resolve("VexelInfoGame.plist");
        return Files.exists(record) ? Files.readAllBytes(record) : new byte[0];
    }

    // A finger from (x, y) to (toX, toY) in view pixels, one frame per step.
    // The home scene's play button, in view pixels.
    private static void tapPlay() {
        NativeGame.touch(NativeGame.TOUCH_DOWN, 0, WIDTH / 2f, 1077f);
        NativeGame.touch(NativeGame.TOUCH_UP, 0, WIDTH / 2f, 1077f);
    }

    private static void drag(float x, float y, float toX, float toY) {
        NativeGame.touch(NativeGame.TOUCH_DOWN, 0, x, y);
        for (int i = 1; i <= 12; ++i) {
            NativeGame.touch(NativeGame.TOUCH_MOVE, 0, x + (toX - x) * i / 12, y + (toY - y) * i / 12);
            frames(1);
        }
        NativeGame.touch(NativeGame.TOUCH_UP, 0, toX, toY);
    }

    public static void main(String[] args) throws IOException {
        String assets = args[0];
        Path data = Files.createTempDirectory("vexel-android-check");
        try {
            try {
                System.loadLibrary("vexel");
            } catch (UnsatisfiedLinkError e) {
                System.out.println("FAILED: libvexel.so could not be loaded and bound: " + e.getMessage());
                System.exit(1);
            }
            run(assets, data);
        } finally {
            NativeGame.stop();
            try (Stream<Path> paths = Files.walk(data)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
        System.out.println("android library check: " + passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    private static void run(String assets, Path data) throws IOException {
        String dir = data.toString();
        // The activity's callbacks are bound (an unbound native throws here).
        VexelActivity activity = VexelActivity.get();
        activity.videoReady();
        activity.videoReward();
        activity.bannerReady();
        activity.shareDone();

        check(!NativeGame.frame(FRAME), "no frame runs before a launch");
        check(!NativeGame.start("gles", WIDTH, HEIGHT, assets, dir, "en"), "an unknown back end is refused");
        check(!NativeGame.start("headless", WIDTH, HEIGHT, assets + "/missing", dir, "en"), "missing assets are refused");
        check(NativeGame.start("headless", WIDTH, HEIGHT, assets, dir, "en"), "the game launches on the headless back end");
        check(frames(10) > 0, "the home scene draws its frames");
        // The first play of an installation is the tutorial; the game comes with the next.
        tapPlay();
        frames(10);
        NativeGame.stop();
        check(NativeGame.start("headless", WIDTH, HEIGHT, assets, dir, "en"), "the game launches again");
        frames(10);
        NxUtils.takeCalls();
        tapPlay();

        List<String> calls = NxUtils.takeCalls();
        check(calls.contains("interstitialLoad") && calls.contains("videoLoad"),
                "the play scene's calls reach NxUtils through the library (got " + calls + ")");
        check(frames(30) > 0, "the play scene draws its frames (the piece pops in)");

        NativeGame.pause();
        byte[] before = savedRecord(data);
        check(before.length > 0, "pausing saves the game into the writable directory");
        check(!NativeGame.frame(FRAME), "no frame runs while paused");
        NativeGame.resume();

        // The piece waits at the bottom centre and the empty board lies above it. A drop
        // a quarter cell right of the middle lands any single or row piece and one of the
        // diagonals, a quarter cell left the other diagonal (a refused drop slides back).
        byte[] placed = before;
        for (float x : new float[] {578f, 502f}) {
            drag(WIDTH / 2f, 1330f, x, 795f);
            NativeGame.key(NativeGame.KEY_BACK, true);
            NativeGame.key(NativeGame.KEY_BACK, false);
            frames(60);
            NativeGame.pause();
            placed = savedRecord(data);
            if (!Arrays.equals(before, placed)) break;
            NativeGame.resume();
        }
        check(!Arrays.equals(before, placed), "a dragged piece lands on the board, so the saved game changes");

        // The activity made anew in the same process: a fresh launch restores that game.
        NativeGame.stop();
        check(NativeGame.start("headless", WIDTH, HEIGHT, assets, dir, "en"), "a second launch starts");
        check(frames(10) > 0, "the second launch draws its frames");
        tapPlay();
        NativeGame.pause();
        check(Arrays.equals(placed, savedRecord(data)), "the second launch restored the saved game and saves it unchanged");
        NativeGame.stop();
    }
}
