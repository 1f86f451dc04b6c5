package com.vexelgames.vexel;

import android.app.Activity;
import android.app.PendingIntent;
import android.content.ActivityNotFoundException;
import android.content.BroadcastReceiver;
import android.content.Context;
import android.content.Intent;
import android.net.Uri;
import android.os.Build;

/**
 * Static methods the native game calls over JNI, on its game thread. Names and
 * signatures are fixed by the game; the game looks each one up at the call and takes
 * a fallback when it is missing. Advertising goes through an {@link Ads} provider that
 * the app installs with {@link #setAds}; without one there are no ads and no video is
 * ever ready.
 */
public final class NxUtils {
    /** The ad network behind the game's ad calls. Callbacks may come on any thread. */
    public interface Ads {
        void bannerLoad(Activity activity);

        void interstitialLoad(Activity activity);

        void interstitialShow(Activity activity);

        void nativeLoad(Activity activity);

        void nativeRemove(Activity activity);

        /** Starts loading a rewarded video; call {@link #onVideoLoaded} when it can be shown. */
        void videoLoad(Activity activity);

        boolean videoIsReady();

        /** Shows the loaded video; call {@link #onVideoRewarded} when the reward is earned. */
        void videoShow(Activity activity);
    }

    private static final String SHARE_ACTION = "com.vexelgames.vexel.SHARE_CHOSEN";

    private static volatile Activity activity;
    private static volatile Ads ads;

    private NxUtils() {}

    static void attach(Activity a) {
        activity = a;
    }

    static void detach(Activity a) {
        if (activity == a) activity = null;
    }

    public static void setAds(Ads provider) {
        ads = provider;
    }

    // ---- reports from the ad provider, any thread ----

    public static void onBannerLoaded() {
        VexelActivity a = VexelActivity.get();
        if (a != null) a.bannerReady();
    }

    public static void onVideoLoaded() {
        VexelActivity a = VexelActivity.get();
        if (a != null) a.videoReady();
    }

    public static void onVideoRewarded() {
        VexelActivity a = VexelActivity.get();
        if (a != null) a.videoReward();
    }

    // ---- called by the game ----

    public static void bannerLoad() {
        onUi((a, p) -> p.bannerLoad(a));
    }

    public static void interstitialLoad() {
        onUi((a, p) -> p.interstitialLoad(a));
    }

    public static void interstitialShow() {
        onUi((a, p) -> p.interstitialShow(a));
    }

    public static void nativeLoad() {
        onUi((a, p) -> p.nativeLoad(a));
    }

    public static void nativeRemove() {
        onUi((a, p) -> p.nativeRemove(a));
    }

    public static void videoLoad() {
        onUi((a, p) -> p.videoLoad(a));
    }

    public static String videoIsReady() {
        Ads p = ads;
        return p != null && p.videoIsReady() ? "1" : "0";
    }

    public static void videoShow() {
        onUi((a, p) -> p.videoShow(a));
    }

    public static void skipMarket() {
        final Activity a = activity;
        if (a == null) return;
        a.runOnUiThread(() -> {
            String pkg = a.getPackageName();
            try {
                a.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse("market://details?id=" + pkg)));
            } catch (ActivityNotFoundException e) {
                try {
                    a.startActivity(new Intent(Intent.ACTION_VIEW,
                            Uri.parse("https://play.google.com/store/apps/details?id=" + pkg)));
                } catch (ActivityNotFoundException ignored) {
                    // No store and no browser: nothing to open.
                }
            }
        });
    }

    public static void appShare(final String text) {
        final Activity a = activity;
        if (a == null) return;
        a.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("text/plain");
            send.putExtra(Intent.EXTRA_TEXT, text);
            Intent chooser;
            boolean reportsChoice = Build.VERSION.SDK_INT >= 22;
            if (reportsChoice) {
                // The chooser tells us which target was picked; that is the share made.
                Intent chosen = new Intent(a, ShareChosenReceiver.class).setAction(SHARE_ACTION);
                int flags = PendingIntent.FLAG_UPDATE_CURRENT;
                if (Build.VERSION.SDK_INT >= 31) flags |= PendingIntent.FLAG_MUTABLE;
                PendingIntent pi = PendingIntent.getBroadcast(a, 0, chosen, flags);
                chooser = Intent.createChooser(send, null, pi.getIntentSender());
            } else {
                chooser = Intent.createChooser(send, null);
            }
            try {
                a.startActivity(chooser);
                // Before API 22 there is no report of the choice: opening the sheet counts.
                if (!reportsChoice) reportShareDone();
            } catch (ActivityNotFoundException ignored) {
                // No app can share text: no share, no completion.
            }
        });
    }

    /** Read once per process from the application context: no activity needed. */
    public static String getMobileId() {
        return DeviceIdentifier.get();
    }

    private static void reportShareDone() {
        VexelActivity v = VexelActivity.get();
        if (v != null) v.shareDone();
    }

    /** Receives the share sheet's "target chosen" broadcast. */
    public static final class ShareChosenReceiver extends BroadcastReceiver {
        @Override
        public void onReceive(Context context, Intent intent) {
            reportShareDone();
        }
    }

    private interface AdCall {
        void run(Activity a, Ads p);
    }

    // Ad SDKs want the UI thread; the game calls from its own.
    private static void onUi(final AdCall call) {
        final Activity a = activity;
        final Ads p = ads;
        if (a == null || p == null) return;
        a.runOnUiThread(() -> call.run(a, p));
    }
}
