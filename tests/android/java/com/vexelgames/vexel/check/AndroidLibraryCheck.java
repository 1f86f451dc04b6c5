package com.vexelgames.vexel.check;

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
 * Loads libvexel.so as SDL's activity does and runs its SDL_main the way SDL's Java side
 * calls it (through a stand-in for SDLActivity's nativeRunMain), on SDL's offscreen video
 * driver with OpenGL ES 2: the activity's callbacks are bound, the play scene's calls
 * reach NxUtils through the library, the window saves the game when it ends, and a second
 * run in the same process restores it.
 * Usage: AndroidLibraryCheck ASSETS_DIR. Exit status 0 when every check holds.
 */
public final class AndroidLibraryCheck {
    private static int passed, failed;

    /** SDL_main of the named library, called on this thread with these arguments. */
    private static native int runMain(String library, String[] arguments);

    private static void check(boolean ok, String what) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            System.out.println("FAILED: " + what);
        }
    }

    private static byte[] savedRecord(Path data) throws IOException {
        Path record = data.resolve("VexelInfoGame.plist");
        return Files.exists(record) ? Files.readAllBytes(record) : new byte[0];
    }

    private static int play(String assets, Path data, String... extra) {
        String[] base = {"--assets", assets, "--data-dir", data.toString(), "--frame", "1080x2400",
                "--renderer", "gles2", "--lang", "en"};
        String[] args = Arrays.copyOf(base, base.length + extra.length);
        System.arraycopy(extra, 0, args, base.length, extra.length);
        return runMain(System.mapLibraryName("vexel"), args);
    }

    public static void main(String[] args) throws IOException {
        String assets = args[0];
        Path data = Files.createTempDirectory("vexel-android-check");
        try {
            try {
                System.loadLibrary("vexel");
                System.loadLibrary("vexel_main_runner");
            } catch (UnsatisfiedLinkError e) {
                System.out.println("FAILED: libvexel.so could not be loaded and bound: " + e.getMessage());
                System.exit(1);
            }
            run(assets, data);
        } finally {
            try (Stream<Path> paths = Files.walk(data)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
        System.out.println("android library check: " + passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    private static void run(String assets, Path data) throws IOException {
        // The activity's callbacks are bound (an unbound native throws here).
        VexelActivity activity = VexelActivity.get();
        activity.videoReady();
        activity.videoReward();
        activity.bannerReady();
        activity.shareDone();

        check(play(assets, data, "--bogus") == 2, "SDL_main refuses an unknown option");
        check(play(assets + "/missing", data, "--frames", "5") != 0, "SDL_main fails without its content");
        check(savedRecord(data).length == 0, "a launch that failed wrote no game");

        NxUtils.takeCalls();
        check(play(assets, data, "--start", "game", "--frames", "60") == 0, "SDL_main runs the play scene and returns");
        List<String> calls = NxUtils.takeCalls();
        check(calls.contains("interstitialLoad") && calls.contains("videoLoad"),
                "the play scene's calls reach NxUtils through the library (got " + calls + ")");
        byte[] saved = savedRecord(data);
        check(saved.length > 0, "the window's end saved the game into the writable directory");

        // The activity made anew in the same process: SDL calls SDL_main again.
        check(play(assets, data, "--start", "game", "--frames", "30") == 0, "a second SDL_main runs");
        check(Arrays.equals(saved, savedRecord(data)), "the second run restored the saved game and saved it unchanged");

        // As on a phone: no options but the writable folder. The window takes the display's
        // size, and the content is read by relative names (here from the current folder,
        // which is the content's; on a phone from the package's assets).
        Path fresh = Files.createTempDirectory("vexel-android-packaged");
        try {
            String[] phone = {"--data-dir", fresh.toString(), "--frames", "30"};
            check(runMain(System.mapLibraryName("vexel"), phone) == 0,
                    "SDL_main launches fullscreen on content it reads by relative names");
            check(Files.exists(fresh.resolve("VexelInfoBase.plist")), "that launch recorded the first launch");
        } finally {
            try (Stream<Path> paths = Files.walk(fresh)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
    }
}
