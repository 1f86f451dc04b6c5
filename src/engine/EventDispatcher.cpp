/*
 * Takes touches, keys and custom events and hands them to registered listeners in a sorted order.
 * A dispatch has collect pick and sort the eligible listeners, then holds them in a DispatchScope
 * while handlers run, asking isDeliverable again before a call because an earlier handler may have
 * changed things. Touches keep state between events: a listener that claims one at BEGAN stores
 * its id in _claimed and is then offered the later phases. While the _dispatching depth is above
 * zero, removals leave null slots in _listeners and finished touches wait in _deadTouches; compact
 * clears both once the outermost dispatch has ended.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace engine {
namespace {

// Phases as dispatchTouch takes them in its int parameter; it maps them by name to
// TouchEvent::EventCode, so the two enums need not share their values.
enum TouchCode { BEGAN, MOVED, ENDED, CANCELLED };

// The coarse sort key of collect: 0 for negative priorities, 1 for listeners bound to a node, 2
// for positive priorities. The node is asked first because bound listeners also carry priority 0.
int bucketOf(const EventListener* l) {
    if (l->getAssociatedNode()) return 1;
    return l->getFixedPriority() < 0 ? 0 : 2;
}

bool hasClaim(const std::vector<int>& claimed, int id) {
    return std::find(claimed.begin(), claimed.end(), id) != claimed.end();
}

void dropClaim(std::vector<int>& claimed, int id) {
    claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
}

// Keeps the collected listeners alive for the dispatch and counts the nesting.
class DispatchScope {
public:
    // Keeps a reference to the caller's list, which must stay unchanged until the scope ends, or
    // retains and releases would no longer pair up.
    DispatchScope(int& depth, std::vector<EventListener*>& list) : _depth(depth), _list(list) {
        ++_depth;
        for (EventListener* l : _list) l->retain();
    }
    // Releases come before the depth drops, so if a listener dies here and its captured objects
    // remove further listeners, those removals still just null their slots.
    ~DispatchScope() {
        for (EventListener* l : _list) l->release();
        --_depth;
    }

private:
    int& _depth;
    std::vector<EventListener*>& _list;
};

}  // namespace

// With no dispatch running, removeAllListeners has already freed the live touches and emptied the
// list, and the first loop finds nothing; it matters when that step was skipped.
EventDispatcher::~EventDispatcher() {
    removeAllListeners();
    for (Touch* t : _touches) delete t;
    for (Touch* t : _deadTouches) delete t;
}

// The shared end of both registration paths. Callers have already turned away listeners with
// _registered set, so a listener occupies one slot and is retained once.
void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addNodeListener(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->_node = node;
    // The count per node must match the listeners whose _node is that node, since hasListenersFor
    // trusts it to skip the walk over _listeners.
    auto bound = std::find_if(_boundNodes.begin(), _boundNodes.end(), [node](const auto& b) { return b.first == node; });
    if (bound == _boundNodes.end())
        _boundNodes.emplace_back(node, 1);
    else
        ++bound->second;
    listener->_fixedPriority = 0;
    // A listener added before its node runs starts paused and stays so until resumeNodeListeners
    // is called for that node.
    listener->_paused = !node->isRunning();
    addListener(listener);
}

void EventDispatcher::addFixedPriorityListener(EventListener* listener, int priority) {
    if (!listener || listener->_registered) return;
    listener->_node = nullptr;
    // Priority 0 becomes 1, so such a listener ties with those registered at 1 and registration
    // order decides between them.
    listener->_fixedPriority = priority == 0 ? 1 : priority;
    listener->_paused = false;
    addListener(listener);
}

CustomEventListener* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(CustomEvent*)>& callback) {
    CustomEventListener* l = CustomEventListener::create(eventName, callback);
    addFixedPriorityListener(l, 1);
    return l;
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    // During a dispatch the slot is nulled instead of erased, which keeps the indexes of any loop
    // over _listeners valid further up the stack; compact drops the slot later.
    if (_dispatching > 0) {
        *it = nullptr;
        _needsCompact = true;
    } else {
        _listeners.erase(it);
    }
    listener->_registered = false;
    if (const Node* node = listener->_node) {
        auto bound = std::find_if(_boundNodes.begin(), _boundNodes.end(), [node](const auto& b) { return b.first == node; });
        // The last listener of a node takes the entry with it. The back entry fills the hole, as
        // the order of _boundNodes carries no meaning.
        if (bound != _boundNodes.end() && --bound->second == 0) {
            *bound = _boundNodes.back();
            _boundNodes.pop_back();
        }
    }
    // The node and the claims are reset so that the same object can be registered again without
    // old ties.
    listener->_node = nullptr;
    if (listener->_type == EventListener::Type::TOUCH)
        static_cast<TouchListener*>(listener)->_claimed.clear();
    // Comes last because it may destroy the listener; nothing may touch the object after this.
    listener->release();
}

// Entries are dropped when their count reaches zero, so finding one is enough to know the node has
// listeners.
bool EventDispatcher::hasListenersFor(const Node* node) const {
    return std::any_of(_boundNodes.begin(), _boundNodes.end(), [node](const auto& b) { return b.first == node; });
}

void EventDispatcher::removeNodeListeners(Node* node) {
    if (!node || !hasListenersFor(node)) return;
    for (size_t i = 0; i < _listeners.size(); ++i) {
        EventListener* l = _listeners[i];
        if (l && l->_node == node) {
            removeListener(l);
            // Erasing moved the next listener into slot i. At i = 0 the unsigned index wraps round
            // and the loop's ++i brings it back to 0. During a dispatch the slot stays, so no step
            // back is needed.
            if (_dispatching == 0) --i;  // erased in place
        }
    }
}

// Matches by event name whatever the listener is bound to, so node listeners of that name go as
// well as fixed-priority ones. Index handling is as in removeNodeListeners.
void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (size_t i = 0; i < _listeners.size(); ++i) {
        EventListener* l = _listeners[i];
        if (l && l->_type == EventListener::Type::CUSTOM &&
            static_cast<CustomEventListener*>(l)->_name == eventName) {
            removeListener(l);
            if (_dispatching == 0) --i;
        }
    }
}

void EventDispatcher::removeAllListeners() {
    // Works from a copy, since removeListener alters _listeners while this runs.
    std::vector<EventListener*> all;
    for (EventListener* l : _listeners)
        if (l) all.push_back(l);
    for (EventListener* l : all) removeListener(l);
    // Inside a dispatch the touches stay, because handlers further up the stack still hold
    // pointers to them.
    if (_dispatching == 0) {
        for (Touch* t : _touches) delete t;
        _touches.clear();
    }
}

// A null node passes the early check and selects the listeners without a node, that is, the
// fixed-priority ones. resumeNodeListeners selects in the same way.
void EventDispatcher::pauseNodeListeners(Node* node) {
    if (node && !hasListenersFor(node)) return;
    for (EventListener* l : _listeners)
        if (l && l->_node == node) l->_paused = true;
}

void EventDispatcher::resumeNodeListeners(Node* node) {
    if (node && !hasListenersFor(node)) return;
    for (EventListener* l : _listeners)
        if (l && l->_node == node) l->_paused = false;
}

// Null slots left by removals during a dispatch are not counted.
size_t EventDispatcher::getListenerCount() const {
    return static_cast<size_t>(std::count_if(_listeners.begin(), _listeners.end(), [](EventListener* l) { return l; }));
}

// Asked by collect and again right before a call, so a listener that an earlier handler removed,
// disabled or paused is passed over. A bound listener also needs its node running.
bool EventDispatcher::isDeliverable(const EventListener* l) const {
    if (!l->_registered || !l->_enabled || l->_paused) return false;
    return !l->_node || l->_node->isRunning();
}

// Fills `out` with the deliverable listeners of one type in calling order; customName is null for
// touches and keys. The list is a snapshot, which is why a listener added by a handler waits for
// the next event.
void EventDispatcher::collect(int type, const std::string* customName, std::vector<EventListener*>& out) {
    out.clear();
    bool anyNode = false;
    for (EventListener* l : _listeners) {
        if (!l || static_cast<int>(l->_type) != type || !isDeliverable(l)) continue;
        if (customName && static_cast<CustomEventListener*>(l)->_name != *customName) continue;
        out.push_back(l);
        anyNode = anyNode || l->_node;
    }
    if (anyNode) {
        // Drawing order of the tree as it is now.
        if (Scene* scene = FrameLoop::getInstance()->getRunningScene()) {
            // Visit orders are renumbered just when a bound listener is in the list, as they are
            // compared for no other kind.
            uint32_t counter = 0;
            scene->assignVisitOrder(counter);
        }
    }
    // Example: priorities 1 and -5, a node at z 0 with visit order 3, one at z 0 with order 7 and
    // one at z 2 are called as -5, z 2, order 7, order 3, 1. _order settles what is still equal,
    // which std::sort would otherwise leave in arbitrary order.
    std::sort(out.begin(), out.end(), [](const EventListener* a, const EventListener* b) {
        const int ba = bucketOf(a), bb = bucketOf(b);
        if (ba != bb) return ba < bb;
        if (ba == 1) {
            const Node* na = a->_node;
            const Node* nb = b->_node;
            if (na->getGlobalZOrder() != nb->getGlobalZOrder()) return na->getGlobalZOrder() > nb->getGlobalZOrder();
            if (na->_visitOrder != nb->_visitOrder) return na->_visitOrder > nb->_visitOrder;
        } else if (a->_fixedPriority != b->_fixedPriority) {
            return a->_fixedPriority < b->_fixedPriority;
        }
        return a->_order < b->_order;
    });
}

Touch* EventDispatcher::findTouch(int id) {
    for (Touch* t : _touches)
        if (t->getId() == id) return t;
    return nullptr;
}

// BEGAN offers a new touch down the sorted list and records who claims it; the other phases go to
// the claimers alone. An id with no live touch is ignored outside BEGAN.
void EventDispatcher::dispatchTouch(int code, int id, const Vec2& point) {
    FrameLoop::markDirty();
    std::vector<EventListener*> list;
    if (code == BEGAN) {
        // An id that begins again while still live has its old touch cancelled first, so findTouch
        // has one touch per id to find.
        if (findTouch(id)) dispatchTouch(CANCELLED, id, point);
        Touch* touch = new Touch(id, point);
        // Listed before any handler runs, so that a handler calling cancelAllTouches reaches this
        // touch too.
        _touches.push_back(touch);
        collect(static_cast<int>(EventListener::Type::TOUCH), nullptr, list);
        {
            // The block ends the scope before compact below, which does nothing while the depth is
            // above zero.
            DispatchScope scope(_dispatching, list);
            TouchEvent ev(TouchEvent::EventCode::BEGAN);
            for (EventListener* l : list) {
                // A handler may have cancelled the touch (scene replaced): stop offering it.
                if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) break;
                if (!isDeliverable(l)) continue;
                auto* tl = static_cast<TouchListener*>(l);
                if (!tl->onTouchBegan) continue;
                ev.setCurrentTarget(l->_node);
                const bool claimed = tl->onTouchBegan(touch, &ev);
                // A handler may remove its own listener and still return true; its claims were
                // cleared then, and no new one may be added.
                if (claimed && l->_registered) {
                    tl->_claimed.push_back(id);
                    // Swallowing takes effect only together with a claim; an unclaimed touch goes
                    // on to the next listener.
                    if (tl->_swallow) break;
                }
                if (ev.isStopped()) break;
            }
        }
        compact();
        return;
    }

    Touch* touch = findTouch(id);
    if (!touch) return;
    touch->moveTo(point);
    const bool finishing = code == ENDED || code == CANCELLED;
    if (finishing) {
        // Out of the live list before any handler runs, so nothing finishes it twice.
        _touches.erase(std::find(_touches.begin(), _touches.end(), touch));
        _deadTouches.push_back(touch);
    }
    for (EventListener* l : _listeners)
        if (l && l->_type == EventListener::Type::TOUCH &&
            hasClaim(static_cast<TouchListener*>(l)->_claimed, id))
            list.push_back(l);
    if (!list.empty()) {
        std::vector<EventListener*> sorted;
        // The claimers found above are in registration order; collect supplies the sorted list,
        // and leaves out claimers that are paused or disabled now.
        collect(static_cast<int>(EventListener::Type::TOUCH), nullptr, sorted);
        // Keep the claimers, in dispatch order.
        sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
                                    [&](EventListener* l) { return std::find(list.begin(), list.end(), l) == list.end(); }),
                     sorted.end());
        list.swap(sorted);
    }
    {
        DispatchScope scope(_dispatching, list);
        TouchEvent ev(code == MOVED ? TouchEvent::EventCode::MOVED
                                    : code == ENDED ? TouchEvent::EventCode::ENDED : TouchEvent::EventCode::CANCELLED);
        for (EventListener* l : list) {
            auto* tl = static_cast<TouchListener*>(l);
            if (!isDeliverable(l) || !hasClaim(tl->_claimed, id)) continue;
            // The claim goes before the handler is called, so nothing the handler triggers can
            // find it still held.
            if (finishing) dropClaim(tl->_claimed, id);
            // A reference into the listener, which stays valid even if the handler removes that
            // listener, because the scope retains it.
            const auto& fn = code == MOVED ? tl->onTouchMoved : code == ENDED ? tl->onTouchEnded : tl->onTouchCancelled;
            ev.setCurrentTarget(l->_node);
            if (fn) fn(touch, &ev);
            if (ev.isStopped()) break;
        }
    }
    // Clears the claims of listeners that were skipped or cut off by stopPropagation. One left
    // behind would hand them a later touch with the same id.
    if (finishing)
        for (EventListener* l : _listeners)
            if (l && l->_type == EventListener::Type::TOUCH)
                dropClaim(static_cast<TouchListener*>(l)->_claimed, id);
    compact();
}

void EventDispatcher::handleTouchBegan(int id, const Vec2& point) { dispatchTouch(BEGAN, id, point); }
void EventDispatcher::handleTouchMoved(int id, const Vec2& point) { dispatchTouch(MOVED, id, point); }
void EventDispatcher::handleTouchEnded(int id, const Vec2& point) { dispatchTouch(ENDED, id, point); }
void EventDispatcher::handleTouchCancelled(int id, const Vec2& point) { dispatchTouch(CANCELLED, id, point); }

void EventDispatcher::cancelAllTouches() {
    // Ids and positions are copied first because dispatchTouch takes touches out of _touches. An
    // id that a handler has finished meanwhile is no longer found and is skipped.
    std::vector<std::pair<int, Vec2>> live;
    for (Touch* t : _touches) live.emplace_back(t->getId(), t->getLocation());
    for (auto& [id, at] : live) dispatchTouch(CANCELLED, id, at);
}

bool EventDispatcher::handleKey(KeyCode key, bool pressed) {
    KeyEvent ev(key, pressed);
    dispatchEvent(&ev);
    return ev.isStopped();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName) {
    CustomEvent ev(eventName);
    dispatchEvent(&ev);
}

// Touch events are turned away here, as they need the claim handling of dispatchTouch.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || event->getType() == Event::Type::TOUCH) return;
    FrameLoop::markDirty();
    std::vector<EventListener*> list;
    if (event->getType() == Event::Type::KEY) {
        collect(static_cast<int>(EventListener::Type::KEY), nullptr, list);
        auto* kev = static_cast<KeyEvent*>(event);
        DispatchScope scope(_dispatching, list);
        for (EventListener* l : list) {
            if (!isDeliverable(l)) continue;
            auto* kl = static_cast<KeyListener*>(l);
            const auto& fn = kev->isPressed() ? kl->onKeyPressed : kl->onKeyReleased;
            event->setCurrentTarget(l->_node);
            if (fn) fn(kev->getKeyCode(), event);
            if (event->isStopped()) break;
        }
    } else {
        auto* cev = static_cast<CustomEvent*>(event);
        collect(static_cast<int>(EventListener::Type::CUSTOM), &cev->getEventName(), list);
        DispatchScope scope(_dispatching, list);
        for (EventListener* l : list) {
            if (!isDeliverable(l)) continue;
            auto* cl = static_cast<CustomEventListener*>(l);
            event->setCurrentTarget(l->_node);
            if (cl->_callback) cl->_callback(cev);
            if (event->isStopped()) break;
        }
    }
    compact();
}

// Handlers receive plain Touch pointers, so finished touches are freed only when no dispatch is
// left on the stack that could still use one.
void EventDispatcher::compact() {
    if (_dispatching > 0) return;
    if (_needsCompact) {
        _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), nullptr), _listeners.end());
        _needsCompact = false;
    }
    for (Touch* t : _deadTouches) delete t;
    _deadTouches.clear();
}

}  // namespace engine
