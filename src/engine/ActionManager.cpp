/*
 * Advances the actions attached to nodes. Each target carries a pointer to its Element, which
 * lists that node's actions, and _elements keeps the elements in walk order for update. During the
 * walk a removal only nulls a slot and raises the dirty flags; compact afterwards closes the gaps,
 * detaches emptied elements and gives up their targets. Outside the walk that cleanup happens
 * within the removing call. _serial numbers the updates, so an action stamped with the current
 * number sits that update out.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

namespace {
constexpr size_t kActionsPerTarget = 4;
}  // namespace

// removeAllActions moves the elements into _spare through compact, so deleting that list is what
// frees them.
ActionManager::~ActionManager() {
    removeAllActions();
    for (Element* e : _spare) delete e;
}

ActionManager::Element* ActionManager::elementFor(const Node* target) const {
    return target ? static_cast<Element*>(target->_actionElement) : nullptr;
}

// `paused` counts only when the target gets an element here; a target that already has one keeps
// its current state. An action already running is ignored.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target || action->isRunning()) return;
    Element* e = elementFor(target);
    if (!e) {
        if (_spare.empty()) {
            e = new Element();
            // Room for a few actions, so that a reused element seldom has to grow.
            e->actions.reserve(kActionsPerTarget);
        } else {
            e = _spare.back();
            _spare.pop_back();
        }
        e->target = target;
        e->paused = paused;
        target->retain();
        target->_actionElement = e;
        _elements.push_back(e);
    }
    action->retain();
    // Added during an update: it waits for the next one.
    action->_startSerial = _inUpdate ? _serial : 0;
    // Listed before it starts, so a lookup by tag from within startWithTarget already finds it.
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = elementFor(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    // The walk goes by index: erasing slot 1 of 3 would move slot 2 down, and the walk would step
    // over it.
    if (_inUpdate) {
        *it = nullptr;
        e->dirty = true;
        _needsCompact = true;
    } else {
        e->actions.erase(it);
    }
    if (action->isRunning()) action->stop();
    action->release();
    if (!_inUpdate && e->actions.empty()) {
        _needsCompact = true;
        e->dirty = true;
        compact();
    }
}

void ActionManager::removeAllActionsOf(Node* target) {
    Element* e = elementFor(target);
    if (!e) return;
    for (Action*& a : e->actions) {
        if (!a) continue;
        // The slot is cleared before stop runs, so a removal made from inside stop no longer finds
        // this action and cannot release it twice.
        Action* gone = a;
        a = nullptr;
        if (gone->isRunning()) gone->stop();
        gone->release();
    }
    e->dirty = true;
    _needsCompact = true;
    if (!_inUpdate) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = elementFor(target);
    if (!e) return;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) {
            // Leave right after this call, since it may erase from the vector being iterated.
            removeAction(a);
            return;
        }
}

void ActionManager::removeAllActions() {
    // A copy, because outside an update each call compacts _elements. Emptied elements go to
    // _spare and are not deleted, so the copied pointers stay valid.
    std::vector<Element*> all(_elements);
    for (Element* e : all) removeAllActionsOf(e->target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = elementFor(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getRunningActionCount(const Node* target) const {
    Element* e = elementFor(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

size_t ActionManager::getFiniteActionCount(const Node* target) const {
    Element* e = elementFor(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) {
        return dynamic_cast<FiniteAction*>(a) != nullptr;
    }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = elementFor(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Element* e = elementFor(target);
    // Without the paused check, resuming a target that is not paused in mid-walk would make its
    // remaining actions miss an update.
    if (!e || !e->paused) return;
    e->paused = false;
    if (_inUpdate)
        for (Action* a : e->actions)
            if (a) a->_startSerial = _serial;
}

void ActionManager::reserve(size_t targets) {
    _elements.reserve(targets);
    _spare.reserve(targets);
    _released.reserve(targets);
    // Elements in use count too: for 10 targets with 3 in use and 2 spare, 5 are made.
    while (_elements.size() + _spare.size() < targets) {
        auto* e = new Element();
        e->actions.reserve(kActionsPerTarget);
        _spare.push_back(e);
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = elementFor(target);
    return e && e->paused;
}

bool ActionManager::hasRunningActions() const {
    for (const Element* e : _elements) {
        if (e->paused) continue;
        for (const Action* a : e->actions)
            if (a && !a->isIdle()) return true;
    }
    return false;
}

void ActionManager::update(float dt) {
    // Raised before the walk, so it is at least 1 there and a stamp of 0 holds no action back.
    ++_serial;
    _inUpdate = true;
    // Indexes, not iterators: callbacks may append elements and actions. Elements are
    // only freed in compact(), so every pointer stays valid during the walk, and each
    // element keeps its target retained until then.
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element* e = _elements[i];
        if (e->paused) continue;
        for (size_t j = 0; j < e->actions.size(); ++j) {
            Action* a = e->actions[j];
            if (!a || a->_startSerial == _serial) continue;
            // Keeps the action alive through its own step, which may remove it and drop the
            // manager's reference.
            a->retain();
            a->step(dt);
            // A cleared slot means a callback already removed, stopped and released the action;
            // doing so again would release it twice.
            if (j < e->actions.size() && e->actions[j] == a && a->isDone()) {
                e->actions[j] = nullptr;
                e->dirty = true;
                _needsCompact = true;
                if (a->isRunning()) a->stop();
                a->release();
            }
            a->release();
            // The step may have paused its own target, whose later actions then wait as well.
            if (e->paused) break;
        }
    }
    _inUpdate = false;
    if (_needsCompact) compact();
}

void ActionManager::compact() {
    _needsCompact = false;
    // Autoreleasing only queues a node, so nothing re-enters here while the list is in use.
    std::vector<Node*>& released = _released;
    released.clear();
    size_t out = 0;
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element* e = _elements[i];
        if (e->dirty) {
            e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
            e->dirty = false;
        }
        if (e->actions.empty()) {
            // Detached before the node is let go, so that a later addAction on it takes a fresh
            // element.
            e->target->_actionElement = nullptr;
            released.push_back(e->target);
            e->target = nullptr;
            e->paused = false;
            _spare.push_back(e);
        } else {
            // Survivors slide down over the emptied ones and keep their order.
            _elements[out++] = e;
        }
    }
    _elements.resize(out);
    // Deferred: the target may be the node whose method is running right now.
    for (Node* n : released) n->autorelease();
    released.clear();
}

}  // namespace engine
