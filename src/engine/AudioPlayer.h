#pragma once
// The effect and music player the sound layer sits on. Paths are file names that the
// player resolves through FileUtils' search paths; a file that cannot be found or
// decoded plays nothing (playEffect returns 0) and never fails otherwise.
// Volumes and gains are 0..1. Game thread only.

namespace engine {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void preloadEffect(const char* path) = 0;
    virtual void unloadEffect(const char* path) = 0;
    // An id for stopEffect, unique for the life of the player; 0 when nothing plays.
    virtual unsigned playEffect(const char* path, bool loop, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    virtual void preloadMusic(const char* path) = 0;
    // Replaces any music playing now.
    virtual void playMusic(const char* path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // `release` also frees the decoded data.
    virtual void stopMusic(bool release) = 0;
    // Started and neither paused nor stopped (a looping track never ends by itself).
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getMusicVolume() const = 0;

    // The process-wide player; a silent one when none was set. The pointer is not
    // owned: the caller keeps it alive while it is current.
    static AudioPlayer* current();
    static void setCurrent(AudioPlayer* player);  // nullptr returns to the silent one
};

}  // namespace engine
