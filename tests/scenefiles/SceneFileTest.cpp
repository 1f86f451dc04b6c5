// Scene files: the game's four files load and animate, timing follows the file's
// fps under 1/60 s steps, loops restart from their frame, pauses hold, and damaged
// files build nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneFilesSupport.h"
#include "engine/FrameLoop.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

using namespace engine;

namespace {

// Breadth first: the root, then its children, then theirs. The vector grows while it is being
// walked, so the outer loop uses an index and reads the size anew each time; iterators would be
// invalidated by `push_back`.
std::vector<Node*> allNodes(Node* root) {
    std::vector<Node*> out{root};
    for (size_t i = 0; i < out.size(); ++i)
        for (Node* c : out[i]->getChildren()) out.push_back(c);
    return out;
}

// The root itself is searched too. The match is unambiguous within one scene file, since files
// with duplicate names are refused. Tests often use the result directly, so a misspelt name there
// means a null pointer.
Node* find(Node* root, const std::string& name) {
    for (Node* n : allNodes(root))
        if (n->getName() == name) return n;
    return nullptr;
}

// 24 fps, 12 frames: "box" moves 0 -> 120 linearly by frame 12, "dot" eases out
// 0 -> 100 by frame 12, "flag" shows from frame 6, "pic" switches picture at 6.
const char* kSmallScene = R"(<?xml version="1.0"?>
<scene fps="24" duration="12">
  <node name="root">
    <node name="box"/>
    <node name="dot"/>
    <sprite name="pic" frame="red.png" visible="0">
      <sprite name="flag" frame="blue.png" visible="0" colour="10,20,30" anchorX="0" z="3" tag="7"/>
    </sprite>
  </node>
  <timeline target="box" property="position"><key frame="0" x="0" y="0"/><key frame="12" x="120" y="-12"/></timeline>
  <timeline target="dot" property="position"><key frame="0" x="0" y="0"/><key frame="12" x="100" y="0" ease="out"/></timeline>
  <timeline target="flag" property="visible"><key frame="0" value="0"/><key frame="6" value="1"/></timeline>
  <timeline target="pic" property="frame"><key frame="0" value="red.png"/><key frame="6" value="blue.png"/><key frame="9" value="gone.png"/></timeline>
  <timeline target="box" property="opacity"><key frame="0" value="255"/><key frame="12" value="55"/></timeline>
  <label name="second-half" frame="6" end="12"/>
</scene>)";

}  // namespace

class SceneFileTest : public SceneFilesFixture {
protected:
    // Runs the small scene's node in a scene with its timeline on it.
    void startSmall() {
        // The tree and the timeline are loaded separately from the same file and know nothing of
        // each other until `runAction` joins them below.
        writeFile("small.csb", kSmallScene);
        root = SceneFile::loadNodeTree("small.csb");
        timeline = SceneFile::loadTimeline("small.csb");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(timeline, nullptr);
        Scene* scene = Scene::create();
        // The tree joins the scene before the timeline is run on it, so stepping the frame loop
        // advances the timeline. Playing or pausing it is left to each test.
        scene->addChild(root);
        runScene(scene);
        root->runAction(timeline);
    }
    float boxX() const { return find(root, "box")->getPositionX(); }

