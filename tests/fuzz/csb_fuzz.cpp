// The scene-file loader on arbitrary bytes: never crashes; what it accepts builds
// a tree with one node per described node, and its timeline plays, loops and
// pauses over it with finite values only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/AutoreleasePool.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/SceneFile.h"
#include "engine/Timeline.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Visits the node and its whole subtree, aborting on the first value that is not finite. A leaf
// counts as 1, so the result for the root can be compared with the number of described nodes.
size_t countAndCheck(engine::Node* n) {
    check(std::isfinite(n->getPositionX()) && std::isfinite(n->getPositionY()));
    check(std::isfinite(n->getScaleX()) && std::isfinite(n->getScaleY()) && std::isfinite(n->getRotation()));
    size_t total = 1;
    for (engine::Node* c : n->getChildren()) total += countAndCheck(c);
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    SceneDescription scene;
    if (parseSceneFile(reinterpret_cast<const char*>(data), size, scene)) {
        check(!scene.nodes.empty() && scene.fps > 0.f && scene.duration >= 0);
        // The references keep tree and timeline alive through all the steps. They end with this
        // block, before the pool is drained below.
        RefPtr<Node> root(SceneFile::loadNodeTree(scene));
        RefPtr<Timeline> timeline(SceneFile::loadTimeline(scene));
        check(root && timeline);
        check(countAndCheck(root.get()) == scene.nodes.size());
        timeline->startWithTarget(root.get());
        int ends = 0;
        timeline->setLastFrameCallback([&] { ++ends; });
        // Whole-number division picks the starting frame: a duration of 100 starts at 33, and 0 or
        // 2 start at 0.
        timeline->playFrom(scene.duration / 3, true);
        // Four steps of 0.5 and eight of 1/60 add up to about 2.13 seconds, mixing long jumps with
        // ordinary frames while looping.
        for (int i = 0; i < 12; ++i) timeline->step(i % 3 == 0 ? 0.5f : 1.f / 60.f);
        // Playing may change the nodes' values but must neither add nor remove a node.
        check(countAndCheck(root.get()) == scene.nodes.size());
        timeline->playFrom(0, false);
        // One huge step has to run past the end, where a timeline that does not loop stops exactly
        // on its last frame. The counter covers the looping run as well.
        timeline->step(1e6f);
        check(!timeline->isPlaying() && timeline->getCurrentFrame() == scene.duration && ends > 0);
        timeline->pauseAt(scene.duration / 2);
        check(timeline->getCurrentFrame() == scene.duration / 2);
        countAndCheck(root.get());
        timeline->stop();
    }
    AutoreleasePool::getInstance().drain();
    return 0;
}
