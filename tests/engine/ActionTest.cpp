// Action timing under stepping, composites, and callbacks that change the tree.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestNodes.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

using namespace engine;

// Steps the frame loop by chosen amounts of time and checks what running actions have done to
// their nodes: position, scale, colour, callback counts and the number of actions still running.
// SetUp puts a scene with one plain node on screen, and tests hang further nodes under that scene.
// Time passes only when a test asks for it, through stepBy, frameLoop()->step(dt) or the fixture's
// step(n), which counts frames of 1/60 s. The later tests let callbacks start actions, stop their
// own action or replace the scene while the step that runs them is still under way.
class ActionTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene(Scene::create());
        node = Node::create();
        scene->addChild(node);
    }
    // Runs one frame per entry, so frames of unequal length can follow each other, which step(n)
    // cannot do.
    void stepBy(const std::vector<float>& dts) {
        for (float dt : dts) frameLoop()->step(dt);
    }
    // Plain pointers that hold no reference. They stay usable while the running scene keeps its
    // tree, so a test that replaces the scene must not touch them afterwards.
    Scene* scene = nullptr;
    Node* node = nullptr;
    // LogNode gets this vector's address and writes to it when destroyed, which can happen after a
    // test body has ended; a local there would already be gone.
    std::vector<std::string> log;  // outlives TearDown
};

struct NodeState {
    Vec2 position;
    float scale, rotation;
    int opacity;
    int calls;
    size_t running;
};

TEST_F(ActionTest, SequenceEndsInTheSameStateWhateverTheStepping) {
    // The sequence lasts 0.25 + 0.125 + 0.25 = 0.625 s, since the callbacks take no time and the
    // Parallel lasts as long as its longer part. Each pattern adds up to about that or more: 38
    // frames make 0.633 s. They differ in where the steps fall: on the borders between parts,
    // inside the scale, or, with 0.001 then 1, across nearly everything at once.
    const std::vector<std::vector<float>> patterns = {
        {0.625f},
        std::vector<float>(38, 1.f / 60.f),
        {0.3f, 0.325f},
        {0.125f, 0.125f, 0.125f, 0.125f, 0.125f},
        {0.001f, 1.f},
    };
    for (const auto& pattern : patterns) {
        Node* n = Node::create();
        scene->addChild(n);
        // The first callback adds 1 and the last adds 10, so 11 means each ran exactly once. A
        // first callback run twice would give 12, a skipped last one 1.
        int calls = 0;
        n->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(100.f, 0.f)), Callback::create([&] { ++calls; }),
                                      ScaleTo::create(0.125f, 2.f),
                                      Parallel::create(RotateBy::create(0.25f, 90.f), FadeTo::create(0.125f, 0), nullptr),
                                      Callback::create([&] { calls += 10; }), nullptr));
        stepBy(pattern);
        NodeState s{n->getPosition(), n->getScale(), n->getRotation(), n->getOpacity(), calls,
                    n->getRunningActionCount()};
        SCOPED_TRACE(pattern.size());
        EXPECT_EQ(s.position, Vec2(100.f, 0.f));
        EXPECT_EQ(s.scale, 2.f);
        EXPECT_EQ(s.rotation, 90.f);
        EXPECT_EQ(s.opacity, 0);
        EXPECT_EQ(s.calls, 11);
        EXPECT_EQ(s.running, 0u);
        // The callbacks refer to this round's calls, so the node leaves before that variable goes
        // out of scope.
        n->removeFromParent();
    }
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextPart) {
    int calls = 0;
    node->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(100.f, 0.f)), Callback::create([&] { ++calls; }),
                                     ScaleTo::create(0.125f, 2.f), nullptr));
    frameLoop()->step(0.3f);
    // The move is over, the call made, and 0.05 s of the scale already done.
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 0.f));
    EXPECT_EQ(calls, 1);
    // 0.05 s of 0.125 s is 0.4 of the way from 1 to 2, hence 1.4.
    EXPECT_NEAR(node->getScale(), 1.4f, 1e-4f);
    EXPECT_EQ(node->getRunningActionCount(), 1u);

    // Across Repeat iterations: 0.25 s covers two rounds of 0.1 s and half a third.
    Node* other = Node::create();
    scene->addChild(other);
    int rounds = 0;
    other->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10.f, 0.f)), Callback::create([&] { ++rounds; }), nullptr), 3));
    frameLoop()->step(0.25f);
    EXPECT_EQ(rounds, 2);
    EXPECT_NEAR(other->getPositionX(), 25.f, 1e-3f);
    // Now 0.5 s have passed for a repeat that lasts 0.3 s. The third round ends at x 30 and the
    // time left over starts no fourth.
    frameLoop()->step(0.25f);
    EXPECT_EQ(rounds, 3);
    EXPECT_NEAR(other->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(other->getRunningActionCount(), 0u);

    // And across RepeatForever rounds.
    int ticks = 0;
    Node* third = Node::create();
    scene->addChild(third);
    third->runAction(RepeatForever::create(Sequence::create(Wait::create(0.1f), Callback::create([&] { ++ticks; }), nullptr)));
    // Three rounds of 0.1 s fit, with half a wait left over. The next 0.05 s completes the fourth,
    // and 60 frames add ten more, giving 14.
    frameLoop()->step(0.35f);
    EXPECT_EQ(ticks, 3);
    frameLoop()->step(0.05f);
    EXPECT_EQ(ticks, 4);
    step(60);
    EXPECT_EQ(ticks, 14);
    EXPECT_EQ(third->getRunningActionCount(), 1u);

    // A round of no length runs once per step instead of spinning.
    int instant = 0;
    third->runAction(RepeatForever::create(Callback::create([&] { ++instant; })));
    frameLoop()->step(1.f);
    step(2);
    EXPECT_EQ(instant, 3);
}

