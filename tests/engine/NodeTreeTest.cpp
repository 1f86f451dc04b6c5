// The node tree: lifecycle, ordering, geometry, colour cascade and ownership.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestNodes.h"
#include "engine/AutoreleasePool.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Compares the first occurrence of each entry. It is false when either is absent, so a lifecycle
// step that never ran fails the test instead of passing unnoticed.
bool before(const Log& log, const std::string& a, const std::string& b) {
    auto ia = std::find(log.begin(), log.end(), a);
    auto ib = std::find(log.begin(), log.end(), b);
    return ia != log.end() && ib != log.end() && ia < ib;
}

// Reads back the id that a marked quad carries in the red channel of its first vertex, in the
// order drawn. Anything that tints the quad, such as a cascading parent colour, would change the
// id.
std::vector<int> drawnIds(const HeadlessBackend* b) {
    std::vector<int> ids;
    for (const DrawCommand& c : b->lastFrameCommands())
        if (c.type == CommandType::Quad) ids.push_back(c.vertices[0].color.r);
    return ids;
}

// Compares with a tolerance, since rotation and scaling leave small rounding errors in the
// coordinates.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

class NodeTreeTest : public EngineFixture {
protected:
    Log log;  // outlives TearDown, where the last nodes are destroyed
};

TEST_F(NodeTreeTest, SceneReplacementRunsLifecycleInOrderAndFreesTheOldTree) {
    Scene* first = Scene::create();
    LogNode* a = LogNode::create("a", &log);
    LogNode* b = LogNode::create("b", &log);
    // The tree is put together before its scene runs, so being attached to a parent is not enough
    // to make b running.
    a->addChild(b);
    first->addChild(a);
    EXPECT_FALSE(b->isRunning());
    runScene(first);
    EXPECT_TRUE(a->isRunning() && b->isRunning());
    EXPECT_TRUE(before(log, "b:enter", "b:enterDone"));
    EXPECT_TRUE(before(log, "a:enter", "a:enterDone"));
    step();
    // The first scene's own entries are dropped, so that the checks below see just what the
    // replacement causes.
    log.clear();

    Scene* second = Scene::create();
    second->addChild(LogNode::create("c", &log));
    runScene(second);
    EXPECT_EQ(frameLoop()->getRunningScene(), second);
    EXPECT_FALSE(a->isRunning());
    // Each old node must have finished its cleanup before the new tree enters: the two trees are
    // never active side by side.
    for (const char* n : {"a", "b"}) {
        std::string s(n);
        EXPECT_TRUE(before(log, s + ":exitStart", s + ":exit")) << n;
        EXPECT_TRUE(before(log, s + ":exit", s + ":cleanup")) << n;
        EXPECT_TRUE(before(log, s + ":cleanup", "c:enter")) << n;
    }
    EXPECT_TRUE(before(log, "c:enter", "c:enterDone"));
    // The old tree goes when the frame's pool drains, not in the middle of the call.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:dtor"), 0);
    // a and b have no holder left but the pool by now, so this step destroys both, while c belongs
    // to the running scene and stays.
    step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:dtor"), 0);
}

TEST_F(NodeTreeTest, AddingAndRemovingUnderARunningParent) {
    Scene* scene = runScene(Scene::create());
    RefPtr<LogNode> kept = LogNode::create("kept", &log);
    scene->addChild(kept.get());
    // Comparing the whole log also proves that each callback came exactly once.
    EXPECT_EQ(log, (Log{"kept:enter", "kept:enterDone"}));
    log.clear();
    scene->removeChild(kept.get(), false);
    // Passing false leaves out the cleanup entry, which is what lets actions and schedules survive
    // a move between parents.
    EXPECT_EQ(log, (Log{"kept:exitStart", "kept:exit"}));
    EXPECT_EQ(kept->getParent(), nullptr);
    // Re-adding a node removed without cleanup brings its paused actions back.
    kept->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    // The action was started on a node off the tree, so these thirty frames must neither move it
    // nor use up its time.
    step(30);
    EXPECT_EQ(kept->getPosition(), Vec2::ZERO);
    scene->addChild(kept.get());
    step(30);
    // Thirty frames are half of the one-second move, hence x = 30 of 60. Had the frames spent off
    // the tree counted, the move would already be complete.
    EXPECT_NEAR(kept->getPositionX(), 30.f, 1e-3f);

    log.clear();
    kept->removeFromParent();
    EXPECT_EQ(log, (Log{"kept:exitStart", "kept:exit", "kept:cleanup"}));
    // Cleanup discards the finished or unfinished actions, unlike the earlier removal, which only
    // paused them.
    EXPECT_EQ(kept->getRunningActionCount(), 0u);
    // The test's own reference has to go first, as the destructor cannot run while it is held.
    kept.reset();
    step();
    EXPECT_EQ(log.back(), "kept:dtor");
}

