/*
 * Implements the scene tree: ownership and ordering of children, cached local transforms, enter
 * and exit callbacks, and the walk that draws everything. A parent holds one reference to each
 * child and keeps its children sorted by local z order, which visit() and assignVisitOrder() rely
 * on. Setters skip equal values and request a new frame only if the node is shown. Actions,
 * schedules and listeners live in the FrameLoop's managers under the node's pointer; they are
 * paused while the node is off the running tree and must be removed before it dies.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

namespace engine {
namespace {

// Same rounding in getDisplayed* and in visit, so both agree.
inline uint8_t mul255(uint8_t a, uint8_t b) {
    // Adding 127 rounds to nearest: 200 with 201 gives 40327 / 255 = 158, where truncation would
    // give 157. A factor of 255 leaves the other value unchanged.
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}
inline Color3B mulColor(const Color3B& a, const Color3B& b) {
    return {mul255(a.r, b.r), mul255(a.g, b.g), mul255(a.b, b.b)};
}

// Walks a copy of the children, each kept alive for the call, so that the callback
// may add or remove nodes anywhere.
// Entering and leaving run for every node of an added or removed subtree, so the
// usual few children are copied to the stack rather than the heap.
template <class F>
void forEachChildSafely(const std::vector<Node*>& children, F&& f) {
    if (children.empty()) return;
    constexpr size_t kFixed = 16;
    Node* fixed[kFixed];
    std::vector<Node*> more;
    Node** copy = fixed;
    const size_t n = children.size();
    if (n <= kFixed) {
        std::copy(children.begin(), children.end(), fixed);
    } else {
        more = children;
        copy = more.data();
    }
    // All are retained before the first call, because the callback for one child may remove a
    // later one and leave its pointer in the copy dangling. Such a child is still visited, which
    // is why most callers check _parent again.
    for (size_t i = 0; i < n; ++i) copy[i]->retain();
    for (size_t i = 0; i < n; ++i) f(copy[i]);
    for (size_t i = 0; i < n; ++i) copy[i]->release();
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    for (Node* c : _children) {
        // A child may outlive this node through other references, so it must not keep a pointer to
        // it.
        c->_parent = nullptr;
        c->release();
    }
    _children.clear();
    FrameLoop* d = FrameLoop::getInstance();
    // The managers know the node by its address, and scheduled functions such as the one from
    // scheduleUpdate() capture it, so both must be dropped here.
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeNodeListeners(this);
}

// A single hidden ancestor is enough to hide the node. The running flag is checked only on the
// node itself.
bool Node::isShown() const {
    if (!_running) return false;
    for (const Node* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

void Node::markDirty() {
    // A node off the running tree, or under a hidden one, changes nothing on screen.
    if (isShown()) FrameLoop::markDirty();
}

void Node::markTransformDirty() {
    // Set even when the node is hidden, so that the matrix is right once it is shown. Descendants
    // need no flag, because world transforms are composed anew from the local ones.
    _transformDirty = true;
    markDirty();
}

// ---- tree ----

void Node::insertChild(Node* child, int localZOrder) {
    child->_localZOrder = localZOrder;
    // upper_bound places the child after those of equal z, so equals draw in the order they were
    // added: a new 0 among 0, 0, 1 goes to index 2. The list must already be sorted.
    auto it = std::upper_bound(_children.begin(), _children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->_localZOrder; });
    _children.insert(it, child);
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->_localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent is refused, not moved; it has to be removed from there
    // first.
    if (!child || child->_parent || child == this) return;
    // Refuse cycles: this must not be inside child's subtree.
    for (Node* p = _parent; p; p = p->_parent)
        if (p == child) return;
    child->retain();
    child->_tag = tag;
    insertChild(child, localZOrder);
    child->_parent = this;
    child->_transformDirty = true;
    markDirty();
    // Under a running parent the child enters at once, after it is fully linked. Otherwise both
    // calls wait until the parent itself enters.
    if (_running) {
        child->onEnter();
        child->onEntryFinished();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    // Stored before the add, so the child's onEnter() can already see it.
    child->_name = name;
    addChild(child, localZOrder, child->_tag);
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* c = _children[index];
    // Keeps the child alive through the callbacks and the erase, whatever they release.
    c->retain();
    // The exit callbacks run while the child is still attached, so they can still reach the
    // parent.
    if (c->_running) {
        c->onExitStarted();
        c->onExit();
    }
    if (cleanup) c->cleanup();
    // The callbacks above may have changed the children: find it again.
    auto it = std::find(_children.begin(), _children.end(), c);
    // A callback may have removed the child already; releasing the tree's reference again would
    // then be one release too many.
    if (it != _children.end() && c->_parent == this) {
        _children.erase(it);
        c->_parent = nullptr;
        c->release();
        markDirty();
    }
    c->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) detachChild(static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() {
    while (!_children.empty()) {
        size_t before = _children.size();
        // Taking the last child leaves the indices of the others unchanged.
        detachChild(_children.size() - 1, true);
        // A callback re-added what we removed: stop rather than loop forever.
        if (_children.size() >= before) break;
    }
}

void Node::removeFromParent(bool cleanup) {
    // May drop the last reference, so the node must not be used afterwards unless the caller holds
    // one.
    if (_parent) _parent->removeChild(this, cleanup);
}

// Searches direct children only. With duplicate names the one earliest in z order wins.
Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) return;
    // Without a parent there is no list to sort; addChild() uses the stored value later.
    if (!_parent) {
        _localZOrder = z;
        return;
    }
    auto& siblings = _parent->_children;
    // Taken out and inserted again to keep the list sorted, which also puts the node last among
    // siblings of equal z. The parent's reference carries over, so nothing is retained or
    // released.
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    _parent->insertChild(this, z);
    markDirty();
}

void Node::setGlobalZOrder(float z) {
    if (z == _globalZOrder) return;
    _globalZOrder = z;
    markDirty();
}

// ---- geometry ----

void Node::setPosition(const Vec2& position) {
    // An equal position still has to go through when a normalized one is in use, since this call
    // switches that mode off.
    if (position == _position && !_usingNormalizedPosition) return;
    _position = position;
    _usingNormalizedPosition = false;
    markTransformDirty();
}

const Vec2& Node::getPosition() const {
    // A fraction of (0.5, 0.25) in a 200 by 100 parent gives (100, 25). The returned reference
    // points to a member that the next call overwrites, so copy it to keep the value. Without a
    // parent the last plain position is returned.
    if (_usingNormalizedPosition && _parent) {
        const Size& s = _parent->getContentSize();
        _normalizedResult = Vec2(_normalizedPosition.x * s.width, _normalizedPosition.y * s.height);
        return _normalizedResult;
    }
    return _position;
}

void Node::setNormalizedPosition(const Vec2& fraction) {
    if (fraction == _normalizedPosition && _usingNormalizedPosition) return;
    _normalizedPosition = fraction;
    _usingNormalizedPosition = true;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    // The anchor offset is a fraction of the size, so a resize also moves the node's origin.
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorForPosition) return;
    _ignoreAnchorForPosition = ignore;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == _scaleX && scaleY == _scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}


void Node::setRotation(float degreesClockwise) {
    if (degreesClockwise == _rotation) return;
    _rotation = degreesClockwise;
    markTransformDirty();
}

// markDirty() would not do here: it would find a node that has just been hidden not shown, and the
// old picture would stay.
void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Shown or hidden, the node changes the picture when its parent is shown.
    if (_running && (!_parent || _parent->isShown())) FrameLoop::markDirty();
}

// ---- colour ----

void Node::setOpacity(uint8_t opacity) {
    if (opacity == _opacity) return;
    _opacity = opacity;
    markDirty();
}

uint8_t Node::getDisplayedOpacity() const {
    // A parent that does not cascade ends the chain, whatever is above it. Otherwise 128 under a
    // parent displayed at 128 gives 64.
    if (!_parent || !_parent->_cascadeOpacity) return _opacity;
    return mul255(_opacity, _parent->getDisplayedOpacity());
}

void Node::setColor(const Color3B& color) {
    if (color == _color) return;
    _color = color;
    markDirty();
}

Color3B Node::getDisplayedColor() const {
    if (!_parent || !_parent->_cascadeColor) return _color;
    return mulColor(_color, _parent->getDisplayedColor());
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacity) return;
    _cascadeOpacity = enabled;
    markDirty();
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColor) return;
    _cascadeColor = enabled;
    markDirty();
}

// ---- transforms ----

const AffineTransform& Node::getNodeToParentTransform() const {
    // A normalized position depends on the parent's size, which can change without setting this
    // node's flag, so the cache is bypassed in that mode.
    if (!_transformDirty && !_usingNormalizedPosition) return _transform;
    const Vec2 pos = getPosition();
    const Vec2 ap = getAnchorPointInPoints();
    float cs = 1.f, sn = 0.f;
    if (_rotation != 0.f) {
        const float rad = _rotation * 3.14159265358979323846f / 180.f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    // Clockwise rotation with y up: (1,0) turns towards (0,-1).
    AffineTransform t;
    t.a = cs * _scaleX;
    t.b = -sn * _scaleX;
    t.c = sn * _scaleY;
    t.d = cs * _scaleY;
    // Chosen so that the anchor point lands on the position. For a 100 by 50 node with a centred
    // anchor, scale 2 and position (200, 100), the anchor offset is (50, 25) and the translation
    // (100, 50).
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    // Adding the offset back puts the bottom-left corner at the position for an unscaled,
    // unrotated node, while the anchor remains the pivot.
    if (_ignoreAnchorForPosition) {
        t.tx += ap.x;
        t.ty += ap.y;
    }
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is put on the left, so the innermost transform applies first, matching the
    // order in visit().
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}


// The box is in the parent's coordinates and ignores children. All four corners are needed because
// of rotation: a 100 by 50 node turned by 90 degrees gives 50 by 100.
Rect Node::getBoundingBox() const {
    const AffineTransform& t = getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply({0.f, 0.f}), t.apply({_contentSize.width, 0.f}),
                             t.apply({_contentSize.width, _contentSize.height}),
                             t.apply({0.f, _contentSize.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- lifecycle ----

void Node::onEnter() {
    // Children enter before the node counts as running. The checks skip those that an earlier
    // callback has moved away or already entered.
    forEachChildSafely(_children, [this](Node* c) {
        if (c->_parent == this && !c->_running) c->onEnter();
    });
    _running = true;
    resume();
}

void Node::onEntryFinished() {
    // Runs as a second pass, once onEnter() has gone through the whole subtree.
    forEachChildSafely(_children, [this](Node* c) {
        if (c->_parent == this) c->onEntryFinished();
    });
}

// Called before onExit(), so the subtree is still marked running here.
void Node::onExitStarted() {
    forEachChildSafely(_children, [this](Node* c) {
        if (c->_parent == this) c->onExitStarted();
    });
}

void Node::onExit() {
    // Only pauses: a node removed without cleanup keeps its actions and schedules, and they go on
    // when it enters again.
    pause();
    _running = false;
    forEachChildSafely(_children, [this](Node* c) {
        if (c->_parent == this && c->_running) c->onExit();
    });
}

// Drops actions, schedules and listeners for good, here and in the whole subtree, whether or not
// the nodes are running.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    FrameLoop::getInstance()->getEventDispatcher()->removeNodeListeners(this);
    forEachChildSafely(_children, [](Node* c) { c->cleanup(); });
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument starts the action paused on a node that is not running; resume() in
    // onEnter() sets it going.
    FrameLoop::getInstance()->getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { FrameLoop::getInstance()->getActionManager()->removeAllActionsOf(this); }

void Node::stopAction(Action* action) {
    // The target check keeps a node from stopping an action that belongs to another.
    if (action && action->getOriginalTarget() == this)
        FrameLoop::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { FrameLoop::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return FrameLoop::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getRunningActionCount() const {
    return FrameLoop::getInstance()->getActionManager()->getRunningActionCount(this);
}

// ---- schedules ----

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    FrameLoop::getInstance()->getScheduler()->schedule(fn, this, interval, Scheduler::REPEAT_FOREVER, 0.f,
                                                      !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // No repeats and a delay instead of an interval, so the function runs once.
    FrameLoop::getInstance()->getScheduler()->schedule(fn, this, 0.f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { FrameLoop::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return FrameLoop::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { FrameLoop::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    // The key "update" is shared with unscheduleUpdate(), so callers should not use it for
    // schedules of their own.
    schedule([this](float dt) { update(dt); }, 0.f, "update");
}

void Node::unscheduleUpdate() { unschedule("update"); }

void Node::pause() {
    FrameLoop* d = FrameLoop::getInstance();
    d->getActionManager()->pauseTarget(this);
    d->getScheduler()->pauseTarget(this);
    d->getEventDispatcher()->pauseNodeListeners(this);
}

void Node::resume() {
    FrameLoop* d = FrameLoop::getInstance();
    d->getActionManager()->resumeTarget(this);
    d->getScheduler()->resumeTarget(this);
    d->getEventDispatcher()->resumeNodeListeners(this);
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Skips the whole subtree, not just this node's own picture.
    if (!_visible) return;
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const uint8_t opacity = mul255(_opacity, parentOpacity);
    const Color3B color = mulColor(_color, parentColor);
    // 255 and white are neutral in the multiplication, so children of a node that does not cascade
    // start afresh.
    const uint8_t childOpacity = _cascadeOpacity ? opacity : 255;
    const Color3B childColor = _cascadeColor ? color : Color3B::WHITE;
    size_t i = 0;
    // The count is fixed for the walk, so draw() must not add or remove children of this node.
    const size_t n = _children.size();
    // Sorting puts negative z first: children at -1, 0 and 2 draw as -1, this node, 0, 2.
    for (; i < n && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, world, childOpacity, childColor);
    // Set right before draw(), because the children visited above have set their own value.
    renderer.setGlobalZ(_globalZOrder);
    draw(renderer, world, opacity, color);
    for (; i < n; ++i) _children[i]->visit(renderer, world, childOpacity, childColor);
}

void Node::draw(Renderer&, const AffineTransform&, uint8_t, const Color3B&) {}

// Numbers nodes in the same order as visit(), so a higher number means later in the walk; hidden
// nodes are counted too. From 0, a node with children at -1 and 0 gets 2, and they get 1 and 3.
void Node::assignVisitOrder(uint32_t& counter) {
    size_t i = 0;
    const size_t n = _children.size();
    for (; i < n && _children[i]->_localZOrder < 0; ++i) _children[i]->assignVisitOrder(counter);
    _visitOrder = ++counter;
    for (; i < n; ++i) _children[i]->assignVisitOrder(counter);
}

}  // namespace engine