TEST_F(ActionTest, NestedParallelAndSequence) {
    auto* action = Parallel::create(
        Sequence::create(MoveBy::create(0.2f, Vec2(20.f, 0.f)), MoveBy::create(0.2f, Vec2(0.f, 20.f)), nullptr),
        Sequence::create(Wait::create(0.1f), TintTo::create(0.2f, 0, 0, 0), nullptr), nullptr);
    // The two branches last 0.4 s and 0.3 s; a Parallel takes the longer.
    EXPECT_FLOAT_EQ(action->getDuration(), 0.4f);
    node->runAction(action);
    // The first move is complete, the second is half done at y 10, and the tint, delayed by 0.1 s,
    // has just ended. The running count stays 1 because nested actions are not counted apart from
    // the one given to runAction.
    step(18);  // 0.3 s
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 10.f, 1e-3f);
    EXPECT_EQ(node->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(node->getRunningActionCount(), 1u);
    step(6);
    EXPECT_EQ(node->getPosition(), Vec2(20.f, 20.f));
    EXPECT_EQ(node->getRunningActionCount(), 0u);
}

// Actions started during a step first advance in the next one; so do those of nodes that
// join the scene during the step (run while they were off it), wherever they stand in the walk.
TEST_F(ActionTest, ActionsStartedDuringAStepAdvanceFromTheNextStep) {
    Node* early = Node::create();  // its actions are walked before the callback's
    Node* late = Node::create();   // first action comes from the callback
    // No parent holds these two until the callback adds them, so the test keeps its own
    // references.
    RefPtr<Node> joinsBefore = Node::create();
    RefPtr<Node> joinsAfter = Node::create();
    scene->addChild(early);
    scene->addChild(late);
    early->runAction(Wait::create(10.f));
    joinsBefore->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
    // The wait is as long as one step below, so the callback fires in the first step with no time
    // to spare.
    node->runAction(Sequence::create(Wait::create(0.05f), Callback::create([&] {
                                         early->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
                                         late->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
                                         scene->addChild(joinsBefore.get());
                                         scene->addChild(joinsAfter.get());
                                     }),
                                     nullptr));
    // Run after node's own action, whereas joinsBefore was given its action ahead of it; the two
    // cover both orders.
    joinsAfter->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
    const Node* moved[] = {early, late, joinsBefore.get(), joinsAfter.get()};
    // A move of 60 in 0.1 s gets nothing from the step that starts it, then half, then the rest:
    // 0, 30, 60. A start that took part of the first dt would break the exact 0.
    for (float expected : {0.f, 30.f, 60.f}) {
        frameLoop()->step(0.05f);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (expected == 30.f)
                EXPECT_NEAR(moved[i]->getPositionX(), expected, 1e-3f);
            else
                EXPECT_EQ(moved[i]->getPositionX(), expected);
        }
    }

    // Run between steps: the whole next dt counts.
    node->runAction(MoveBy::create(0.1f, Vec2(0.f, 60.f)));
    frameLoop()->step(0.05f);
    EXPECT_NEAR(node->getPositionY(), 30.f, 1e-3f);
}

