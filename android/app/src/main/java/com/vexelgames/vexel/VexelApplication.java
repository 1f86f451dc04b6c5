package com.vexelgames.vexel;

import android.app.Application;
import android.content.Context;
import android.provider.Settings;

/**
 * The process's application object: it gives the device identifier its source before
 * any activity exists, so that the game's records are bound to the same identifier
 * whether or not an activity is attached when they are written.
 */
public class VexelApplication extends Application {
    @Override
    public void onCreate() {
        super.onCreate();
        installIdentifier(this);
    }

    static void installIdentifier(Context any) {
        final Context app = any.getApplicationContext() != null ? any.getApplicationContext() : any;
        DeviceIdentifier.install(
                () -> Settings.Secure.getString(app.getContentResolver(), Settings.Secure.ANDROID_ID));
    }
}
