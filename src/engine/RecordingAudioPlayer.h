#pragma once
// An AudioPlayer that plays nothing and remembers every request, for tests and the
// headless driver. Ids count up from 1. Without history (long driver runs) it keeps only
// the effects started and not yet taken, so its memory does not grow with the run.

#include <string>
#include <vector>

#include "engine/AudioPlayer.h"

namespace engine {

class RecordingAudioPlayer : public AudioPlayer {
public:
    struct Effect {
        unsigned id = 0;
        std::string path;
        bool loop = false;
        float gain = 1.f;
        bool stopped = false;  // by stopEffect or stopAllEffects
    };

    // Room for the effects of a few moves, so that the first ones allocate no more than later.
    RecordingAudioPlayer() { effects_.reserve(64); }

    void preloadEffect(const char* path) override;
    void unloadEffect(const char* path) override;
    unsigned playEffect(const char* path, bool loop, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
    float getEffectsVolume() const override { return effectsVolume_; }

    void preloadMusic(const char* path) override;
    void playMusic(const char* path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool release) override;
    bool isMusicPlaying() const override { return musicStarted_ && !musicPaused_; }
    void setMusicVolume(float volume) override { musicVolume_ = volume; }
    float getMusicVolume() const override { return musicVolume_; }

    // Every effect started, oldest first.
    const std::vector<Effect>& effects() const { return effects_; }
    // Paths of the effects started, oldest first.
    std::vector<std::string> effectPaths() const;
    // Ids stopped one by one through stopEffect, in order.
    const std::vector<unsigned>& stoppedIds() const { return stoppedIds_; }
    bool effectsPaused() const { return effectsPaused_; }
    const std::vector<std::string>& preloadedEffects() const { return preloadedEffects_; }
    const std::vector<std::string>& preloadedMusic() const { return preloadedMusic_; }

    const std::string& musicPath() const { return musicPath_; }
    bool musicLoop() const { return musicLoop_; }
    bool musicPaused() const { return musicPaused_; }
    int musicStarts() const { return musicStarts_; }  // playMusic calls so far

    // Every call in order, one short line each ("playEffect click.mp3 1", "pauseMusic").
    const std::vector<std::string>& calls() const { return calls_; }

    // Makes playEffect return 0 (a sound that could not be played).
    void setFailEffects(bool fail) { failEffects_ = fail; }
    // Forgets everything recorded; volumes and the music state stay.
    void clearRecords();
    // False: no call log and no stopped ids from now on, and effects are forgotten once
    // taken (effects() then holds only those not taken yet). True by default.
    void setKeepsHistory(bool keeps) { keepsHistory_ = keeps; }
    // Paths of the effects started since the previous take, oldest first.
    std::vector<std::string> takeStartedPaths();

private:
    void log(std::string call);

    std::vector<Effect> effects_;
    std::vector<unsigned> stoppedIds_;
    std::vector<std::string> preloadedEffects_;
    std::vector<std::string> preloadedMusic_;
    std::vector<std::string> calls_;
    size_t taken_ = 0;  // effects_ before this index were taken
    unsigned nextId_ = 1;
    bool keepsHistory_ = true;
    bool effectsPaused_ = false;
    bool failEffects_ = false;
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
    std::string musicPath_;
    bool musicLoop_ = false;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
    int musicStarts_ = 0;
};

}  // namespace engine
