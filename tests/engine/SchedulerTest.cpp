// Schedules by key and the game-thread queue.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

using namespace engine;

class SchedulerTest : public EngineFixture {
protected:
    // The node is placed in a running scene because schedules do not advance on a node off the
    // tree.
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene(Scene::create());
        node = Node::create();
        scene->addChild(node);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(SchedulerTest, IntervalsCountGameTimeWhateverTheStepping) {
    struct Case {
        const char* name;
        std::vector<float> steps;
    };
    // The steps of each case add up to one second, so a 0.25 interval is due four times however
    // that second is cut.
    const Case cases[] = {
        {"one long step", {1.f}},
        {"sixty frames", std::vector<float>(60, 1.f / 60.f)},
        {"uneven", {0.1f, 0.6f, 0.05f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> every, once;
        node->schedule([&](float dt) { every.push_back(dt); }, 0.25f, "every");
        node->scheduleOnce([&](float dt) { once.push_back(dt); }, 0.5f, "once");
        for (float dt : c.steps) frameLoop()->step(dt);
        // A single long step has to catch up with four calls, each given the interval rather than
        // the step's length. In the uneven case the 0.6 step takes the time from 0.1 to 0.7 and
        // fires twice.
        ASSERT_EQ(every.size(), 4u);
        for (float dt : every) EXPECT_NEAR(dt, 0.25f, 1e-5f);
        ASSERT_EQ(once.size(), 1u);
        EXPECT_FALSE(node->isScheduled("once"));
        EXPECT_TRUE(node->isScheduled("every"));
        // The callbacks hold references to vectors that end with this loop pass, so none may stay
        // scheduled.
        node->unscheduleAllCallbacks();
        EXPECT_FALSE(node->isScheduled("every"));
    }

    // Interval 0: every step, with that step's dt.
    std::vector<float> frames;
    node->schedule([&](float dt) { frames.push_back(dt); }, "frame");
    frameLoop()->step(0.1f);
    frameLoop()->step(0.2f);
    EXPECT_EQ(frames, (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleOrReplaceThemselvesAndScheduleOthers) {
    int a = 0, b = 0, late = 0;
    node->schedule(
        [&](float) {
            // The second call removes the schedule while it is running, so the count stays at 2 in
            // later steps.
            if (++a == 2) node->unschedule("a");
        },
        "a");
    node->schedule(
        [&](float) {
            ++b;
            // Replacing its own key from inside: the new function takes over next step.
            node->schedule([&](float) { b += 100; }, "b");
            node->schedule([&](float) { ++late; }, "late");
        },
        "b");
    step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(late, 0);  // scheduled during the step: counts from the next one
    step(3);
    EXPECT_EQ(a, 2);
    // One from the original function and 100 from its replacement in each of the three later
    // steps.
    EXPECT_EQ(b, 301);
    EXPECT_EQ(late, 3);
}

TEST_F(SchedulerTest, PausedTargetsAndNodesOffTheTreeDoNotAdvance) {
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.1f, "t");
    step(6);
    EXPECT_EQ(ticks, 1);
    node->pause();
    // Sixty frames would bring ten more ticks if a paused target's time were counted.
    step(60);
    EXPECT_EQ(ticks, 1);
    node->resume();
    step(6);
    // Six frames after resuming give one tick, so the pause was not made up for.
    EXPECT_EQ(ticks, 2);

    // A node that is not running keeps its schedules waiting until it enters.
    RefPtr<Node> loose = Node::create();
    int looseTicks = 0;
    loose->schedule([&](float) { ++looseTicks; }, "t");
    step(5);
    EXPECT_EQ(looseTicks, 0);
    scene->addChild(loose.get());
    step(5);
    // One call for each step since entering; the five steps before that are not repeated.
    EXPECT_EQ(looseTicks, 5);
    loose->removeFromParent();  // cleanup unschedules
    EXPECT_FALSE(loose->isScheduled("t"));
}

TEST_F(SchedulerTest, GameThreadQueueRunsOtherThreadsFunctionsInOrderAtTheNextStep) {
    Scheduler* s = frameLoop()->getScheduler();
    std::vector<int> order;
    std::thread::id ranOn;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                s->runOnGameThread([&, t, i] {
                    // The vector needs no lock: the worker threads only queue this function, and
                    // it runs later on the thread that steps the loop.
                    order.push_back(t * kPerThread + i);
                    ranOn = std::this_thread::get_id();
                });
        });
    // After joining, everything the workers queued is in place, and the checks see the queue
    // before any of it has run.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(s->hasPendingFunctions());
    EXPECT_TRUE(order.empty());

    s->runOnGameThread([&] { s->runOnGameThread([&] { order.push_back(-1); }); });
    step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The 2000 worker entries have run in one step, and the -1 from the nested function is not yet
    // among them.
    ASSERT_EQ(order.size(), 4u * kPerThread);
    // Each thread's functions keep their order.
    std::vector<int> last(4, -1);
    // Dividing by 500 gives the thread and the remainder its index: 1203 is entry 203 of thread 2.
    // Order between threads is left open. Starting last at -1 lets index 0 pass.
    for (int v : order) {
        EXPECT_GT(v % kPerThread, last[v / kPerThread]);
        last[v / kPerThread] = v % kPerThread;
    }
    // One queued from a queued function waits for the following step.
    EXPECT_TRUE(s->hasPendingFunctions());
    step();
    EXPECT_EQ(order.back(), -1);
    EXPECT_FALSE(s->hasPendingFunctions());
}