TEST_F(ActionTest, LeafActionsReachExactEndStates) {
    RefPtr<Node> other = Node::create();
    scene->addChild(other.get());
    // Neither these starts nor the targets are exact binary fractions, so a move that summed its
    // increments could miss the end by a rounding error. The checks after the second half demand
    // equality.
    node->setPosition(0.1f, 0.7f);
    node->setScale(1.5f, 3.f);
    node->setRotation(350.f);
    node->setOpacity(0);
    // ScaleBy multiplies each axis: 1.5 x 2 = 3 and 3 x 0.5 = 1.5. AimedAction runs on node but
    // changes other, which is why other reports no running action at the end.
    node->runAction(Parallel::create(MoveTo::create(0.5f, Vec2(0.3f, -0.9f)), ScaleBy::create(0.5f, 2.f, 0.5f),
                                  RotateTo::create(0.5f, 10.f), FadeIn::create(0.5f),
                                  AimedAction::create(other.get(), TintTo::create(0.5f, 10, 20, 30)), nullptr));
    step(15);
    // The shorter way round: 350 -> 360 at half time, not back through 180.
    EXPECT_NEAR(node->getRotation(), 360.f, 1e-3f);
    // Half of 255 is 127.5, so a tolerance of 1 accepts rounding either way. The colours below are
    // likewise halfway from 255 to 10, 20 and 30.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    EXPECT_NEAR(other->getColor().r, 133, 1);
    EXPECT_NEAR(other->getColor().g, 138, 1);
    EXPECT_NEAR(other->getColor().b, 143, 1);
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, -0.9f));
    EXPECT_EQ(node->getScaleX(), 3.f);
    EXPECT_EQ(node->getScaleY(), 1.5f);
    // Turning upwards from 350 would arrive at 370; the finished action leaves the angle as it was
    // asked for, 10.
    EXPECT_EQ(node->getRotation(), 10.f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(other->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(other->getRunningActionCount(), 0u);

    node->runAction(Sequence::create(Hide::create(), FadeOut::create(0.1f), Show::create(), nullptr));
    // One frame runs the instant Hide and begins the fade. Six more pass its 0.1 s, so Show
    // follows, which leaves the opacity at 0.
    step();
    EXPECT_FALSE(node->isVisible());
    step(6);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 0);

    // A clone runs on its own.
    auto* move = MoveBy::create(0.1f, Vec2(5.f, 0.f));
    other->runAction(move->clone());
    // Both relative moves act on one node at once and add up, 5 + 5 = 10. The RefPtr keeps other
    // readable after it has left its parent.
    other->runAction(Sequence::create(move, RemoveFromParent::create(), nullptr));
    step(6);
    EXPECT_EQ(other->getParent(), nullptr);
    EXPECT_NEAR(other->getPositionX(), 10.f, 1e-3f);
}