TEST_F(NodeTreeTest, RejectsNullSecondParentAndCycles) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // Each of the following bad calls must leave the tree unchanged and return normally: a null
    // child, an ancestor, the node itself, and a node that already has a parent.
    a->addChild(nullptr);
    c->addChild(a);  // would make a cycle
    c->addChild(c);
    Node* other = Node::create();
    other->addChild(b);  // b already has a parent
    EXPECT_EQ(a->getParent(), nullptr);
    // The first parent wins: b is not moved to other.
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getChildCount(), 0u);
    EXPECT_EQ(other->getChildCount(), 0u);
    EXPECT_EQ(a->getChildCount(), 1u);
}

TEST_F(NodeTreeTest, ChildrenSortByLocalZWithStableTiesAndLookupByTagAndName) {
    Node* p = Node::create();
    Node* n[5];
    // n1 and n4 tie at -1, n0 and n2 tie at 0, and n3 is alone at 2. Ties keep the order of
    // adding.
    const int z[5] = {0, -1, 0, 2, -1};
    for (int i = 0; i < 5; ++i) {
        n[i] = Node::create();
        p->addChild(n[i], z[i], "n" + std::to_string(i));
        n[i]->setTag(100 + i);
    }
    std::vector<Node*> expected = {n[1], n[4], n[0], n[2], n[3]};
    EXPECT_EQ(p->getChildren(), expected);
    // Re-ordering to an equal z puts the node after the others of that z.
    n[0]->setLocalZOrder(-1);
    // n0 leaves the zeros and becomes the last of the -1 group, behind n4. That is the place it
    // already had, so the list looks the same.
    expected = {n[1], n[4], n[0], n[2], n[3]};
    EXPECT_EQ(p->getChildren(), expected);
    n[1]->setLocalZOrder(0);
    // n1 moves from the front of the -1 group to the end of the zeros, behind n2.
    expected = {n[4], n[0], n[2], n[1], n[3]};
    EXPECT_EQ(p->getChildren(), expected);

    EXPECT_EQ(p->getChildByName("n2"), n[2]);
    EXPECT_EQ(p->getChildByName("n7"), nullptr);
    p->removeChild(n[3]);
    p->removeChildByName("n2");
    // An unknown name removes nothing, so just n3 and n2 are missing from the list below.
    p->removeChildByName("missing");
    expected = {n[4], n[0], n[1]};
    EXPECT_EQ(p->getChildren(), expected);
}

TEST_F(NodeTreeTest, DrawOrderFollowsLocalZThenGlobalZ) {
    Scene* scene = runScene(Scene::create());
    ColorLayer* parent = markQuad(1);
    ColorLayer* below = markQuad(2);
    ColorLayer* above = markQuad(3);
    ColorLayer* sibling = markQuad(4);
    parent->setCascadeColorEnabled(false);  // keep the children's ids intact
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    scene->addChild(sibling);
    step();
    // A child with negative local z draws before its parent, the others after it, and the whole
    // subtree comes before the later sibling: 2, 1, 3, then 4.
    EXPECT_EQ(drawnIds(backend()), (std::vector<int>{2, 1, 3, 4}));

    // Global z lifts a node over everything of lower global z, keeping tree order on ties.
    below->setGlobalZOrder(5.f);
    parent->setGlobalZOrder(-1.f);
    step();
    // Global z is not inherited. The parent goes first at -1, above stays at 0 and draws in tree
    // order with the sibling, and below comes last at 5.
    EXPECT_EQ(drawnIds(backend()), (std::vector<int>{1, 3, 4, 2}));

    // Invisible subtrees draw nothing.
    below->setGlobalZOrder(0.f);
    parent->setVisible(false);
    step();
    // Hiding the parent removes its children from the frame too, although their own visible flags
    // are untouched.
    EXPECT_EQ(drawnIds(backend()), (std::vector<int>{4}));
}