    // Both are plain pointers without ownership: the scene holds the tree and the tree holds its
    // running timeline. Once a test has removed the tree, neither may be used.
    Node* root = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(SceneFileTest, TheGamesFilesBuildTheirTreeAndPlayOnceToTheirLastFrame) {
    ASSERT_TRUE(loadGameAtlas());
    // Each file gets a new scene, so a tree is always checked alone and from its first frame.
    for (const char* file : {"recycle.csb", "demo-help1.csb", "demo-help2.csb", "demo-help-bomb.csb"}) {
        SCOPED_TRACE(file);
        Node* node = SceneFile::loadNodeTree(file);
        Timeline* tl = SceneFile::loadTimeline(file);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(tl, nullptr);
        EXPECT_EQ(node->getName(), "root");
        // Every sprite of the files names a frame of the atlas.
        for (Node* n : allNodes(node)) {
            // Plain nodes have no picture, so the cast singles out the sprites.
            auto* s = dynamic_cast<Sprite*>(n);
            if (s) {
                EXPECT_NE(s->getFrame(), nullptr) << n->getName();
            }
        }
        // Every track finds its node.
        for (const TimelineTrack& t : tl->getTracks()) EXPECT_NE(find(node, t.target), nullptr) << t.target;
        // A zero duration would make the step count below zero and `steps - 1` negative.
        ASSERT_GT(tl->getDuration(), 0);

        Scene* scene = Scene::create();
        scene->addChild(node);
        runScene(scene);
        node->runAction(tl);
        int ends = 0;
        tl->setLastFrameCallback([&] { ++ends; });
        tl->playFrom(0, false);
        // Frames are converted to steps of 1/60 s and rounded up: 12 frames at 24 fps give 12 * 60
        // / 24 = 30. Subtracting 1e-6 keeps a tiny floating-point excess over a whole number from
        // adding a step.
        const int steps = static_cast<int>(std::ceil(tl->getDuration() * 60.0 / tl->getFps() - 1e-6));
        // Stopping one step short pins the end down exactly: still playing here, finished after
        // the next step.
        step(steps - 1);
        EXPECT_TRUE(tl->isPlaying());
        EXPECT_EQ(ends, 0);
        step(1);
        EXPECT_FALSE(tl->isPlaying());
        EXPECT_EQ(tl->getCurrentFrame(), tl->getDuration());
        EXPECT_EQ(ends, 1);
        // Time running on after the end must not report the last frame a second time.
        step(30);
        EXPECT_EQ(ends, 1);
        // It stays on its node, ready to play again (the recycle bin plays on every use).
        EXPECT_EQ(node->getRunningActionCount(), 1u);
        // `playFrom` takes effect at once, so the frame reads 0 again without a step in between.
        tl->playFrom(0, false);
        EXPECT_TRUE(tl->isPlaying());
        EXPECT_EQ(tl->getCurrentFrame(), 0);
    }
}

TEST_F(SceneFileTest, RecycleBinPausedAtFrameZeroThenPlayedOnceOpensAndClosesTheLid) {
    ASSERT_TRUE(loadGameAtlas());
    Node* node = SceneFile::loadNodeTree("recycle.csb");
    Timeline* tl = SceneFile::loadTimeline("recycle.csb");
    ASSERT_TRUE(node && tl);
    Scene* scene = Scene::create();
    scene->addChild(node);
    runScene(scene);
    node->runAction(tl);
    tl->pauseAt(0);
    Node* lid = find(node, "lid");
    // A whole second passes while paused at frame 0, and the lid must still be in its closed pose:
    // y 29, no rotation.
    step(60);
    EXPECT_FLOAT_EQ(lid->getPositionY(), 29.f);
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);

    tl->playFrom(0, false);
    // Frame 6 at 24 fps is 0.25 s: the lid is fully open.
    step(15);
    EXPECT_EQ(tl->getCurrentFrame(), 6);
    EXPECT_FLOAT_EQ(lid->getRotation(), -24.f);
    EXPECT_FLOAT_EQ(lid->getPositionX(), -7.f);
    // Another second takes the timeline past its end, by which time its keys have brought the lid
    // back to the closed pose.
    step(60);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(lid->getPositionY(), 29.f);
}

