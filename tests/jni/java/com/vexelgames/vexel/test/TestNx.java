package com.vexelgames.vexel.test;

/** A Java side whose answers the tests set; it records the last text it was given. */
public final class TestNx {
    public static volatile String ready = "1";
    public static volatile String id = "";
    public static volatile String lastText;

    private TestNx() {}

    public static String videoIsReady() {
        return ready;
    }

    public static String getMobileId() {
        return id;
    }

    public static void appShare(String text) {
        lastText = text;
    }

    public static void videoLoad() {}

    public static void videoShow() {}

    public static void skipMarket() {}

    public static String lastText() {
        return lastText;
    }

    /** An identifier built on the Java side, beyond what modified UTF-8 keeps intact. */
    public static void useWideId() {
        id = "\u00e9\u0000\ud83d\ude00z";
    }

    /** Live threads of that name (a native thread attached and never detached stays). */
    public static int threadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name) && t.isAlive()) n++;
        }
        return n;
    }

    /** UTF-16 units of the last text, in hex, so the tests see what Java really got. */
    public static String lastUnits() {
        if (lastText == null) return "null";
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < lastText.length(); i++) {
            if (i > 0) b.append(' ');
            b.append(Integer.toHexString(lastText.charAt(i)));
        }
        return b.toString();
    }
}
