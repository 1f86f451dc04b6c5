/*
 * Turns audio requests into records that can be read back: the effects started, the paths
 * preloaded, a text line for each call and the present music state. Without history the call lines
 * and stopped ids are dropped, and takeStartedPaths empties the effect list as it reads it.
 */
#include "engine/RecordingAudioPlayer.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// A null path is recorded as "", since building a std::string from a null pointer is undefined.
std::string str(const char* s) { return s ? s : ""; }

std::string gainText(float g) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(g));
    return buf;
}

}  // namespace

void RecordingAudioPlayer::log(std::string call) {
    if (keepsHistory_) calls_.push_back(std::move(call));
}

void RecordingAudioPlayer::preloadEffect(const char* path) {
    preloadedEffects_.push_back(str(path));
    log("preloadEffect " + str(path));
}

void RecordingAudioPlayer::unloadEffect(const char* path) { log("unloadEffect " + str(path)); }

unsigned RecordingAudioPlayer::playEffect(const char* path, bool loop, float gain) {
    // The line is only made when kept: without history an effect costs no text.
    if (keepsHistory_) log("playEffect " + str(path) + " " + gainText(gain) + (loop ? " loop" : ""));
    // A refused effect uses up no id and adds no record; with history on, its call line stays.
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
    if (keepsHistory_) {
        log("stopEffect " + std::to_string(id));
        stoppedIds_.push_back(id);
    }
    // Ids only grow, so the log is sorted by id; a long session must not scan it all.
    auto it = std::lower_bound(effects_.begin(), effects_.end(), id,
                               [](const Effect& e, unsigned wanted) { return e.id < wanted; });
    // The search gives the first id not below the wanted one, so equality must be checked: with
    // ids 4 and 5 left after a take, stopping 2 lands on 4, which must stay unmarked.
    if (it != effects_.end() && it->id == id) it->stopped = true;
}

void RecordingAudioPlayer::stopAllEffects() {
    log("stopAllEffects");
    for (Effect& e : effects_) e.stopped = true;
}

void RecordingAudioPlayer::pauseAllEffects() {
    log("pauseAllEffects");
    effectsPaused_ = true;
}

void RecordingAudioPlayer::resumeAllEffects() {
    log("resumeAllEffects");
    effectsPaused_ = false;
}

void RecordingAudioPlayer::preloadMusic(const char* path) {
    preloadedMusic_.push_back(str(path));
    log("preloadMusic " + str(path));
}

void RecordingAudioPlayer::playMusic(const char* path, bool loop) {
    log("playMusic " + str(path) + (loop ? " loop" : ""));
    musicPath_ = str(path);
    musicLoop_ = loop;
    musicStarted_ = true;
    musicPaused_ = false;
    ++musicStarts_;
}

void RecordingAudioPlayer::pauseMusic() {
    log("pauseMusic");
    // With no music started the pause is logged but changes no state.
    if (musicStarted_) musicPaused_ = true;
}

void RecordingAudioPlayer::resumeMusic() {
    log("resumeMusic");
    musicPaused_ = false;
}

void RecordingAudioPlayer::stopMusic(bool release) {
    log(std::string("stopMusic") + (release ? " release" : ""));
    musicStarted_ = false;
    musicPaused_ = false;
}

std::vector<std::string> RecordingAudioPlayer::effectPaths() const {
    std::vector<std::string> out;
    for (const Effect& e : effects_) out.push_back(e.path);
    return out;
}

std::vector<std::string> RecordingAudioPlayer::takeStartedPaths() {
    std::vector<std::string> out;
    // With history, five effects and taken_ at 3 give the paths at 3 and 4 and move taken_ to 5.
    for (size_t i = taken_; i < effects_.size(); ++i) out.push_back(effects_[i].path);
    if (keepsHistory_) {
        taken_ = effects_.size();
    } else {
        effects_.clear();
        taken_ = 0;
    }
    return out;
}

void RecordingAudioPlayer::clearRecords() {
    effects_.clear();
    // Goes back together with the list, or takeStartedPaths would skip the next effects. nextId_
    // runs on, so an id handed out before does not match a newer record.
    taken_ = 0;
    stoppedIds_.clear();
    preloadedEffects_.clear();
    preloadedMusic_.clear();
    calls_.clear();
}

}  // namespace engine
