#pragma once
// Timed callbacks by target and key, advanced only by FrameLoop::step. Not
// thread-safe, except runOnGameThread / hasPendingFunctions.
//
// Timing: a timer fires when the game time since it was scheduled reaches its
// delay (or, without delay, its interval), then every interval after that; a long
// step fires it as many times as the time covers, so stepping 1 s at once or in
// 60 steps gives the same calls. A timer scheduled during a step first counts
// time in the next step. Unscheduling (even itself, from its own callback) is safe.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;
    using TimerCallback = std::function<void(float)>;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Fires repeat+1 times (REPEAT_FOREVER: until unscheduled). interval 0 fires every
    // step with that step's dt; otherwise the callback gets the time since its last fire.
    // Replaces a timer of the same target and key.
    void schedule(const TimerCallback& fn, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const TimerCallback& fn, void* target, float interval, bool paused, const std::string& key) {
        schedule(fn, target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // True when some timer of an unpaused target is active.
    bool hasActiveTimers() const;

    // Queues fn to run at the start of the next step on the game thread. Thread-safe.
    void runOnGameThread(std::function<void()> fn);
    bool hasPendingFunctions() const;
    // Runs the queued functions (functions queued meanwhile wait for the next call).
    void runPendingFunctions();
    void clearPendingFunctions();

    void update(float dt);

private:
    struct Timer {
        TimerCallback fn;
        std::string key;
        float interval = 0.f;
        double nextFire = 0.0;   // seconds of elapsed time at which it fires next
        double elapsed = 0.0;
        double lastFire = 0.0;
        unsigned remaining = 0;  // fires left after the next one, or REPEAT_FOREVER
        uint64_t addedInUpdate = 0;
        bool removed = false;
        bool fired = false;
    };
    struct Target {
        void* target = nullptr;
        std::vector<Timer*> timers;
        bool paused = false;
        bool dirty = false;
    };
    Target* findTarget(void* target) const;
    void removeTimer(Target* t, size_t index);
    void compact();

    std::vector<Target*> _targets;
    std::unordered_map<void*, Target*> _byTarget;
    std::vector<Timer*> _graveyard;  // timers removed during an update, freed after it
    bool _inUpdate = false;
    bool _needsCompact = false;
    uint64_t _updateSerial = 0;

    mutable std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
    std::vector<std::function<void()>> _running;
};

}  // namespace engine
