/*
 * Plays actions over time on nodes: some blend a property from its value at the start to an end
 * value, others hold child actions and share out time among them. step() adds dt to the elapsed
 * time, advanceTo() turns that time into a fraction, and update() applies it to the node.
 * Sequence, Parallel, Repeat and AimedAction override advanceTo() to give children their own local
 * time. startWithTarget() must come first, because it captures the start values. Containers retain
 * their children and release them on destruction, and they recheck _running after driving a child,
 * since a child may stop its container.
 */
#include "engine/IntervalAction.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/FrameLoop.h"
#include "engine/Node.h"

namespace engine {
namespace {

// Slack for comparing summed frame times with durations: many small steps may add up to slightly
// less than the duration, and the action would then need one more frame to end.
constexpr double kEps = Action::TIME_EPSILON;

// Rounds to nearest, so 0 to 255 at t = 0.5 gives 127.5 and then 128. The clamp keeps a t outside
// 0..1 from leaving the byte range before the cast.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
}

// The parts of a variadic create: a handful in the usual case, so they are gathered
// on the stack and only a long list reaches the heap.
class PartList {
public:
    // Reads until the first null pointer, so the argument list must end in one; a null first gives
    // an empty list. The actions are not retained here.
    PartList(FiniteAction* first, va_list args) {
        for (FiniteAction* a = first; a; a = va_arg(args, FiniteAction*)) {
            if (_count < kFixed) {
                _fixed[_count++] = a;
                continue;
            }
            // Reached with the 17th part: the 16 stacked ones are copied over first, so that
            // data() still sees one array in the given order.
            if (_more.empty()) _more.assign(_fixed, _fixed + kFixed);
            _more.push_back(a);
            ++_count;
        }
    }
    FiniteAction* const* data() const { return _more.empty() ? _fixed : _more.data(); }
    size_t size() const { return _count; }

private:
    static constexpr size_t kFixed = 16;
    FiniteAction* _fixed[kFixed];
    std::vector<FiniteAction*> _more;
    size_t _count = 0;
};

}  // namespace

// ---- IntervalAction ----

bool IntervalAction::initWithDuration(float duration) {
    setDuration(duration);
    return true;
}

void IntervalAction::startWithTarget(Node* target) {
    FiniteAction::startWithTarget(target);
    _elapsed = 0.0;
}

// A zero or negative dt leaves the time alone but still applies the current state. Near the end
// the exact duration is passed on, so the last update is a full one. Only step() moves _elapsed: a
// child driven through advanceTo() does not count its own time, which is why containers judge a
// child's end by time and not by isDone().
void IntervalAction::step(float dt) {
    if (!_running) return;
    if (dt > 0.f) _elapsed += dt;
    advanceTo(_elapsed >= _duration - kEps ? static_cast<double>(_duration) : _elapsed);
}

bool IntervalAction::isDone() const { return _elapsed >= _duration - kEps; }

// Takes time since the start, not a delta: with a duration of 2, 0.5 seconds gives update(0.25). A
// zero duration goes straight to update(1), which also avoids dividing by zero.
void IntervalAction::advanceTo(double seconds) {
    if (!_running) return;
    if (_duration <= 0.f || seconds >= _duration - kEps) {
        update(1.f);
    } else {
        update(static_cast<float>(std::max(0.0, seconds) / _duration));
    }
}

// ---- Wait ----

Wait* Wait::create(float duration) {
    return autoreleaseIfInit(new (std::nothrow) Wait(), &Wait::init, duration);
}

bool Wait::init(float duration) {
    initWithDuration(duration);
    return true;
}