TEST_F(ActionTest, StopPauseAndTags) {
    auto* tagged = MoveBy::create(1.f, Vec2(60.f, 0.f));
    tagged->setTag(7);
    node->runAction(tagged);
    node->runAction(RotateBy::create(1.f, 60.f));
    EXPECT_EQ(node->getActionByTag(7), tagged);
    EXPECT_EQ(node->getRunningActionCount(), 2u);
    step(30);
    node->pause();
    step(30);  // paused time does not count
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    node->resume();
    // 30 + 15 counted frames are 0.75 s, so x is 45.
    step(15);
    EXPECT_NEAR(node->getPositionX(), 45.f, 1e-3f);
    // Stopping leaves the node where it is, at 45, without jumping to the end. The turn, untagged,
    // goes on to its full 60.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    step(15);
    EXPECT_NEAR(node->getPositionX(), 45.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 60.f, 1e-3f);
    node->runAction(MoveBy::create(1.f, Vec2(1.f, 0.f)));
    node->stopAllActions();
    EXPECT_EQ(node->getRunningActionCount(), 0u);
}

TEST_F(ActionTest, CallbacksMayStopTheirOwnActionAndReplaceTheScene) {
    int after = 0;
    // Stopping everything from inside the first callback must also end the sequence being run, so
    // its second callback never comes, and it removes the waiting action below.
    node->runAction(Sequence::create(Callback::create([&] { node->stopAllActions(); }),
                                     Callback::create([&] { ++after; }), nullptr));
    node->runAction(Sequence::create(Wait::create(0.5f), Callback::create([&] { ++after; }), nullptr));
    step();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getRunningActionCount(), 0u);

    LogNode* watched = LogNode::create("old", &log);
    scene->addChild(watched);
    Scene* next = Scene::create();
    Node* fresh = Node::create();
    next->addChild(fresh);
    RefPtr<Scene> keepNext(next);
    int afterReplace = 0;
    // The callback replaces the scene that holds its own node. The rest of this sequence and the
    // endless turn beside it belong to the old tree and must end with it.
    watched->runAction(Sequence::create(Callback::create([&] {
                                            frameLoop()->replaceScene(next);
                                            fresh->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
                                        }),
                                        Callback::create([&] { ++afterReplace; }), nullptr));
    watched->runAction(RepeatForever::create(RotateBy::create(0.1f, 10.f)));
    step();
    EXPECT_EQ(frameLoop()->getRunningScene(), next);
    EXPECT_EQ(afterReplace, 0);
    // Its move began during this step, so it has not advanced yet; three further frames bring it
    // halfway, to 30.
    EXPECT_EQ(fresh->getPositionX(), 0.f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "old:dtor"), 1);
    step(3);
    EXPECT_NEAR(fresh->getPositionX(), 30.f, 1e-3f);
}

TEST_F(ActionTest, SteppedTurnsStartedApartChangeInTheSameFrames) {
    Node* early = Node::create();
    Node* late = Node::create();
    scene->addChild(early);
    scene->addChild(late);
    // 60 degrees a second at 24 steps a second makes 2.5 degrees a step; the later one, at 120,
    // turns by 5.
    early->runAction(TurnInSteps::create(60.f, 24.f));
    stepBy(std::vector<float>(7, 1.f / 60.f));  // off the grid: 7/60 s is not a multiple of 1/24
    late->runAction(TurnInSteps::create(120.f, 24.f));
    int changed = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const float a = early->getRotation(), b = late->getRotation();
        frameLoop()->step(1.f / 60.f);
        const bool earlyMoved = early->getRotation() != a, lateMoved = late->getRotation() != b;
        EXPECT_EQ(earlyMoved, lateMoved) << frame;
        changed += earlyMoved;
    }
    // 120 frames are 2 s. The loop above also demands that both nodes change in the same frames,
    // though they started 7 frames apart.
    EXPECT_EQ(changed, 48);  // 24 a second
    // Each keeps its own rate: two seconds later, by whole steps of 2.5 and 5 degrees.
    EXPECT_NEAR(early->getRotation(), 7.f / 60.f * 60.f + 120.f, 2.5f);
    // The tolerance is one whole step, since the angle may lag or lead the steady turn by up to
    // that much.
    EXPECT_NEAR(late->getRotation(), 240.f, 5.f);
    EXPECT_FLOAT_EQ(std::fmod(early->getRotation(), 2.5f), 0.f);
    // A long step (back from the background) turns by all the steps it covers at once.
    const float before = early->getRotation();
    frameLoop()->step(1.f);
    EXPECT_FLOAT_EQ(early->getRotation() - before, 60.f);
}
