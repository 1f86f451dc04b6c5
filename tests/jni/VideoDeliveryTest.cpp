// Reports from Java threads (rewards, readiness, share made) reach the game on the
// game thread, during the next frame, through a copy of the delegate set.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JavaTestSupport.h"
#include "engine/FrameLoop.h"
#include "engine/Scheduler.h"
#include "services/CommonUtils.h"
#include "services/NxAdsVideoDelegate.h"
#include "services/VideoAds.h"

using namespace jnitest;

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Heard {
    int status;
    int placement;
    bool operator==(const Heard& o) const { return status == o.status && placement == o.placement; }
};

class RecordingDelegate : public VideoAdsDelegate {
public:
    std::vector<Heard> completed;
    int ready = 0;
    bool offGameThread = false;
    std::function<void()> onCompletedHook;

    void onCompleted(int status, int placement) override {
        completed.push_back({status, placement});
        check();
        if (onCompletedHook) onCompletedHook();
    }
    void onReady() override {
        ++ready;
        check();
    }

private:
    void check() {
        if (std::this_thread::get_id() != gameThread) offGameThread = true;
    }
    std::thread::id gameThread = std::this_thread::get_id();
};

class VideoDelivery : public ::testing::Test {
protected:
    // No suite set-up: its failure would mark the tests skipped, which ctest passes.
    void SetUp() override {
        engine::FrameLoop::getInstance()->reset();
        ASSERT_TRUE(startJava());
    }
    void TearDown() override {
        for (RecordingDelegate* d : {&a, &b, &c}) VideoAds::removeDelegate(d);
        NxAdsVideoDelegate::destroyInstance();
        engine::FrameLoop::getInstance()->reset();
    }
    static void frame() { engine::FrameLoop::getInstance()->step(kFrame); }

    RecordingDelegate a, b, c;
};

TEST_F(VideoDelivery, RewardReachesEveryDelegateOnTheNextFrame) {
    VideoAds::addDelegate(&a);
    VideoAds::addDelegate(&b);
    VideoAds::addDelegate(&a);  // again: still heard once
    VideoAds::show(4);
    ASSERT_TRUE(DesktopJava::reportReward());
    // The Java thread has finished its call: nothing was delivered inside it.
    EXPECT_TRUE(a.completed.empty());
    EXPECT_TRUE(b.completed.empty());
    frame();
    const std::vector<Heard> once = {{0, 4}};
    EXPECT_EQ(a.completed, once);
    EXPECT_EQ(b.completed, once);
    EXPECT_FALSE(a.offGameThread || b.offGameThread);
    frame();
    EXPECT_EQ(a.completed, once);  // delivered once, not once per frame

    VideoAds::removeDelegate(&b);
    VideoAds::removeDelegate(&c);  // never registered: ignored
    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    EXPECT_EQ(a.completed, (std::vector<Heard>{{0, 4}, {0, 4}}));  // placement stays stored
    EXPECT_EQ(b.completed, once);
}

TEST_F(VideoDelivery, TwoRewardsForOneShowDeliverItsPlacementTwice) {
    VideoAds::addDelegate(&a);
    VideoAds::show(3);
    ASSERT_TRUE(DesktopJava::reportReward());
    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    EXPECT_EQ(a.completed, (std::vector<Heard>{{0, 3}, {0, 3}}));
}

TEST_F(VideoDelivery, ReadyReportReachesDelegatesOnTheNextFrame) {
    VideoAds::addDelegate(&a);
    VideoAds::addDelegate(&b);
    ASSERT_TRUE(DesktopJava::reportVideoLoaded());
    EXPECT_EQ(a.ready, 0);
    frame();
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(b.ready, 1);
    EXPECT_TRUE(a.completed.empty());
    EXPECT_FALSE(a.offGameThread || b.offGameThread);
}

