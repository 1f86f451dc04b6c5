/*
 * Plays music and effects by forwarding to the current AudioPlayer, adding the file suffix to each
 * name. The instance keeps the switches, the music volume and the time of each rate-limited play;
 * the ids of tracked effects sit in a list outside it. Disabling music or effects only lowers
 * their volume, so playback goes on and is heard again once enabled.
 */
#include "services/AudioEngine.h"

#include <memory>
#include <vector>

#include "engine/AudioPlayer.h"
#include "engine/Platform.h"

using engine::AudioPlayer;

namespace {

std::unique_ptr<AudioEngine> g_instance;
// At most kMaxTrackedEffects ids, oldest first, in room made once: playing an effect never
// allocates for it.
std::vector<unsigned>& trackedEffects() {
    static std::vector<unsigned> ids = [] {
        std::vector<unsigned> made;
        made.reserve(AudioEngine::kMaxTrackedEffects);
        return made;
    }();
    return ids;
}

// A muted effect still starts (and counts towards the cap), just inaudibly.
constexpr float kMutedEffectsVolume = 0.001f;

std::string fileFor(const std::string& name) { return name + ".mp3"; }

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_instance) g_instance.reset(new AudioEngine());
    return g_instance.get();
}

void AudioEngine::destroyInstance() {
    g_instance.reset();
    // The id list is not part of the instance, so it has to be emptied separately.
    trackedEffects().clear();
}

const std::vector<unsigned>& AudioEngine::playingEffects() { return trackedEffects(); }

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
    AudioPlayer::current()->preloadMusic(fileFor(name).c_str());
}

void AudioEngine::playBackgroundMusic(const std::string& name, float volume) {
    musicVolume_ = volume;
    AudioPlayer* p = AudioPlayer::current();
    // Set before playing, so a track begun while music is disabled starts silent; the wanted
    // volume is kept for setBackgroundMusicEnable.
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
    std::vector<unsigned>& tracked = trackedEffects();
    // The cap is tested before every play, so an untracked effect also pushes out the oldest id
    // when 16 are listed. An effect that ended by itself keeps its place until then, since nothing
    // here learns of its end.
    if (tracked.size() >= kMaxTrackedEffects) {
        p->stopEffect(tracked.front());
        tracked.erase(tracked.begin());
    }
    unsigned id = p->playEffect(fileFor(name).c_str(), false, gain);
    if (!untracked) tracked.push_back(id);
    return id;
}

bool AudioEngine::playEffectOneByOne(const std::string& name, float gain) {
    auto it = lastPlayed_.find(name);
    const int64_t last = it == lastPlayed_.end() ? 0 : it->second;
    // A gap of exactly 500000 is still refused: after a play at 1000000, a call at 1500000 returns
    // false and one at 1500001 plays. A refused call leaves the stored time alone, so repeated
    // calls do not extend the wait.
    if (engine::platform::processorClock() - last <= kOneByOneTicks) return false;
    playEffect(name, gain, false);
    lastPlayed_[name] = engine::platform::processorClock();
    return true;
}

void AudioEngine::stopEffect(unsigned id) { AudioPlayer::current()->stopEffect(id); }

void AudioEngine::stopAllEffects() {
    AudioPlayer::current()->stopAllEffects();
    // With the play times forgotten, effects cut off here do not hold back the next
    // playEffectOneByOne.
    lastPlayed_.clear();
}

void AudioEngine::setEffectsEnable(bool enable) {
    effectsEnabled_ = enable;
    AudioPlayer::current()->setEffectsVolume(enable ? effectsVolume_ : kMutedEffectsVolume);
}

void AudioEngine::pauseAllEffects() { AudioPlayer::current()->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { AudioPlayer::current()->resumeAllEffects(); }