TEST_F(NodeTreeTest, TransformsConvertBetweenSpaces) {
    Scene* scene = runScene(Scene::create());
    Node* outer = Node::create();
    outer->setContentSize(Size(200.f, 100.f));
    // With the anchor in the middle, the local point (100, 50) of this 200 by 100 node is the one
    // that lands on its position and stays fixed under rotation and scale.
    outer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    outer->setPosition(300.f, 400.f);
    outer->setRotation(90.f);  // clockwise
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setPosition(10.f, 0.f);
    outer->addChild(inner);
    scene->addChild(outer);

    // Outer's centre sits on its position whatever the rotation and scale.
    expectNear(outer->convertToWorldSpace(Vec2(100.f, 50.f)), Vec2(300.f, 400.f));
    // +x of outer points down the screen after a clockwise quarter turn, doubled.
    expectNear(outer->convertToWorldSpace(Vec2(110.f, 50.f)), Vec2(300.f, 380.f));
    // Relative to outer's centre, (10, 0) is (-90, -50), doubled (-180, -100). A clockwise quarter
    // turn maps (x, y) to (y, -x), giving (-100, 180), which is then added to (300, 400).
    expectNear(inner->convertToWorldSpace(Vec2::ZERO), Vec2(300.f - 100.f, 400.f + 180.f));
    // Round trips.
    for (Vec2 p : {Vec2(0.f, 0.f), Vec2(123.f, -45.f), Vec2(700.f, 1300.f)}) {
        // inner is checked as well as outer because its conversion has to go through two
        // transforms and undo them in the opposite order.
        expectNear(inner->convertToWorldSpace(inner->convertToNodeSpace(p)), p);
        expectNear(outer->convertToNodeSpace(outer->convertToWorldSpace(p)), p);
    }

    // Bounding box in the parent's space: rotated and scaled extents.
    Rect box = outer->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 200.f, 1e-3f);
    EXPECT_NEAR(box.getMaxX(), 400.f, 1e-3f);
    EXPECT_NEAR(box.getMinY(), 200.f, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 600.f, 1e-3f);

    // Layers and scenes put their corner at the position whatever the anchor.
    ColorLayer* layer = ColorLayer::create(Color4B(0, 0, 0, 255), 100.f, 50.f);
    layer->setPosition(20.f, 30.f);
    scene->addChild(layer);
    expectNear(layer->convertToWorldSpace(Vec2::ZERO), Vec2(20.f, 30.f));
    layer->setScale(2.f);  // around its centre
    // The centre is at (20 + 50, 30 + 25) = (70, 55). Doubled half sizes of 100 and 50 put the
    // corner at (-30, 5).
    expectNear(layer->convertToWorldSpace(Vec2::ZERO), Vec2(-30.f, 5.f));

    // Normalised positions follow the parent's size.
    Node* centred = Node::create();
    outer->addChild(centred);
    // Half of outer's 200 by 100 gives (100, 50). The fraction is kept, so resizing outer to 60 by
    // 40 later gives (30, 20) without setting it again.
    centred->setNormalizedPosition(Vec2(0.5f, 0.5f));
    expectNear(centred->getPosition(), Vec2(100.f, 50.f));
    outer->setContentSize(Size(60.f, 40.f));
    expectNear(centred->getPosition(), Vec2(30.f, 20.f));
}

