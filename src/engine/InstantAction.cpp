/*
 * Actions without a length of their own do their work in a single update(1) per start, on the node
 * they were started with or by calling a stored function. Both step and an enclosing composite
 * arrive at advanceTo, which ignores the time given and lets _fired decide. startWithTarget clears
 * that flag, so the same object can run again.
 */
#include "engine/InstantAction.h"

#include <utility>

#include "engine/Node.h"

namespace engine {
void InstantAction::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    _fired = false;
}

void InstantAction::step(float) { advanceTo(0.0); }

void InstantAction::advanceTo(double) {
    if (_fired || !_running) return;
    // Set before update: a function that re-enters this action finds it already fired, and one
    // that restarts it keeps the freshly cleared flag.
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

Callback* Callback::create(std::function<void()> fn) {
    // Moved, not copied: a lambda with a few captures is allocated once, not twice.
    return autoreleaseIfInit(new (std::nothrow) Callback(), &Callback::init, std::move(fn));
}
bool Callback::init(std::function<void()> fn) {
    _fn = std::move(fn);
    return true;
}
Callback* Callback::clone() const { return create(_fn); }
void Callback::update(float) {
    // Called in place: copying the function would allocate in steady loops.
    if (_fn) _fn();
}

RemoveFromParent* RemoveFromParent::create() {
    return autoreleaseIfInit(new (std::nothrow) RemoveFromParent(), &RemoveFromParent::init);
}
RemoveFromParent* RemoveFromParent::clone() const { return create(); }
void RemoveFromParent::update(float) {
    if (_target) _target->removeFromParent(true);
}

}  // namespace engine