Wait* Wait::clone() const { return create(_duration); }

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleaseIfInit(new (std::nothrow) MoveBy(), &MoveBy::init, duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    _delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // _origin stays as it is for the whole run, _start shifts when something else moves the node,
    // and _previous is the position last written, by which such a shift is noticed.
    _origin = _start = _previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever else moved the node since our last update is kept on top of our path.
    Vec2 current = _target->getPosition();
    // With a start of (0, 0) and a delta of (100, 0), t = 0.5 writes (50, 0). If the node is then
    // pushed to (50, 10), _start becomes (0, 10) and t = 0.75 writes (75, 10). Two moves on one
    // node therefore add up.
    _start += current - _previous;
    Vec2 p = t >= 1.f ? _start + _delta : _start + _delta * t;
    _target->setPosition(p);
    _previous = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleaseIfInit(new (std::nothrow) MoveTo(), &MoveTo::init, duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    initWithDuration(duration);
    _end = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The base call has to come first, as it reads _start from the node.
    _delta = _end - _start;
}

void MoveTo::update(float t) {
    if (!_target) return;
    if (t < 1.f) {
        MoveBy::update(t);
        return;
    }
    _start += _target->getPosition() - _previous;
    // An undisturbed move ends on _end itself, because _start + _delta may differ from it by float
    // rounding. A disturbed one keeps the push: from 10 to 110 with a push of 5, _start is 15,
    // _delta 100 and the end 115.
    Vec2 p = _start == _origin ? _end : _start + _delta;
    _target->setPosition(p);
    _previous = p;
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleaseIfInit(new (std::nothrow) ScaleTo(), &ScaleTo::init, duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    _endX = scaleX;
    _endY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

// Writes absolute scales, so a change made by something else during the run is overwritten, unlike
// in MoveBy.
void ScaleTo::update(float t) {
    if (!_target) return;
    if (t >= 1.f)
        _target->setScale(_endX, _endY);
    else
        _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleaseIfInit(new (std::nothrow) ScaleBy(), &ScaleBy::init, duration, scaleX, scaleY);
}

bool ScaleBy::init(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    _fx = scaleX;
    _fy = scaleY;
    return true;
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _fx, _fy); }

// Turns the factors into absolute end values at each start: scale 2 with factor 1.5 gives a delta
// of 1 and an end of 3. Under Repeat the rounds compound, 1 to 1.5 to 2.25, since each reads the
// scale the last one left.
void ScaleBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _startX * _fx - _startX;
    _deltaY = _startY * _fy - _startY;
    _endX = _startX * _fx;
    _endY = _startY * _fy;
}

// ---- RotateTo / RotateBy ----

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleaseIfInit(new (std::nothrow) RotateTo(), &RotateTo::init, duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
    initWithDuration(duration);
    _end = degrees;
    return true;
}

RotateTo* RotateTo::clone() const { return create(_duration, _end); }

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _start = target->getRotation();
    // fmod leaves a value between -360 and 360, so one correction is enough to get the shorter way
    // round. From 350 to 10 the difference of -340 becomes 20; from 10 to 350, 340 becomes -20. A
    // half turn keeps its sign.
    float diff = std::fmod(_end - _start, 360.f);
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    _delta = diff;
}

void RotateTo::update(float t) {
    if (!_target) return;
    // The end lands on the requested angle itself, not on an equivalent one.
    _target->setRotation(t >= 1.f ? _end : _start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return autoreleaseIfInit(new (std::nothrow) RotateBy(), &RotateBy::init, duration, deltaDegrees);
}

bool RotateBy::init(float duration, float deltaDegrees) {
    initWithDuration(duration);
    _delta = deltaDegrees;
    return true;
}

RotateBy* RotateBy::clone() const { return create(_duration, _delta); }

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read anew at each start, so repeated rounds carry on from the angle reached.
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(t >= 1.f ? _start + _delta : _start + _delta * t);
}

// ---- TintTo ----

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return autoreleaseIfInit(new (std::nothrow) TintTo(), &TintTo::init, duration, r, g, b);
}

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    initWithDuration(duration);
    _to = Color3B(r, g, b);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // The end colour is assigned directly, so the last frame does not depend on rounding.
    if (t >= 1.f) {
        _target->setColor(_to);
        return;
    }
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