TEST_F(SceneFileTest, FileAttributesAndDefaultsReachTheNodes) {
    startSmall();
    Node* pic = find(root, "pic");
    auto* flag = dynamic_cast<Sprite*>(find(root, "flag"));
    ASSERT_TRUE(pic && flag);
    // The file gives no anchor for the root or "pic": a plain node then gets (0, 0) and a sprite
    // its centre. "flag" sets only `anchorX`, so its y stays at the sprite default of 0.5.
    EXPECT_EQ(root->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(pic->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(flag->getAnchorPoint(), Vec2(0.f, 0.5f));
    EXPECT_EQ(flag->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(flag->getLocalZOrder(), 3);
    EXPECT_EQ(flag->getTag(), 7);
    // Without a tag attribute a node keeps the engine's marker for "no tag".
    EXPECT_EQ(find(root, "box")->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(flag->getFrame(), frame("blue.png"));
}

TEST_F(SceneFileTest, KeysInterpolateAtTheFilesFpsUnderSixtiethSteps) {
    startSmall();
    timeline->playFrom(0, false);
    auto* flag = find(root, "flag");
    auto* pic = dynamic_cast<Sprite*>(find(root, "pic"));
    // 0.25 s = frame 6: half way, the eased track three quarters, the steps switched.
    step(14);
    // 14 steps are 14 * 24 / 60 = 5.6 frames. The current frame drops the fraction, and the
    // visibility and picture tracks hold their old value until frame 6 is really reached.
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_FALSE(flag->isVisible());
    EXPECT_EQ(pic->getFrame(), frame("red.png"));
    step(1);
    EXPECT_EQ(timeline->getCurrentFrame(), 6);
    // Frame 6 of 12 is half way, so x is 60 of 120 and y is -6 of -12.
    EXPECT_NEAR(boxX(), 60.f, 1e-3);
    EXPECT_NEAR(find(root, "box")->getPositionY(), -6.f, 1e-3);
    // The key's ease shapes the stretch leading up to it. At half time easing out has covered 1 -
    // 0.5 * 0.5 = 0.75 of the way from 0 to 100.
    EXPECT_NEAR(find(root, "dot")->getPositionX(), 75.f, 1e-3);
    // Half way from 255 down to 55.
    EXPECT_EQ(find(root, "box")->getOpacity(), 155);
    EXPECT_TRUE(flag->isVisible());
    EXPECT_EQ(pic->getFrame(), frame("blue.png"));
    // A key naming a frame the atlas lacks shows no picture at all.
    step(8);
    // 23 steps are 9.2 frames, just past the key at frame 9 that names "gone.png". The old picture
    // is taken away, not kept.
    EXPECT_EQ(pic->getFrame(), nullptr);
    // One long step lands on the end state exactly.
    step(0);
    // Ten seconds far exceed the half second the file lasts. The time is cut off at the last
    // frame, so the values are the final keys' own and nothing is extrapolated.
    frameLoop()->step(10.f);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FLOAT_EQ(boxX(), 120.f);
    EXPECT_FLOAT_EQ(find(root, "dot")->getPositionX(), 100.f);
}

TEST_F(SceneFileTest, ALoopRestartsFromItsFrameCarryingTheLeftOverTime) {
    startSmall();
    int wraps = 0;
    timeline->setLastFrameCallback([&] { ++wraps; });
    timeline->playFrom(6, true);
    // Starting at frame 6 poses the tree at once, before any step: box is at 6 * 10 = 60.
    EXPECT_NEAR(boxX(), 60.f, 1e-3);
    // Frames 6..12 take 0.25 s = 15 steps; 5 more steps are 2 frames past the restart.
    step(15);
    // Reaching frame 12 raises the callback and wraps within the same step, so the frame read
    // afterwards is 6, not 12.
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(timeline->getCurrentFrame(), 6);
    EXPECT_TRUE(timeline->isPlaying());
    step(5);
    // 5 * 24 / 60 = 2 frames beyond the restart at 6, where box is at 8 * 10 = 80.
    EXPECT_EQ(timeline->getCurrentFrame(), 8);
    EXPECT_NEAR(boxX(), 80.f, 1e-2);
    // Ten steps complete the 15 of the second round, and 45 more make three further rounds. That
    // is 1 + 1 + 3 = 5 wraps, ending exactly on the restart frame.
    step(10 + 15 * 3);
    EXPECT_EQ(wraps, 5);
    EXPECT_EQ(timeline->getCurrentFrame(), 6);

    // A named range plays the same way; an unknown name changes nothing.
    EXPECT_FALSE(timeline->play("nowhere", false));
    // The failed call passed false for looping, yet the loop set up by `playFrom(6, true)` is
    // still in force.
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_TRUE(timeline->play("second-half", false));
    // 6 and 12 come from the "second-half" label in the small scene.
    EXPECT_EQ(timeline->getStartFrame(), 6);
    EXPECT_EQ(timeline->getEndFrame(), 12);
    EXPECT_FALSE(timeline->isLooping());
}

TEST_F(SceneFileTest, PauseAtAFrameShowsItAndHoldsWhileTimePasses) {
    startSmall();
    timeline->playFrom(0, false);
    // Seven steps reach only frame 2.8, so the pause that follows is a jump forward and not just a
    // stop where the timeline stands.
    step(7);
    timeline->pauseAt(9);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 9);
    EXPECT_NEAR(boxX(), 90.f, 1e-3);
    // Two seconds would have carried a playing timeline well beyond its end.
    step(120);
    EXPECT_EQ(timeline->getCurrentFrame(), 9);
    EXPECT_NEAR(boxX(), 90.f, 1e-3);
    // A held timeline does not keep the frame loop drawing; playing again does.
    EXPECT_FALSE(FrameLoop::getInstance()->needsRedraw());
    timeline->playFrom(0, false);
    // Checked without a step: `playFrom` itself has to ask for the redraw, since an idle frame
    // loop would otherwise have no cause to draw.
    EXPECT_TRUE(FrameLoop::getInstance()->needsRedraw());
    timeline->pauseAt(9);
    // Frames outside the file are clamped to it.
    timeline->pauseAt(400);
    EXPECT_EQ(timeline->getCurrentFrame(), 12);
    EXPECT_FLOAT_EQ(boxX(), 120.f);
    // Held on the last frame, the timeline has nothing left to play, so one step after resuming
    // finishes it.
    timeline->resume();
    step(1);
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(SceneFileTest, TheLastFrameCallbackMayRemoveTheTreeAndItsTimeline) {
    startSmall();
    // The removal happens inside the timeline's own update and drops the tree that holds it. The
    // update must therefore cope with its node and itself being let go before the callback
    // returns.
    timeline->setLastFrameCallback([this] { root->removeFromParent(); });
    timeline->playFrom(0, false);
    // The file lasts 30 steps, so the callback has run and ten more steps have passed without the
    // tree.
    step(40);
    EXPECT_EQ(frameLoop()->getRunningScene()->getChildCount(), 0u);
    // More steps, to show that nothing still scheduled reaches for the removed tree.
    step(2);
}

TEST_F(SceneFileTest, AClonePlaysTheSameTracksOnAnotherTree) {
    startSmall();
    // A second load gives an independent tree with the same node names, which is what lets the
    // same tracks apply to it.
    Node* other = SceneFile::loadNodeTree("small.csb");
    frameLoop()->getRunningScene()->addChild(other);
    Timeline* copy = timeline->clone();
    ASSERT_NE(copy, nullptr);
    // Positioned before it runs: the frame shows when it starts on the tree.
    copy->pauseAt(3);
    // The copy is not on any tree yet, so choosing frame 3 cannot move a node; the frame is only
    // remembered.
    EXPECT_FLOAT_EQ(find(other, "box")->getPositionX(), 0.f);
    other->runAction(copy);
    // Starting the copy applies the remembered frame at once, with no step: 3 * 10 = 30. The
    // targets are looked up by name below the node it runs on, so the box of the first tree stays
    // at 0.
    EXPECT_NEAR(find(other, "box")->getPositionX(), 30.f, 1e-3);
    EXPECT_FLOAT_EQ(boxX(), 0.f);
}

TEST_F(SceneFileTest, DamagedFilesBuildNothing) {
    // The smallest tree used by the cases. Its child "a" is the default target of the tracks built
    // below.
    const std::string tree = R"(<node name="root"><node name="a"/></node>)";
    // With the default attributes the file ends at frame 10, so a key or label at 11 lies just
    // outside. Passing `attrs` replaces both attributes: the zero fps case, for instance, states
    // no duration.
    auto scene = [&](const std::string& body, const std::string& attrs = R"(fps="24" duration="10")") {
        return "<scene " + attrs + ">" + body + "</scene>";
    };
    // Wraps the keys in one timeline over the valid tree, so that the track alone decides whether
    // the file loads.
    auto track = [&](const std::string& prop, const std::string& keys, const std::string& target = "a") {
        return scene(tree + "<timeline target=\"" + target + "\" property=\"" + prop + "\">" + keys + "</timeline>");
    };
    // Balanced tags nested 200 levels deep: the XML is well formed, and its depth is what the "too
    // deep" case is about.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<node>";
    for (int i = 0; i < 200; ++i) deep += "</node>";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "scene fps=24"},
        {"truncated", scene(tree).substr(0, 30)},
        {"other root element", "<plist>" + tree + "</plist>"},
        {"two documents roots", scene(tree) + scene(tree)},
        {"no tree", scene("")},
        {"two trees", scene(tree + tree)},
        {"unknown element", scene(tree + "<sound/>")},
        {"unknown child of a node", scene(R"(<node name="r"><label/></node>)")},
        {"text in a node", scene(R"(<node name="r">hello</node>)")},
        {"unknown attribute", scene(R"(<node name="r" size="3"/>)")},
        {"frame on a plain node", scene(R"(<node name="r" frame="red.png"/>)")},
        {"zero fps", scene(tree, R"(fps="0")")},
        {"negative duration", scene(tree, R"(duration="-1")")},
        {"non-numeric x", scene(R"(<node name="r" x="ten"/>)")},
        {"trailing junk in a number", scene(R"(<node name="r" y="1.5px"/>)")},
        {"infinite scale", scene(R"(<node name="r" scaleX="inf"/>)")},
        {"nan rotation", scene(R"(<node name="r" rotation="nan"/>)")},
        {"opacity above 255", scene(R"(<node name="r" opacity="300"/>)")},
        {"visible not a bool", scene(R"(<node name="r" visible="maybe"/>)")},
        {"bad colour", scene(R"(<sprite name="r" colour="1,2"/>)")},
        {"colour out of range", scene(R"(<sprite name="r" colour="1,2,256"/>)")},
        {"tag not an integer", scene(R"(<node name="r" tag="1.5"/>)")},
        {"duplicate names", scene(R"(<node name="r"><node name="r"/></node>)")},
        {"empty name", scene(R"(<node name=""/>)")},
        {"track for no node", track("position", R"(<key frame="0" x="0" y="0"/>)", "nobody")},
        {"unknown property", track("colour", R"(<key frame="0" value="1"/>)")},
        {"frame track on a plain node", track("frame", R"(<key frame="0" value="red.png"/>)")},
        {"two tracks of one property", scene(tree + R"(<timeline target="a" property="scale"><key frame="0" x="1" y="1"/></timeline>
            <timeline target="a" property="scale"><key frame="1" x="1" y="1"/></timeline>)")},
        {"track without keys", track("rotation", "")},
        {"keys out of order", track("rotation", R"(<key frame="5" value="1"/><key frame="5" value="2"/>)")},
        {"key beyond the duration", track("rotation", R"(<key frame="11" value="1"/>)")},
        {"key without a frame", track("rotation", R"(<key value="1"/>)")},
        {"position key without y", track("position", R"(<key frame="0" x="1"/>)")},
        {"value on a position key", track("position", R"(<key frame="0" x="1" y="1" value="2"/>)")},
        {"unknown ease", track("rotation", R"(<key frame="0" value="1" ease="bounce"/>)")},
        {"empty frame name", scene(R"(<sprite name="s"/><timeline target="s" property="frame"><key frame="0" value=""/></timeline>)")},
        {"label past the end", scene(tree + R"(<label name="x" frame="2" end="11"/>)")},
        {"label ending before it starts", scene(tree + R"(<label name="x" frame="5" end="2"/>)")},
        {"too deep", scene(deep)},
    };
    // Every text goes through both loaders and the parser. A fault in a track must also stop the
    // tree from loading, and a fault in the tree the timeline, because a file is accepted or
    // refused as a whole.
    for (const auto& c : cases) {
        writeFile("bad.csb", c.text);
        EXPECT_EQ(SceneFile::loadNodeTree("bad.csb"), nullptr) << c.what;
        EXPECT_EQ(SceneFile::loadTimeline("bad.csb"), nullptr) << c.what;
        SceneDescription out;
        // A marker value: a failed parse has to leave the caller's description as it was, not half
        // filled.
        out.duration = 99;
        EXPECT_FALSE(parseSceneFile(c.text.data(), c.text.size(), out)) << c.what;
        EXPECT_EQ(out.duration, 99) << c.what;
    }
    EXPECT_EQ(SceneFile::loadNodeTree("absent.csb"), nullptr);
    EXPECT_EQ(SceneFile::loadTimeline("absent.csb"), nullptr);

    // The same shapes, undamaged, load: the table fails for the reason it names.
    writeFile("good.csb", track("rotation", R"(<key frame="0" value="1"/><key frame="10" value="2" ease="inout"/>)"));
    // The key at frame 10 sits exactly on the duration, which is still allowed, and "inout" is an
    // ease the format knows, unlike "bounce" in the table.
    EXPECT_NE(SceneFile::loadNodeTree("good.csb"), nullptr);
    EXPECT_NE(SceneFile::loadTimeline("good.csb"), nullptr);
}

TEST_F(SceneFileTest, AnUnknownSpriteFrameGivesAnEmptySpriteThatDrawsNothing) {
    // The single sprite is itself the root of the tree. fps and duration are left out, so the
    // defaults apply.
    writeFile("missing.csb", R"(<scene><sprite name="ghost" frame="no-such.png"/></scene>)");
    Node* node = SceneFile::loadNodeTree("missing.csb");
    ASSERT_NE(node, nullptr);
    auto* sprite = dynamic_cast<Sprite*>(node);
    ASSERT_NE(sprite, nullptr);
    // An unknown picture does not make the file damaged: the sprite is built and merely has no
    // frame.
    EXPECT_EQ(sprite->getFrame(), nullptr);
    Scene* scene = Scene::create();
    scene->addChild(node);
    runScene(scene);
    step(1);
    EXPECT_TRUE(backend()->lastFrameCommands().empty());
    // Without a duration the file lasts until its last key (none here).
    Timeline* tl = SceneFile::loadTimeline("missing.csb");
    ASSERT_NE(tl, nullptr);
    // A file without tracks still yields a timeline, only one with no length.
    EXPECT_EQ(tl->getDuration(), 0);
}
