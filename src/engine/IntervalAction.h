#pragma once
// Actions that take time, and the composites. Subclass IntervalAction for a new
// one: override startWithTarget (call the base) to read the start state, and
// update(t) to apply progress t in 0..1; update(1) is always the last call.

#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace engine {

class IntervalAction : public FiniteAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Default: update(seconds / duration), exactly 1 at the end.
    void advanceTo(double seconds) override;
    IntervalAction* clone() const override = 0;

protected:
    IntervalAction() = default;
    bool initWithDuration(float duration);
    double _elapsed = 0.0;
};

class Wait : public IntervalAction {
public:
    static Wait* create(float duration);
    Wait* clone() const override;
    void update(float) override {}

private:
    bool init(float duration);
};

class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _origin;    // position at start
    Vec2 _start;     // _origin plus whatever else moved the node meanwhile
    Vec2 _previous;  // lets several moves on one node add up

private:
    bool init(float duration, const Vec2& delta);
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    // Ends exactly on the position asked for when nothing else moved the node.
    void update(float t) override;

private:
    bool init(float duration, const Vec2& position);
    Vec2 _end;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1.f, _endY = 1.f;
    float _startX = 1.f, _startY = 1.f;
    float _deltaX = 0.f, _deltaY = 0.f;

private:
    bool init(float duration, float scaleX, float scaleY);
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    bool init(float duration, float scaleX, float scaleY);
    float _fx = 1.f, _fy = 1.f;
};

// Turns the shorter way to the angle (degrees clockwise).
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    bool init(float duration, float degrees);
    float _end = 0.f, _start = 0.f, _delta = 0.f;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    bool init(float duration, float deltaDegrees);
    float _delta = 0.f, _start = 0.f;
};

class TintTo : public IntervalAction {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    Color3B _to, _from;
};

class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;

private:
    bool init(float duration, uint8_t opacity);
};

// To opacity 255 from the current opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

private:
    bool init(float duration);
};

// To opacity 0 from the current opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

private:
    bool init(float duration);
};

// Runs its parts one after the other. The list ends with nullptr in the variadic form.
class Sequence : public IntervalAction {
public:
    static Sequence* create(FiniteAction* first, ...);
    static Sequence* create(const std::vector<FiniteAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;

private:
    bool init(FiniteAction* const* actions, size_t count);
    static Sequence* create(FiniteAction* const* actions, size_t count);
    std::vector<FiniteAction*> _actions;
    std::vector<double> _starts;  // start time of each part
    size_t _current = 0;          // first part not yet finished
    bool _currentStarted = false;
};

// Runs its parts together; lasts as long as the longest.
class Parallel : public IntervalAction {
public:
    static Parallel* create(FiniteAction* first, ...);
    static Parallel* create(const std::vector<FiniteAction*>& actions);
    ~Parallel() override;
    Parallel* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;

private:
    bool init(FiniteAction* const* actions, size_t count);
    static Parallel* create(FiniteAction* const* actions, size_t count);
    std::vector<FiniteAction*> _actions;
    std::vector<bool> _finished;
};

class Repeat : public IntervalAction {
public:
    static Repeat* create(FiniteAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;

private:
    bool init(FiniteAction* action, unsigned times);
    FiniteAction* _inner = nullptr;
    unsigned _times = 0;
    unsigned _done = 0;
    bool _innerStarted = false;
};

// Never done; stop it (or its node) to end it. A zero-length part runs once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteAction* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    bool init(FiniteAction* action);
    FiniteAction* _inner = nullptr;
    double _elapsed = 0.0;  // within the current round
};

// Turns its node forever at a steady rate, in whole steps that fall on one grid of
// game time (multiples of 1 / stepsPerSecond of the frame loop's clock): every stepped
// turn on screen changes in the same frames, so together they redraw no more often
// than one alone.
class TurnInSteps : public Action {
public:
    static TurnInSteps* create(float degreesPerSecond, float stepsPerSecond);
    TurnInSteps* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    bool init(float degreesPerSecond, float stepsPerSecond);
    float _degreesPerSecond = 0.f;
    float _stepsPerSecond = 1.f;
    double _clock = 0.0;       // game time, advanced by the steps
    long long _gridLines = 0;  // grid lines at or before _clock
};

// Runs an action on another node; the outer action belongs to the node it was run on.
class AimedAction : public IntervalAction {
public:
    static AimedAction* create(Node* target, FiniteAction* action);
    ~AimedAction() override;
    AimedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;

private:
    bool init(Node* target, FiniteAction* action);
    Node* _forced = nullptr;  // retained
    FiniteAction* _inner = nullptr;
};

}  // namespace engine
