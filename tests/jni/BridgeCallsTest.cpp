// Calls from the game into the Java side over a real JVM: answers, fallbacks for
// missing or broken methods, texts in both directions and the call log.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "JavaTestSupport.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/NativeAds.h"
#include "services/VideoAds.h"

using namespace jnitest;

namespace {

class BridgeCalls : public ::testing::Test {
protected:
    // Started in every test's own set-up, not once for the suite: a suite set-up that
    // fails makes GoogleTest report its tests as skipped, and ctest counts those as passed.
    void SetUp() override {
        ASSERT_TRUE(startJava());
        vm = jnitest::vm();
        ASSERT_NE(vm, nullptr);
        javabridge::setJavaVM(vm, kTestNx);
    }
    void TearDown() override {
        EXPECT_FALSE(pendingJavaException());
        javabridge::setJavaVM(vm, javabridge::kDefaultUtilsClass);
    }
    JavaVM* vm = nullptr;
};

TEST_F(BridgeCalls, IsReadyOnlyForExactlyOne) {
    struct Case {
        const char* answer;  // nullptr: Java null
        bool ready;
    };
    for (const Case& c : std::vector<Case>{{"1", true}, {"0", false}, {"", false}, {"11", false},
                                           {" 1", false}, {nullptr, false}}) {
        setStaticString(kTestNx, "ready", c.answer);
        EXPECT_EQ(VideoAds::isReady(), c.ready) << (c.answer ? c.answer : "null");
        EXPECT_FALSE(pendingJavaException());
    }
}

// A thread the JVM has never seen is attached for the call and detached when it ends.
TEST_F(BridgeCalls, CallsFromANativeThreadAttachItForItsLifetime) {
    auto nativeThreadsLeft = [] {
        JNIEnv* e = env();
        jclass c = findClass(kTestNx);
        jstring name = e->NewStringUTF("vexel-native");
        jint n = e->CallStaticIntMethod(c, e->GetStaticMethodID(c, "threadsNamed", "(Ljava/lang/String;)I"), name);
        e->DeleteLocalRef(name);
        e->DeleteLocalRef(c);
        return n;
    };
    setStaticString(kTestNx, "ready", "1");
    bool ready = false;
    int seenInside = -1;
    std::thread t([&] {
        ready = VideoAds::isReady();
        seenInside = static_cast<int>(javabridge::callVoid("videoLoad"));
    });
    t.join();
    EXPECT_TRUE(ready);
    EXPECT_EQ(seenInside, 1);
    EXPECT_EQ(nativeThreadsLeft(), 0);
}

// Every call into a Java side that lacks the class or method, or has it with another
// signature, or whose method throws, takes the fallback and leaves no exception behind.
TEST_F(BridgeCalls, MissingOrBrokenMethodsFallBack) {
    // RewardStorm is a class with none of the methods.
    for (const char* cls : {kOddNx, kStorm, "com/vexelgames/vexel/test/Absent", "not a class name", (const char*)nullptr}) {
        SCOPED_TRACE(cls ? cls : "no VM");
        if (cls)
            javabridge::setJavaVM(vm, cls);
        else
            javabridge::clearJavaVM();
        EXPECT_FALSE(VideoAds::isReady());
        EXPECT_FALSE(pendingJavaException());
        EXPECT_EQ(AdUtils::getMobileId(), "");
        EXPECT_FALSE(pendingJavaException());
        EXPECT_FALSE(javabridge::callVoid("videoShow"));    // throws in OddNx
        EXPECT_FALSE(javabridge::callVoid("videoLoad"));    // returns a String in OddNx
        EXPECT_FALSE(javabridge::callVoid("nativeLoad"));   // absent everywhere
        EXPECT_FALSE(javabridge::callVoidString("appShare", "x"));  // takes an int in OddNx
        std::string out = "stale";
        EXPECT_FALSE(javabridge::callString("videoIsReady", &out));
        EXPECT_EQ(out, "");
        EXPECT_TRUE(CommonUtils::rateUs());
        VideoAds::load();
        VideoAds::show(3);
        AdUtils::bannerLoad(false, 0.f);
        NativeAds::remove();
        EXPECT_FALSE(pendingJavaException());
    }
    javabridge::setJavaVM(vm, kOddNx);
    std::string out = "stale";
    EXPECT_TRUE(javabridge::callString("skipMarketText", &out));  // right signature, null answer
    EXPECT_EQ(out, "");
}

TEST_F(BridgeCalls, MobileIdComesFromJavaOrIsEmpty) {
    setStaticString(kTestNx, "id", "device-42");
    EXPECT_EQ(AdUtils::getMobileId(), "device-42");
    setStaticString(kTestNx, "id", nullptr);
    EXPECT_EQ(AdUtils::getMobileId(), "");
}

// Java must receive the right UTF-16 units (modified UTF-8 would mangle the emoji and the
// NUL), and the same text must come back unchanged.
TEST_F(BridgeCalls, TextsCrossAsRealUtf8) {
    struct Case {
        std::string utf8;
        const char* javaUnits;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"A z", "41 20 7a"},
        {"\xC3\xA9", "e9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "65e5 672c"},
        {"\xF0\x9F\x98\x80", "d83d de00"},
        {"\xF4\x8F\xBF\xBF", "dbff dfff"},
        {std::string("a\0b", 3), "61 0 62"},
        {std::string("\0\xF0\x9D\x84\x9E\0", 6), "0 d834 dd1e 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaUnits);
        ASSERT_TRUE(javabridge::callVoidString("appShare", c.utf8));
        EXPECT_EQ(callStaticAscii(kTestNx, "lastUnits"), c.javaUnits);
        std::string back;
        ASSERT_TRUE(javabridge::callString("lastText", &back));
        EXPECT_EQ(back, c.utf8);
    }
    // Built in Java, read in C++.
    JNIEnv* e = env();
    jclass cls = findClass(kTestNx);
    e->CallStaticVoidMethod(cls, e->GetStaticMethodID(cls, "useWideId", "()V"));
    e->DeleteLocalRef(cls);
    EXPECT_EQ(AdUtils::getMobileId(), std::string("\xC3\xA9\0\xF0\x9F\x98\x80z", 8));
}

// The desktop NxUtils has every method of the table with its signature, and the log lists
// the calls in order with their text.
TEST_F(BridgeCalls, DesktopSideAnswersEveryMethodAndLogsIt) {
    javabridge::setJavaVM(vm, javabridge::kDefaultUtilsClass);
    DesktopJava::takeCallLog();
    VideoAds::load();
    VideoAds::isReady();
    VideoAds::show(2);
    CommonUtils::rateUs();
    AdUtils::bannerLoad(true, 5.f);
    NativeAds::load();
    NativeAds::remove();
    AdUtils::interstitialLoad();
    AdUtils::interstitialShow();
    CommonUtils::share(engine::Vec2(1.f, 2.f), "I scored 120 ", [] {}, true);
    AdUtils::getMobileId();
    const std::vector<std::string> expected = {
        "videoLoad", "videoIsReady", "videoShow", "skipMarket", "bannerLoad", "nativeLoad", "nativeRemove",
        "interstitialLoad", "interstitialShow", "appShare I scored 120 https://vexelgames.com/vexel", "getMobileId"};
    EXPECT_EQ(DesktopJava::takeCallLog(), expected);
    EXPECT_TRUE(DesktopJava::takeCallLog().empty());
    // Missing methods were not called, so they are not logged.
    javabridge::setJavaVM(vm, "com/vexelgames/vexel/test/Absent");
    VideoAds::show(1);
    EXPECT_TRUE(DesktopJava::takeCallLog().empty());
}

TEST_F(BridgeCalls, DesktopReadinessAndMobileId) {
    DesktopJava::Options o = driverOptions();
    o.videoReady = true;
    ASSERT_TRUE(startJava(o));
    EXPECT_TRUE(VideoAds::isReady());
    EXPECT_TRUE(DesktopJava::setVideoReady(false));
    EXPECT_FALSE(VideoAds::isReady());
    EXPECT_TRUE(DesktopJava::setVideoReady(true));
    VideoAds::show(1);  // driver mode: showing leaves readiness alone
    EXPECT_TRUE(VideoAds::isReady());

    const std::string id = AdUtils::getMobileId();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_TRUE(startJava());
    EXPECT_EQ(AdUtils::getMobileId(), id);
    o.mobileId = "fixed-id";
    ASSERT_TRUE(startJava(o));
    EXPECT_EQ(AdUtils::getMobileId(), "fixed-id");

    DesktopJava::stop();
    EXPECT_FALSE(javabridge::hasJava());
    EXPECT_FALSE(VideoAds::isReady());
    EXPECT_FALSE(DesktopJava::reportReward());
    ASSERT_TRUE(startJava());
}

TEST(DesktopJavaStart, FailsCleanlyWithoutItsJar) {
    EXPECT_FALSE(DesktopJava::start("/nonexistent/vexel-desktop.jar"));
    EXPECT_FALSE(DesktopJava::isRunning());
    EXPECT_FALSE(javabridge::hasJava());
    EXPECT_FALSE(VideoAds::isReady());
}

}  // namespace