// The walk is over the set as it was when the notification began: a delegate that
// unregisters itself, or a later one, does not stop anyone of that set from hearing it,
// and one registered during the walk waits for the next notification.
TEST_F(VideoDelivery, DelegatesMayChangeTheSetDuringDelivery) {
    RecordingDelegate late;
    a.onCompletedHook = [&] {
        VideoAds::removeDelegate(&a);
        VideoAds::removeDelegate(&c);
        VideoAds::addDelegate(&late);
    };
    for (RecordingDelegate* d : {&a, &b, &c}) VideoAds::addDelegate(d);
    VideoAds::show(2);
    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    const std::vector<Heard> once = {{0, 2}};
    EXPECT_EQ(a.completed, once);
    EXPECT_EQ(b.completed, once);
    EXPECT_EQ(c.completed, once);
    EXPECT_TRUE(late.completed.empty());

    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    EXPECT_EQ(a.completed, once);
    EXPECT_EQ(b.completed.size(), 2u);
    EXPECT_EQ(c.completed, once);
    EXPECT_EQ(late.completed, once);
    VideoAds::removeDelegate(&late);
}

// A window that closes itself on its reward may take another delegate with it: a delegate
// destroyed during the walk is not called (a removed one that is still alive is).
TEST_F(VideoDelivery, ADelegateDestroyedDuringTheWalkIsNotCalled) {
    auto* doomed = new RecordingDelegate();
    bool doomedCalled = false;
    doomed->onCompletedHook = [&] { doomedCalled = true; };
    a.onCompletedHook = [&] {
        delete doomed;
        doomed = nullptr;
    };
    VideoAds::addDelegate(&a);
    VideoAds::addDelegate(doomed);
    VideoAds::addDelegate(&b);
    VideoAds::show(4);
    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    EXPECT_FALSE(doomedCalled);
    EXPECT_EQ(b.completed, (std::vector<Heard>{{0, 4}}));
    EXPECT_EQ(NxAdsVideoDelegate::getInstance()->hasDelegate(doomed), false);
}

// A delegate that starts the next video inside its callback does not change the
// placement the rest of the walk hears.
TEST_F(VideoDelivery, PlacementIsFixedForTheWholeWalk) {
    a.onCompletedHook = [] { VideoAds::show(1); };
    VideoAds::addDelegate(&a);
    VideoAds::addDelegate(&b);
    VideoAds::show(3);
    ASSERT_TRUE(DesktopJava::reportReward());
    frame();
    EXPECT_EQ(b.completed, (std::vector<Heard>{{0, 3}}));
    EXPECT_EQ(NxAdsVideoDelegate::getInstance()->getPlacement(), 1);
}

