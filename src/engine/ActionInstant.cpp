/*
 * Actions that do their whole work in one call: showing, hiding or detaching the target, or
 * calling a function. Starting one clears the fired flag, and the first advance while it runs
 * calls update once with 1. Later advances do nothing until it is started again.
 */
#include "engine/ActionInstant.h"

#include <utility>

#include "engine/Node.h"

namespace engine {
void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _fired = false;
}

void ActionInstant::step(float) { advanceTo(0.0); }

void ActionInstant::advanceTo(double) {
    if (_fired || !_running) return;
    // Set before update, so a callback that leads back into this action cannot fire it twice.
    _fired = true;
    update(1.f);
}

Show* Show::create() { return autoreleaseIfInit(new (std::nothrow) Show(), &Show::init); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return autoreleaseIfInit(new (std::nothrow) Hide(), &Hide::init); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    // Moved, not copied: a lambda with a few captures is allocated once, not twice.
    return autoreleaseIfInit(new (std::nothrow) CallFunc(), &CallFunc::init, std::move(fn));
}
bool CallFunc::init(std::function<void()> fn) {
    _fn = std::move(fn);
    return true;
}
CallFunc* CallFunc::clone() const { return create(_fn); }
void CallFunc::update(float) {
    // Called in place: copying the function would allocate in steady loops.
    if (_fn) _fn();
}

RemoveSelf* RemoveSelf::create() {
    return autoreleaseIfInit(new (std::nothrow) RemoveSelf(), &RemoveSelf::init);
}
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    // When the ActionManager runs this, its own reference on the target keeps the node alive
    // through the removal, even if the parent held the last other one.
    if (_target) _target->removeFromParent(true);
}

}  // namespace engine
