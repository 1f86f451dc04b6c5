#pragma once
// Timed actions run on nodes by the ActionManager.
//
// Timing contract (all durations in seconds of game time):
// - An action run between steps (from a touch handler, a queued function, set-up)
//   first advances in the next step, by that step's whole dt. An action run from a
//   callback during a step counts as started at the end of that step: it first
//   advances in the following step. Either way an action started at game time t
//   reaches its end state at the first step ending at or after t + duration.
// - Inside a Sequence, Repeat or RepeatForever the time left over when one part ends
//   carries into the next part (instant parts run when reached), so one step of
//   0.625 s and 38 steps of 1/60 s end a 0.625 s sequence in the same state.
// - A finished action is stopped and dropped in the step that finished it.

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Tolerance for float step sums: within this of the end counts as the end.
    static constexpr double TIME_EPSILON = 1e-6;

    // A fresh, unstarted copy; nullptr when the action cannot be copied.
    virtual Action* clone() const = 0;

    // Called by the manager (or a composite) before the first step.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is removed; drops the target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in 0..1 (interval actions) or performs the instant action.
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const = 0;
    // True while the action is held and changes nothing on screen (a paused timeline);
    // such actions do not keep the frame loop drawing.
    virtual bool isIdle() const { return false; }

    Node* getTarget() const { return _target; }
    // The node it was run on (differs from getTarget inside AimedAction).
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Between startWithTarget and stop.
    bool isRunning() const { return _running; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
    bool _running = false;

private:
    friend class ActionManager;
    unsigned long long _startSerial = 0;  // manager's update in which it was added
};

// An action with a known duration.
class FiniteAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d < 0.f ? 0.f : d; }
    FiniteAction* clone() const override = 0;

    // Brings the action to `seconds` since it started (0..duration), for step() and
    // for composites that drive their parts by exact time. Never goes backwards.
    virtual void advanceTo(double seconds) = 0;

protected:
    FiniteAction() = default;
    float _duration = 0.f;
};

}  // namespace engine
