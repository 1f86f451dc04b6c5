// The driver with the desktop Java side in its JVM: the `java` field, and the
// `video` and `share` reports that the Java side makes from its own threads.
#include <gtest/gtest.h>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;

TEST(DriverJava, CallsAreListedOnceInOrderAndReportsAreTaken) {
    DriverProcess d({"--start", "game", "--urandom", "1,2"});
    Json s = d.send("state");
    ASSERT_TRUE(s.has("java")) << "The driver's Java side did not start: this test needs a Java 17 "
                                  "virtual machine for this processor (JAVA_HOME, or /usr/lib/jvm/default-java).";
    std::vector<std::string> calls = s["java"].asStrings();
    // The play scene asks for an interstitial and a video while it is built.
    auto at = [&](const std::string& name) {
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    };
    ASSERT_LT(at("interstitialLoad"), static_cast<long>(calls.size()));
    ASSERT_LT(at("videoLoad"), static_cast<long>(calls.size()));
    EXPECT_LT(at("interstitialLoad"), at("videoLoad"));
    EXPECT_TRUE(d.send("state")["java"].asStrings().empty()) << "each call is reported once";

    for (const char* cmd : {"video ready", "video loaded", "video reward", "video unready", "share done"})
        EXPECT_TRUE(d.send(cmd)["ok"].b) << cmd;
    // Reports arrive on the game thread at the next frame; none of them is a call into Java.
    d.send("frames 1");
    EXPECT_TRUE(d.send("state")["java"].asStrings().empty());
    EXPECT_FALSE(d.send("video later")["ok"].b);
    EXPECT_FALSE(d.send("share now")["ok"].b);
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);
}

TEST(DriverJava, WithoutJavaEveryCallFallsBack) {
    DriverProcess d({"--start", "game", "--no-java", "--video-ready", "--urandom", "1,2"});
    Json s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene") << "the game runs without Java";
    EXPECT_FALSE(s.has("java"));
    for (const char* cmd : {"video ready", "video reward", "share done"})
        EXPECT_EQ(d.send(cmd)["error"].str, "there is no Java side") << cmd;
}