// ---- FadeTo / FadeIn / FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleaseIfInit(new (std::nothrow) FadeTo(), &FadeTo::init, duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _to = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _to); }

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(t >= 1.f ? _to : lerpByte(_from, _to, t));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleaseIfInit(new (std::nothrow) FadeIn(), &FadeIn::init, duration);
}

// Sets only the end value; the fade begins at the opacity the node has when the action starts, so
// a node already at 255 shows no change.
bool FadeIn::init(float duration) {
    initWithDuration(duration);
    _to = 255;
    return true;
}

FadeIn* FadeIn::clone() const { return create(_duration); }

FadeOut* FadeOut::create(float duration) {
    return autoreleaseIfInit(new (std::nothrow) FadeOut(), &FadeOut::init, duration);
}

bool FadeOut::init(float duration) {
    initWithDuration(duration);
    _to = 0;
    return true;
}

FadeOut* FadeOut::clone() const { return create(_duration); }

// ---- Sequence ----

Sequence* Sequence::create(FiniteAction* first, ...) {
    va_list args;
    va_start(args, first);
    // PartList copies the pointers out, so the arguments are no longer needed after va_end.
    PartList list(first, args);
    va_end(args);
    return create(list.data(), list.size());
}

Sequence* Sequence::create(const std::vector<FiniteAction*>& actions) {
    return create(actions.data(), actions.size());
}

Sequence* Sequence::create(FiniteAction* const* actions, size_t count) {
    return autoreleaseIfInit(new (std::nothrow) Sequence(), &Sequence::init, actions, count);
}

// Null entries are skipped. _starts holds the sum of the durations before each part: durations 1,
// 0 and 2 give starts 0, 1 and 1 and a total of 3. The sum is kept in double and narrowed only for
// the total.
bool Sequence::init(FiniteAction* const* actions, size_t count) {
    _actions.reserve(count);
    _starts.reserve(count);
    double t = 0.0;
    for (size_t i = 0; i < count; ++i) {
        FiniteAction* a = actions[i];
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        _starts.push_back(t);
        t += a->getDuration();
    }
    initWithDuration(static_cast<float>(t));
    return true;
}

Sequence::~Sequence() {
    for (FiniteAction* a : _actions) a->release();
}

// Each part is copied too, because a part keeps its own running state and cannot serve two
// sequences at once.
Sequence* Sequence::clone() const {
    std::vector<FiniteAction*> copies;
    for (FiniteAction* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// No part is started here: each one starts when its turn comes, so it captures the node as the
// parts before it left it.
void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the current part can need stopping: earlier ones were stopped when they finished, and
    // later ones have not been started.
    if (_current < _actions.size() && _currentStarted && _actions[_current]->isRunning()) _actions[_current]->stop();
    _currentStarted = false;
    IntervalAction::stop();
}

// Plays everything due up to s, so a long frame may finish several parts in one call. With
// durations 1, 0 and 2 and s = 1.5, the parts get advanceTo(1), advanceTo(0) and advanceTo(0.5) in
// turn.
void Sequence::advanceTo(double s) {
    // Each check of _running below: a part's callback may have stopped this sequence.
    while (_running && _current < _actions.size()) {
        FiniteAction* a = _actions[_current];
        const double start = _starts[_current];
        const double d = a->getDuration();
        if (s + kEps < start) return;
        if (!_currentStarted) {
            a->startWithTarget(_target);
            _currentStarted = true;
        }
        const double local = s - start;
        if (local >= d - kEps) {
            // A finishing part gets its full duration, however far s is past it, so it reaches its
            // end state before the next part reads the node.
            a->advanceTo(d);
            if (!_running) return;
            // The part may have been stopped already by what it ran, hence the check.
            if (a->isRunning()) a->stop();
            ++_current;
            _currentStarted = false;
        } else {
            a->advanceTo(std::max(0.0, local));
            return;
        }
    }
}

// ---- Parallel ----

Parallel* Parallel::create(FiniteAction* first, ...) {
    va_list args;
    va_start(args, first);
    PartList list(first, args);
    va_end(args);
    return create(list.data(), list.size());
}

Parallel* Parallel::create(const std::vector<FiniteAction*>& actions) {
    return create(actions.data(), actions.size());
}

Parallel* Parallel::create(FiniteAction* const* actions, size_t count) {
    return autoreleaseIfInit(new (std::nothrow) Parallel(), &Parallel::init, actions, count);
}

// Lasts as long as the longest part; null entries are skipped. _finished gets one flag for each
// part kept, so its indexes match those of _actions.
bool Parallel::init(FiniteAction* const* actions, size_t count) {
    _actions.reserve(count);
    float longest = 0.f;
    for (size_t i = 0; i < count; ++i) {
        FiniteAction* a = actions[i];
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    _finished.assign(_actions.size(), false);
    initWithDuration(longest);
    return true;
}

Parallel::~Parallel() {
    for (FiniteAction* a : _actions) a->release();
}

Parallel* Parallel::clone() const {
    std::vector<FiniteAction*> copies;
    for (FiniteAction* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

void Parallel::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    std::fill(_finished.begin(), _finished.end(), false);
    // All parts start together and capture the same initial state of the node.
    for (FiniteAction* a : _actions) a->startWithTarget(target);
}

void Parallel::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i] && _actions[i]->isRunning()) _actions[i]->stop();
    IntervalAction::stop();
}

