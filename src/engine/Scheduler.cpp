/*
 * Runs timed callbacks from update() and, separately, functions queued under a mutex. Each target
 * has one record holding its timers, found through _byTarget and walked in _targets order. While
 * update() walks, a removal only empties the slot and parks the timer in _graveyard, so indexes
 * and running callbacks stay valid; compact() drops empty slots and records afterwards. The mutex
 * covers the function queue alone, so timer calls must stay on one thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>


namespace engine {
namespace {
// Slack for rounding: a timer due at 1.0 fires at 0.9999995 instead of one step later.
constexpr double kEps = 1e-6;
}

Scheduler::~Scheduler() {
    unscheduleAll();
    for (Timer* t : _graveyard) delete t;
}

Scheduler::Target* Scheduler::findTarget(void* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

// A timer with the same key on the same target is replaced. paused counts only if the target has
// no live timer; otherwise its present state stays.
void Scheduler::schedule(const TimerCallback& fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!fn || !target) return;
    Target* t = findTarget(target);
    if (!t) {
        t = new Target();
        t->target = target;
        t->paused = paused;
        _targets.push_back(t);
        _byTarget[target] = t;
    } else if (std::none_of(t->timers.begin(), t->timers.end(), [](Timer* x) { return x != nullptr; })) {
        // A record emptied during this update may belong to a new object at the same address.
        t->paused = paused;
    }
    for (size_t i = 0; i < t->timers.size(); ++i)
        if (t->timers[i] && t->timers[i]->key == key) {
            removeTimer(t, i);
            break;
        }
    auto* tm = new Timer();
    tm->fn = fn;
    tm->key = key;
    tm->interval = interval > 0.f ? interval : 0.f;
    // Without a delay the first call waits one interval. Delay 2 with interval 0.5 falls due at 2,
    // 2.5, 3 and so on.
    tm->nextFire = delay > 0.f ? delay : tm->interval;
    // repeat counts the calls after the first: 0 fires once, 2 fires three times.
    tm->remaining = repeat == REPEAT_FOREVER ? REPEAT_FOREVER : repeat + 1;
    // Lets update() skip a timer that was added during the same walk.
    tm->addedInUpdate = _inUpdate ? _updateSerial : 0;
    t->timers.push_back(tm);
}

// Empties the slot instead of erasing it, so the other indexes hold. An already empty slot is
// ignored.
void Scheduler::removeTimer(Target* t, size_t index) {
    Timer* tm = t->timers[index];
    if (!tm) return;
    tm->removed = true;
    t->timers[index] = nullptr;
    t->dirty = true;
    _needsCompact = true;
    // A timer may be removed from inside its own callback: free it after the walk.
    if (_inUpdate)
        _graveyard.push_back(tm);
    else
        delete tm;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (size_t i = 0; i < t->timers.size(); ++i)
        if (t->timers[i] && t->timers[i]->key == key) {
            removeTimer(t, i);
            break;
        }
    // compact() deletes target records, which a running walk may still be using; update() then
    // calls it at its end.
    if (!_inUpdate) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Target* t = findTarget(target);
    if (!t) return;
    for (size_t i = 0; i < t->timers.size(); ++i) removeTimer(t, i);
    if (!_inUpdate) compact();
}

void Scheduler::unscheduleAll() {
    for (Target* t : _targets)
        for (size_t i = 0; i < t->timers.size(); ++i) removeTimer(t, i);
    if (!_inUpdate) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    Target* t = findTarget(target);
    if (!t) return false;
    for (const Timer* tm : t->timers)
        if (tm && tm->key == key) return true;
    return false;
}

void Scheduler::pauseTarget(void* target) {
    if (Target* t = findTarget(target)) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (Target* t = findTarget(target)) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    Target* t = findTarget(target);
    return t && t->paused;
}

bool Scheduler::hasActiveTimers() const {
    for (const Target* t : _targets) {
        if (t->paused) continue;
        for (const Timer* tm : t->timers)
            if (tm) return true;
    }
    return false;
}

void Scheduler::runOnGameThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(fn));
}

bool Scheduler::hasPendingFunctions() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return !_queue.empty();
}

void Scheduler::runPendingFunctions() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_queue.empty()) return;
        _running.swap(_queue);
    }
    // Run outside the lock: a function may queue another (it runs next step).
    std::vector<std::function<void()>> batch;
    // Moved to a local list, so a function that calls this method again cannot disturb the loop.
    batch.swap(_running);
    for (auto& f : batch) f();
    batch.clear();
    if (_running.empty()) _running.swap(batch);  // keep the capacity
}

void Scheduler::clearPendingFunctions() {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.clear();
}

void Scheduler::update(float dt) {
    ++_updateSerial;
    _inUpdate = true;
    const double step = dt > 0.f ? dt : 0.f;
    // Loops by index and rereads the sizes, because callbacks may schedule timers and so grow both
    // vectors.
    for (size_t i = 0; i < _targets.size(); ++i) {
        Target* t = _targets[i];
        if (t->paused) continue;
        for (size_t j = 0; j < t->timers.size(); ++j) {
            Timer* tm = t->timers[j];
            if (!tm || tm->addedInUpdate == _updateSerial) continue;
            tm->elapsed += step;
            // A long step catches up: interval 0.1 and a first step of 0.35 give three calls, and
            // the remaining 0.05 counts towards the fourth. removed and paused are tested again
            // because the callback may have changed them.
            while (!tm->removed && !t->paused && tm->elapsed >= tm->nextFire - kEps) {
                float arg;
                if (tm->interval <= 0.f) {
                    // Every step once due; the first call gets the time it waited.
                    arg = tm->fired ? dt : static_cast<float>(tm->elapsed);
                    // Keeps the timer due at the next step; the break after the call limits it to
                    // one call a step.
                    tm->nextFire = tm->elapsed;
                } else {
                    arg = static_cast<float>(tm->nextFire - tm->lastFire);
                    tm->lastFire = tm->nextFire;
                    tm->nextFire += tm->interval;
                }
                tm->fired = true;
                const bool last = tm->remaining != REPEAT_FOREVER && --tm->remaining == 0;
                if (last) {
                    // Unschedule before calling, so the callback may schedule the key again.
                    TimerCallback fn = std::move(tm->fn);
                    removeTimer(t, j);
                    fn(arg);
                    break;
                }
                // tm stays valid even if the callback removes it, as _graveyard holds it until the
                // walk ends.
                tm->fn(arg);
                if (tm->interval <= 0.f) break;
            }
        }
    }
    _inUpdate = false;
    for (Timer* tm : _graveyard) delete tm;
    _graveyard.clear();
    if (_needsCompact) compact();
}

// Moves surviving targets down in order: of A, B, C with B empty, C goes to index 1 and the list
// shrinks to two.
void Scheduler::compact() {
    _needsCompact = false;
    size_t out = 0;
    for (size_t i = 0; i < _targets.size(); ++i) {
        Target* t = _targets[i];
        if (t->dirty) {
            t->timers.erase(std::remove(t->timers.begin(), t->timers.end(), nullptr), t->timers.end());
            t->dirty = false;
        }
        if (t->timers.empty()) {
            // Must precede the delete, since the map key is read from the record.
            _byTarget.erase(t->target);
            delete t;
        } else {
            _targets[out++] = t;
        }
    }
    _targets.resize(out);
}

}  // namespace engine
