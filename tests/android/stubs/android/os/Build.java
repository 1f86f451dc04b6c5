package android.os;

public class Build {
    public static class VERSION {
        // Not a constant, as on a device: code must not be compiled for one API level.
        public static final int SDK_INT = Integer.parseInt("0");
    }
}
