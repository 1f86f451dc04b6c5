/*
 * Turns bare sound names into file names and drives the current AudioPlayer with them. Music goes
 * through a remembered volume, so switching it off and on again restores the level. Effects go
 * through playEffect, which makes room in a queue of ids before it starts a new one;
 * playEffectOneByOne puts a per-name time check in front of that.
 */
#include "services/AudioEngine.h"

#include <memory>

#include "engine/AudioPlayer.h"
#include "engine/Platform.h"

using engine::AudioPlayer;

namespace {

std::unique_ptr<AudioEngine> g_instance;
std::deque<unsigned> g_playingEffects;

// A muted effect still starts (and counts towards the cap), just inaudibly.
constexpr float kMutedEffectsVolume = 0.001f;

std::string fileFor(const std::string& name) { return name + ".mp3"; }

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_instance) g_instance.reset(new AudioEngine());
    return g_instance.get();
}

// The id queue lives outside the instance, so resetting the instance alone would carry old ids
// over.
void AudioEngine::destroyInstance() {
    g_instance.reset();
    g_playingEffects.clear();
}

const std::deque<unsigned>& AudioEngine::playingEffects() { return g_playingEffects; }

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    AudioPlayer::current()->preloadMusic(fileFor(name).c_str());
}

void AudioEngine::playBackgroundMusic(const std::string& name, float volume) {
    musicVolume_ = volume;
    AudioPlayer* p = AudioPlayer::current();
    // Set before playMusic, so a track started while music is off begins silent. With volume 0.6
    // the player gets 0 here and 0.6 once music is enabled.
    p->setMusicVolume(musicEnabled_ ? musicVolume_ : 0.0f);
    p->playMusic(fileFor(name).c_str(), true);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) { AudioPlayer::current()->stopMusic(releaseData); }
void AudioEngine::pauseBackgroundMusic() { AudioPlayer::current()->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { AudioPlayer::current()->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() { return AudioPlayer::current()->isMusicPlaying(); }

void AudioEngine::setBackgroundMusicEnable(bool enable) {
    musicEnabled_ = enable;
    AudioPlayer::current()->setMusicVolume(enable ? musicVolume_ : 0.0f);
}

void AudioEngine::preloadEffect(const std::string& name) {
    AudioPlayer::current()->preloadEffect(fileFor(name).c_str());
}

void AudioEngine::unloadEffect(const std::string& name) {
    AudioPlayer::current()->unloadEffect(fileFor(name).c_str());
}

unsigned AudioEngine::playEffect(const std::string& name, float gain, bool untracked) {
    AudioPlayer* p = AudioPlayer::current();
    // Ids leave the queue only here and in destroyInstance, so the cap counts remembered starts,
    // not effects still sounding. With 16 held, the front one goes and a tracked newcomer makes 16
    // again.
    if (g_playingEffects.size() >= kMaxTrackedEffects) {
        p->stopEffect(g_playingEffects.front());
        g_playingEffects.pop_front();
    }
    unsigned id = p->playEffect(fileFor(name).c_str(), false, gain);
    if (!untracked) g_playingEffects.push_back(id);
    return id;
}

bool AudioEngine::playEffectOneByOne(const std::string& name, float gain) {
    auto it = lastPlayed_.find(name);
    const int64_t last = it == lastPlayed_.end() ? 0 : it->second;
    // A gap of exactly 500000 ticks still refuses: after a stamp of 1000000, 1500000 returns false
    // and 1500001 plays. A refusal leaves the stamp alone, so steady calls do not extend the wait.
    if (engine::platform::processorClock() - last <= kOneByOneTicks) return false;
    playEffect(name, gain, false);
    lastPlayed_[name] = engine::platform::processorClock();
    return true;
}

void AudioEngine::stopEffect(unsigned id) { AudioPlayer::current()->stopEffect(id); }

void AudioEngine::stopAllEffects() {
    AudioPlayer::current()->stopAllEffects();
    lastPlayed_.clear();
}

void AudioEngine::setEffectsEnable(bool enable) {
    effectsEnabled_ = enable;
    AudioPlayer::current()->setEffectsVolume(enable ? effectsVolume_ : kMutedEffectsVolume);
}

void AudioEngine::pauseAllEffects() { AudioPlayer::current()->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { AudioPlayer::current()->resumeAllEffects(); }
