#pragma once
// The desktop Java side: the desktop NxUtils in a JVM embedded in this process.
// libjvm is loaded at run time, so without Java start() fails and the game takes every
// fallback of the bridge. Calls on the game thread unless noted.

#include <string>
#include <vector>

class DesktopJava {
public:
    struct Options {
        // Nothing happens by itself: videos are ready only through setVideoReady, and
        // every report comes from the report* calls (scripted runs stay deterministic).
        // Otherwise a video loads for a while after videoLoad and then reports itself
        // ready, plays for a while after videoShow and then reports the reward (both from
        // a Java thread), and a share counts as made at once.
        bool driverMode = false;
        bool videoReady = false;       // readiness at start
        int videoLoadMillis = 1500;    // outside driver mode: videoLoad to ready
        int videoPlayMillis = 2000;    // outside driver mode: videoShow to reward
        std::string mobileId;          // "" derives a stable id from /etc/machine-id
        std::string extraClassPath;    // appended to the jar (':'-separated)
    };

    // The jar built with the game: $VEXEL_DESKTOP_JAR, else the build tree's.
    static std::string defaultJarPath();
    // The JVM library: $JAVA_HOME/lib/server/libjvm.so, else the system default JDK's;
    // "" when neither exists.
    static std::string findJvmLibrary();

    // Creates the JVM (once per process; a later start reuses it and keeps the first
    // class path), binds the natives and points the bridge at NxUtils. False when there
    // is no JVM or the classes are missing; the bridge then stays without Java.
    static bool start(const std::string& jarPath, const Options& options);
    static bool start(const std::string& jarPath) { return start(jarPath, Options()); }
    // Cancels pending reports and detaches the bridge; the JVM stays for a later start.
    static void stop();
    static bool isRunning();

    // Readiness answered by videoIsReady from now on.
    static bool setVideoReady(bool ready);
    // True while a desktop video "plays" (a front end may show an overlay).
    static bool isVideoPlaying();
    // Each reports from a fresh Java thread, as the phone does, and returns when the
    // report has been queued for the game thread (it is delivered on the next frame).
    static bool reportVideoLoaded();  // videoReady
    static bool reportReward();       // videoReward
    static bool reportShareDone();    // shareDone

    // NxUtils methods the game called since the last take, in order: "method" or
    // "method text". Recorded from start() on.
    static std::vector<std::string> takeCallLog();
};
