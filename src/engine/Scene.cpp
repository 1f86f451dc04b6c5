/*
 * Sets up a tree's root: visible-area size, and a middle anchor that positioning ignores.
 */
#include "engine/Scene.h"

#include "engine/FrameLoop.h"

namespace engine {

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(FrameLoop::getInstance()->getVisibleSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
