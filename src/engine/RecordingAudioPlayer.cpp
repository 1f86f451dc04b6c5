/*
 * Logs play, pause and stop requests as text lines and keeps just enough state to answer queries
 * about them. Effects are appended with a growing id, which stopEffect uses to find their entry;
 * music is a single slot described by path, loop, started and paused. Nothing ends on its own, so
 * an effect or the music counts as running until a stop call arrives.
 */
#include "engine/RecordingAudioPlayer.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// A null path is recorded as empty, since building a std::string from null is undefined.
std::string str(const char* s) { return s ? s : ""; }

std::string gainText(float g) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(g));
    return buf;
}

}  // namespace

void RecordingAudioPlayer::preloadEffect(const char* path) {
    preloadedEffects_.push_back(str(path));
    calls_.push_back("preloadEffect " + str(path));
}

void RecordingAudioPlayer::unloadEffect(const char* path) { calls_.push_back("unloadEffect " + str(path)); }

unsigned RecordingAudioPlayer::playEffect(const char* path, bool loop, float gain) {
    calls_.push_back("playEffect " + str(path) + " " + gainText(gain) + (loop ? " loop" : ""));
    // A refused effect stays in the call log but uses no id and gets no entry.
    if (failEffects_) return 0;
    Effect e;
    e.id = nextId_++;
    e.path = str(path);
    e.loop = loop;
    e.gain = gain;
    effects_.push_back(e);
    return e.id;
}

void RecordingAudioPlayer::stopEffect(unsigned id) {
    calls_.push_back("stopEffect " + std::to_string(id));
    stoppedIds_.push_back(id);
    // Ids only grow, so the log is sorted by id; a long session must not scan it all.
    auto it = std::lower_bound(effects_.begin(), effects_.end(), id,
                               [](const Effect& e, unsigned wanted) { return e.id < wanted; });
    // The search may land on a neighbour: with ids 4, 5, 6, stopping 2 finds 4, so the id is
    // compared before marking.
    if (it != effects_.end() && it->id == id) it->stopped = true;
}

void RecordingAudioPlayer::stopAllEffects() {
    calls_.push_back("stopAllEffects");
    for (Effect& e : effects_) e.stopped = true;
}

void RecordingAudioPlayer::pauseAllEffects() {
    calls_.push_back("pauseAllEffects");
    effectsPaused_ = true;
}

void RecordingAudioPlayer::resumeAllEffects() {
    calls_.push_back("resumeAllEffects");
    effectsPaused_ = false;
}

void RecordingAudioPlayer::preloadMusic(const char* path) {
    preloadedMusic_.push_back(str(path));
    calls_.push_back("preloadMusic " + str(path));
}

void RecordingAudioPlayer::playMusic(const char* path, bool loop) {
    calls_.push_back("playMusic " + str(path) + (loop ? " loop" : ""));
    musicPath_ = str(path);
    musicLoop_ = loop;
    musicStarted_ = true;
    musicPaused_ = false;
    ++musicStarts_;
}

void RecordingAudioPlayer::pauseMusic() {
    calls_.push_back("pauseMusic");
    // Without started music the pause is logged but leaves the flag alone.
    if (musicStarted_) musicPaused_ = true;
}

void RecordingAudioPlayer::resumeMusic() {
    calls_.push_back("resumeMusic");
    musicPaused_ = false;
}

void RecordingAudioPlayer::stopMusic(bool release) {
    calls_.push_back(std::string("stopMusic") + (release ? " release" : ""));
    musicStarted_ = false;
    musicPaused_ = false;
}

std::vector<std::string> RecordingAudioPlayer::effectPaths() const {
    std::vector<std::string> out;
    for (const Effect& e : effects_) out.push_back(e.path);
    return out;
}

// nextId_ is kept, so ids given out before the clear do not match later effects and the log stays
// sorted.
void RecordingAudioPlayer::clearRecords() {
    effects_.clear();
    stoppedIds_.clear();
    preloadedEffects_.clear();
    preloadedMusic_.clear();
    calls_.clear();
}

}  // namespace engine
