#include "engine/ActionInstant.h"

#include <utility>

#include "engine/Node.h"

namespace engine {
namespace {
template <class T>
T* autoreleased(T* p) {
    if (p) p->autorelease();
    return p;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _fired = false;
}

void ActionInstant::step(float) { advanceTo(0.0); }

void ActionInstant::advanceTo(double) {
    if (_fired || !_running) return;
    _fired = true;
    update(1.f);
}

Show* Show::create() { return autoreleased(new (std::nothrow) Show()); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new (std::nothrow) Hide()); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* c = new (std::nothrow) CallFunc();
    if (!c) return nullptr;
    // Moved, not copied: a lambda with a few captures is allocated once, not twice.
    c->_fn = std::move(fn);
    return autoreleased(c);
}
CallFunc* CallFunc::clone() const { return create(_fn); }
void CallFunc::update(float) {
    // Called in place: copying the function would allocate in steady loops.
    if (_fn) _fn();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new (std::nothrow) RemoveSelf()); }
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParent(true);
}

}  // namespace engine