TEST_F(VideoDelivery, RewardsFromManyJavaThreadsAreEachDeliveredOnce) {
    constexpr int kThreads = 8;
    constexpr int kEach = 4000;
    VideoAds::addDelegate(&a);
    VideoAds::addDelegate(&b);
    VideoAds::show(1);
    JNIEnv* e = env();
    jclass storm = findClass(kStorm);
    e->CallStaticVoidMethod(storm, e->GetStaticMethodID(storm, "start", "(II)V"), kThreads, kEach);
    ASSERT_FALSE(pendingJavaException());
    jmethodID finished = e->GetStaticMethodID(storm, "finished", "()Z");
    // The game thread keeps running frames, and calling into Java, meanwhile.
    bool done = false;
    while (!done) {
        done = e->CallStaticBooleanMethod(storm, finished) == JNI_TRUE;
        VideoAds::isReady();
        frame();
    }
    e->DeleteLocalRef(storm);
    frame();
    EXPECT_FALSE(engine::FrameLoop::getInstance()->getScheduler()->hasPendingFunctions());
    EXPECT_EQ(a.completed.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(b.completed.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_FALSE(a.offGameThread || b.offGameThread);
    for (const Heard& h : a.completed) ASSERT_EQ(h, (Heard{0, 1}));
}

// shareDone is ours: an activity with only the three natives of the Android side still
// gets them bound, and its reports arrive like the desktop stand-in's.
TEST_F(VideoDelivery, ActivityWithoutShareDoneStillGetsItsNatives) {
    constexpr const char* kThree = "com/vexelgames/vexel/test/ThreeNatives";
    VideoAds::addDelegate(&a);
    VideoAds::show(4);
    ASSERT_TRUE(javabridge::registerNatives(env(), kThree));
    EXPECT_FALSE(pendingJavaException());
    JNIEnv* e = env();
    jclass cls = findClass(kThree);
    const bool bound = e->CallStaticBooleanMethod(cls, e->GetStaticMethodID(cls, "callAll", "()Z")) == JNI_TRUE;
    e->DeleteLocalRef(cls);
    ASSERT_TRUE(bound);
    EXPECT_TRUE(a.completed.empty());
    frame();
    EXPECT_EQ(a.ready, 1);
    EXPECT_EQ(a.completed, (std::vector<Heard>{{0, 4}}));
}

TEST_F(VideoDelivery, ShareCompletionRunsOnceWhenTheShareIsReported) {
    int shared = 0;
    CommonUtils::share(engine::Vec2(), "Best 300 ", [&] { ++shared; }, false);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(shared, 0);  // never reported, never run
    ASSERT_TRUE(DesktopJava::reportShareDone());
    EXPECT_EQ(shared, 0);
    frame();
    EXPECT_EQ(shared, 1);
    ASSERT_TRUE(DesktopJava::reportShareDone());
    frame();
    EXPECT_EQ(shared, 1);

    // A newer share replaces one that was never reported.
    int first = 0, second = 0;
    CommonUtils::share(engine::Vec2(), "a", [&] { ++first; }, false);
    CommonUtils::share(engine::Vec2(), "b", [&] { ++second; }, false);
    ASSERT_TRUE(DesktopJava::reportShareDone());
    frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Waits until a report from a Java thread has been queued: a condition, not a clock.
void awaitQueued() {
    engine::Scheduler* s = engine::FrameLoop::getInstance()->getScheduler();
    while (!s->hasPendingFunctions()) std::this_thread::yield();
}

DesktopJava::Options autoOptions(int loadMillis, int playMillis) {
    DesktopJava::Options o = driverOptions();
    o.driverMode = false;
    o.videoLoadMillis = loadMillis;
    o.videoPlayMillis = playMillis;
    return o;
}

// Outside driver mode a desktop video loads and plays by itself and reports from its
// own Java thread, as an ad network would.
TEST_F(VideoDelivery, DesktopVideoLoadsAndPlaysByItself) {
    ASSERT_TRUE(startJava(autoOptions(0, 0)));
    VideoAds::addDelegate(&a);
    EXPECT_FALSE(VideoAds::isReady());
    VideoAds::load();
    awaitQueued();
    EXPECT_EQ(a.ready, 0);
    frame();
    EXPECT_EQ(a.ready, 1);
    EXPECT_TRUE(VideoAds::isReady());
    VideoAds::show(2);
    EXPECT_FALSE(VideoAds::isReady());  // that video is used up
    awaitQueued();
    frame();
    EXPECT_EQ(a.completed, (std::vector<Heard>{{0, 2}}));
    EXPECT_FALSE(a.offGameThread);
}

TEST_F(VideoDelivery, DesktopVideoPlaysBeforeItRewards) {
    ASSERT_TRUE(startJava(autoOptions(0, 600000)));
    VideoAds::addDelegate(&a);
    VideoAds::load();
    awaitQueued();
    frame();
    ASSERT_TRUE(VideoAds::isReady());
    EXPECT_FALSE(DesktopJava::isVideoPlaying());
    VideoAds::show(1);
    EXPECT_TRUE(DesktopJava::isVideoPlaying());
    VideoAds::load();  // no second video while one plays
    frame();
    EXPECT_FALSE(VideoAds::isReady());
    EXPECT_TRUE(a.completed.empty());
    ASSERT_TRUE(startJava());  // restarting cancels the pending reward
    EXPECT_FALSE(DesktopJava::isVideoPlaying());
}

// Outside driver mode the desktop share sheet counts as used at once.
TEST_F(VideoDelivery, DesktopShareReportsItselfOutsideDriverMode) {
    ASSERT_TRUE(startJava(autoOptions(1500, 2000)));
    int shared = 0;
    CommonUtils::share(engine::Vec2(), "x", [&] { ++shared; }, false);
    EXPECT_EQ(shared, 0);
    frame();
    EXPECT_EQ(shared, 1);
}

}  // namespace