// Each part ends at its own time: with durations 1 and 3 and s = 2, the first gets advanceTo(1)
// and is stopped, the second gets advanceTo(2).
void Parallel::advanceTo(double s) {
    for (size_t i = 0; i < _actions.size() && _running; ++i) {
        // A finished part is not driven again, so it does not write its end value over later
        // changes to the node.
        if (_finished[i]) continue;
        FiniteAction* a = _actions[i];
        const double d = a->getDuration();
        if (s >= d - kEps) {
            a->advanceTo(d);
            if (!_running) return;
            if (a->isRunning()) a->stop();
            _finished[i] = true;
        } else {
            a->advanceTo(std::max(0.0, s));
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteAction* action, unsigned times) {
    return autoreleaseIfInit(new (std::nothrow) Repeat(), &Repeat::init, action, times);
}

bool Repeat::init(FiniteAction* action, unsigned times) {
    // Refused before anything is retained, which leaves _inner null; the destructor checks for
    // that.
    if (!action) return false;
    action->retain();
    _inner = action;
    _times = times;
    initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return true;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _done = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    if (_innerStarted && _inner->isRunning()) _inner->stop();
    _innerStarted = false;
    IntervalAction::stop();
}

// Rounds are placed by multiplying, not by summing, so no error builds up. With an inner duration
// of 0.5, 3 times and s = 1.2, rounds 0 and 1 finish and round 2 gets 0.2. A zero-length inner
// action runs all its rounds in one call, and zero times runs none.
void Repeat::advanceTo(double s) {
    const double d = _inner->getDuration();
    while (_running && _done < _times) {
        if (!_innerStarted) {
            // Starting afresh each round lets relative actions build on the result of the round
            // before.
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        const double local = s - d * _done;
        if (local >= d - kEps) {
            _inner->advanceTo(d);
            if (!_running) return;
            if (_inner->isRunning()) _inner->stop();
            ++_done;
            _innerStarted = false;
        } else {
            _inner->advanceTo(std::max(0.0, local));
            return;
        }
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(FiniteAction* action) {
    return autoreleaseIfInit(new (std::nothrow) RepeatForever(), &RepeatForever::init, action);
}

bool RepeatForever::init(FiniteAction* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->isRunning()) _inner->stop();
    Action::stop();
}

// _elapsed is the time within the current round, and what is left over carries into the next. With
// rounds of 0.5 and a dt of 1.2, two rounds finish and the third stands at 0.2.
void RepeatForever::step(float dt) {
    if (!_running) return;
    if (dt > 0.f) _elapsed += dt;
    const double d = _inner->getDuration();
    while (_running) {
        if (_elapsed >= d - kEps) {
            _inner->advanceTo(d);
            // Must come before the restart below, or an action stopped by its own inner action
            // would set that one running again.
            if (!_running) return;
            if (_inner->isRunning()) _inner->stop();
            // A round may end up to kEps early, which would make the remainder slightly negative
            // without the max.
            _elapsed = std::max(0.0, _elapsed - d);
            _inner->startWithTarget(_target);
            if (d <= kEps) {  // a zero-length round: once per step, or it would never end
                _elapsed = 0.0;
                return;
            }
        } else {
            _inner->advanceTo(_elapsed);
            return;
        }
    }
}

// ---- TurnInSteps ----

TurnInSteps* TurnInSteps::create(float degreesPerSecond, float stepsPerSecond) {
    return autoreleaseIfInit(new (std::nothrow) TurnInSteps(), &TurnInSteps::init, degreesPerSecond,
                             stepsPerSecond);
}

bool TurnInSteps::init(float degreesPerSecond, float stepsPerSecond) {
    // Written as a negated comparison so that NaN is refused along with zero and negative rates;
    // the rate is a divisor in step().
    if (!(stepsPerSecond > 0.f)) return false;
    _degreesPerSecond = degreesPerSecond;
    _stepsPerSecond = stepsPerSecond;
    return true;
}

TurnInSteps* TurnInSteps::clone() const { return create(_degreesPerSecond, _stepsPerSecond); }

// Counts steps on a grid laid over the loop's total time, not over this action's own time, so
// actions with the same step rate turn on the same grid lines whenever they were started.
void TurnInSteps::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Between steps and inside one alike, the clock reads the time this action starts from.
    _clock = FrameLoop::getInstance()->getTotalTime();
    _gridLines = static_cast<long long>(std::floor(_clock * _stepsPerSecond + kEps));
}

void TurnInSteps::step(float dt) {
    if (!_running || !(dt > 0.f)) return;
    _clock += dt;
    const long long lines = static_cast<long long>(std::floor(_clock * _stepsPerSecond + kEps));
    if (lines == _gridLines) return;
    _target->setRotation(_target->getRotation() +
                         static_cast<float>(lines - _gridLines) * (_degreesPerSecond / _stepsPerSecond));
    _gridLines = lines;
}

// ---- AimedAction ----

AimedAction* AimedAction::create(Node* target, FiniteAction* action) {
    return autoreleaseIfInit(new (std::nothrow) AimedAction(), &AimedAction::init, target, action);
}

// Retains the node as well as the action, so the node stays alive as long as this action does,
// even if it leaves the scene.
bool AimedAction::init(Node* target, FiniteAction* action) {
    if (!target || !action) return false;
    target->retain();
    action->retain();
    _forced = target;
    _inner = action;
    initWithDuration(action->getDuration());
    return true;
}

AimedAction::~AimedAction() {
    if (_inner) _inner->release();
    if (_forced) _forced->release();
}

// The copy aims at the same node but gets its own inner action.
AimedAction* AimedAction::clone() const { return create(_forced, _inner->clone()); }

// The base class keeps the node this action was run on, while the inner action works on _forced.
void AimedAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _inner->startWithTarget(_forced);
}

void AimedAction::stop() {
    if (_inner->isRunning()) _inner->stop();
    IntervalAction::stop();
}

void AimedAction::advanceTo(double s) {
    if (!_running) return;
    const double d = _inner->getDuration();
    _inner->advanceTo(std::min(s, d));
    // The inner action may have stopped this one, and stop() then has ended it already. Otherwise
    // it is stopped here once its duration is reached.
    if (_running && s >= d - kEps && _inner->isRunning()) _inner->stop();
}

}  // namespace engine
