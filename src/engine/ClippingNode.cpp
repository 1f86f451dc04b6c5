/*
 * Ties a stencil, held apart from the children, to the clipping node's life and brackets the
 * children's drawing with the renderer's clip commands. One reference is kept on the stencil, and
 * enter, exit and cleanup calls are passed on so that its running state follows the node's.
 * Setters that change the picture mark it dirty, and visit() issues the group, stencil and content
 * commands in a fixed order.
 */
#include "engine/ClippingNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    return autoreleaseIfInit(new (std::nothrow) ClippingNode(), &ClippingNode::initWithStencil, stencil);
}

bool ClippingNode::initWithStencil(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (!_stencil) return;
    if (_stencil->isRunning()) _stencil->onExit();
    _stencil->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    // Retaining the new stencil first keeps it alive if the old one held its last reference.
    if (stencil) stencil->retain();
    if (_stencil) {
        if (_stencil->isRunning()) {
            _stencil->onExitStarted();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    // On a running node the stencil has missed its enter calls, so both are made up here; on a
    // stopped one they come later, with the node's own.
    if (_stencil && isRunning() && !_stencil->isRunning()) {
        _stencil->onEnter();
        _stencil->onEntryFinished();
    }
    markDirty();
}

void ClippingNode::setInverted(bool inverted) {
    if (_inverted == inverted) return;
    _inverted = inverted;
    markDirty();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    // std::clamp passes NaN through, and NaN never equals the stored value, so it becomes 1 here;
    // 1.7 also becomes 1 and -0.2 becomes 0.
    const float t = std::isnan(threshold) ? 1.f : std::clamp(threshold, 0.f, 1.f);
    if (t == _alphaThreshold) return;
    _alphaThreshold = t;
    markDirty();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil && !_stencil->isRunning()) _stencil->onEnter();
}

void ClippingNode::onEntryFinished() {
    Node::onEntryFinished();
    if (_stencil) _stencil->onEntryFinished();
}

void ClippingNode::onExitStarted() {
    if (_stencil) _stencil->onExitStarted();
    Node::onExitStarted();
}

void ClippingNode::onExit() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                         const Color3B& parentColor) {
    if (!isVisible()) return;
    if (!_stencil) {
        Node::visit(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    // The stencil is a shape, not a picture: no cascaded fading or tint reaches it.
    RefPtr<Node> stencil(_stencil);
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    renderer.setGlobalZ(getGlobalZOrder());
    renderer.pushGroup();
    renderer.beginClip(_inverted, _alphaThreshold);
    stencil->visit(renderer, world, 255, Color3B::WHITE);
    // The stencil's subtree may have left another z in the renderer, so the node's own is set
    // again.
    renderer.setGlobalZ(getGlobalZOrder());
    renderer.endStencil();
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
    renderer.setGlobalZ(getGlobalZOrder());
    renderer.endClip();
    renderer.popGroup();
}

}  // namespace engine
