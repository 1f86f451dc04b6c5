package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

/** SDL 2.26.5's activity as far as a subclass sees it: what it may override. */
public class SDLActivity extends Activity {
    /** The libraries to load, in order; SDL_main is looked up in the last one. */
    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
    protected String getMainSharedObject() { throw new RuntimeException("Stub!"); }
    protected String getMainFunction() { throw new RuntimeException("Stub!"); }
    protected String[] getArguments() { throw new RuntimeException("Stub!"); }
    @Override
    protected void onCreate(Bundle savedInstanceState) { throw new RuntimeException("Stub!"); }
    @Override
    protected void onDestroy() { throw new RuntimeException("Stub!"); }
}