TEST_F(NodeTreeTest, OpacityAndColourCascadeUnlessDisabled) {
    Scene* scene = runScene(Scene::create());
    ColorLayer* window = markQuad(9);
    ColorLayer* child = ColorLayer::create(Color4B(200, 100, 50, 255), 10.f, 10.f);
    window->addChild(child);
    scene->addChild(window);
    window->setOpacity(128);
    window->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // Each channel is multiplied by the parent's and divided by 255: 200 stays 200, 100 * 128 /
    // 255 is cut to 50, and 50 * 0 is 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 50, 0));
    step();
    const auto& cmds = backend()->lastFrameCommands();
    // Stops the test on a wrong count, since the next check indexes the second command.
    ASSERT_EQ(cmds.size(), 2u);
    // The parent draws first, so command 1 is the child's. Its vertices carry the displayed
    // colour, with the displayed opacity as alpha.
    EXPECT_EQ(cmds[1].vertices[2].color, Color4B(200, 50, 0, 128));

    window->setCascadeOpacityEnabled(false);
    window->setCascadeColorEnabled(false);
    // The child's own colour and opacity were never overwritten by the cascade, so they show again
    // as soon as it is switched off.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 50));
    step();
    EXPECT_EQ(backend()->lastFrameCommands()[1].vertices[0].color, Color4B(200, 100, 50, 255));
}

TEST_F(NodeTreeTest, RefCountsAndAutorelease) {
    Node* n = Node::create();
    // The single reference after create belongs to the pool, not to the caller.
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(n));
    {
        RefPtr<Node> held(n);
        RefPtr<Node> copy = held;
        // One reference from the pool and one from each RefPtr. Draining the pool then leaves two.
        EXPECT_EQ(n->getReferenceCount(), 3u);
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(n->getReferenceCount(), 2u);
        Node* parent = Node::create();
        parent->addChild(n);
        EXPECT_EQ(n->getReferenceCount(), 3u);
        AutoreleasePool::getInstance().drain();  // frees parent
        // The dying parent gave up its reference and cleared the child's parent pointer, so a
        // child that outlives its parent does not point to freed memory.
        EXPECT_EQ(n->getReferenceCount(), 2u);
        EXPECT_EQ(n->getParent(), nullptr);
    }
    // n is gone here; LeakSanitizer and AddressSanitizer check the rest.
}

TEST_F(NodeTreeTest, CallbacksMayRemoveTheirNodeSiblingsAndParents) {
    Scene* scene = runScene(Scene::create());
    LogNode* parent = LogNode::create("parent", &log);
    LogNode* self = LogNode::create("self", &log);
    LogNode* sibling = LogNode::create("sibling", &log);
    parent->addChild(self);
    parent->addChild(sibling);
    scene->addChild(parent);
    int siblingTicks = 0;
    // One tick per frame, which makes siblingTicks a count of the frames the sibling's action was
    // run.
    sibling->runAction(RepeatForever::create(
        Sequence::create(Wait::create(kFrame), Callback::create([&] { ++siblingTicks; }), nullptr)));
    // The callback takes apart the tree that is running it, from the sibling up to the parent. The
    // sequence has to stay valid until the callback returns, and then stop before its next step.
    self->runAction(Sequence::create(Wait::create(0.1f), Callback::create([&] {
                                         sibling->removeFromParent();
                                         self->removeFromParent();
                                         parent->removeFromParent();
                                     }),
                                     Callback::create([&] { log.push_back("after-removal"); }), nullptr));
    int scheduled = 0;
    parent->schedule([&](float) { ++scheduled; }, "tick");
    advance(0.2f);
    // The whole subtree is gone, and the rest of the removed sequence never ran.
    EXPECT_EQ(scene->getChildCount(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "after-removal"), 0);
    // Exactly one destructor entry each means that nothing kept the nodes alive and none was
    // released twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "self:dtor"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "sibling:dtor"), 1);
    // Actions run before schedules in a step: the sibling ticked in the removal step,
    // the parent's schedule did not.
    EXPECT_EQ(siblingTicks, 6);
    EXPECT_EQ(scheduled, 5);
}
