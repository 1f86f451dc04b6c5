#pragma once
// Actions that happen at once: alone they run in the first step after they are
// run; inside a sequence they run when the sequence reaches them.

#include <functional>

#include "engine/Action.h"

namespace engine {

class InstantAction : public FiniteAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _fired; }
    // Performs update(1) once per start.
    void advanceTo(double seconds) override;
    InstantAction* clone() const override = 0;

protected:
    InstantAction() = default;
    // Set-up of the instant actions that need none.
    bool init() { return true; }
    bool _fired = false;
};

class Show : public InstantAction {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

// The function may run or stop actions, add or remove nodes (its target too) and
// replace the scene.
class Callback : public InstantAction {
public:
    static Callback* create(std::function<void()> fn);
    Callback* clone() const override;
    void update(float t) override;

private:
    bool init(std::function<void()> fn);
    std::function<void()> _fn;
};

// Removes the target from its parent, with cleanup.
class RemoveFromParent : public InstantAction {
public:
    static RemoveFromParent* create();
    RemoveFromParent* clone() const override;
    void update(float t) override;
};

}  // namespace engine
