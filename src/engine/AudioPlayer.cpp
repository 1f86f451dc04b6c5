/*
 * Hands out the process-wide audio player. When none is installed, current falls back to a static
 * one that plays nothing, so sound calls also work before a player is set and after it is taken
 * away.
 */
#include "engine/AudioPlayer.h"

namespace engine {
namespace {

// Stands in when no player was installed, so callers never test for null.
class SilentAudioPlayer : public AudioPlayer {
public:
    void preloadEffect(const char*) override {}
    void unloadEffect(const char*) override {}
    unsigned playEffect(const char*, bool, float) override { return 0; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    // Volumes are remembered although nothing sounds, so a getter returns what was set. They stay
    // with this object and are not handed to a player installed later.
    void setEffectsVolume(float v) override { effects_ = v; }
    float getEffectsVolume() const override { return effects_; }
    void preloadMusic(const char*) override {}
    void playMusic(const char*, bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic(bool) override {}
    bool isMusicPlaying() const override { return false; }
    void setMusicVolume(float v) override { music_ = v; }
    float getMusicVolume() const override { return music_; }

private:
    float effects_ = 1.f;
    float music_ = 1.f;
};

SilentAudioPlayer g_silent;
AudioPlayer* g_current = nullptr;

}  // namespace

AudioPlayer* AudioPlayer::current() { return g_current ? g_current : &g_silent; }
void AudioPlayer::setCurrent(AudioPlayer* player) { g_current = player; }

}  // namespace engine
