#pragma once
// Sound names without suffix (".mp3" is added, the search paths find the file),
// switches that mute instead of stopping, at most 16 tracked effects at once and a
// per-name rate limit on the processor clock. Game thread only.

#include <cstdint>
#include <vector>
#include <string>
#include <unordered_map>

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Tests: forgets the switches, volumes, rate memory and tracked ids.
    static void destroyInstance();

    void preloadBackgroundMusic(const std::string& name);
    // Remembers `volume`; it is heard only while music is enabled. Loops.
    void playBackgroundMusic(const std::string& name, float volume);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicEnable(bool enable);

    void preloadEffect(const std::string& name);
    void unloadEffect(const std::string& name);
    // The player's id (0 when nothing could play). A tracked effect beyond the 16th
    // stops the oldest tracked one first.
    unsigned playEffect(const std::string& name, float gain = 1.0f, bool untracked = false);
    // Plays unless the same name played this way within 500000 processor-clock ticks.
    bool playEffectOneByOne(const std::string& name, float gain = 1.0f);
    void stopEffect(unsigned id);
    // Also empties the rate memory; the tracked ids stay.
    void stopAllEffects();
    void setEffectsEnable(bool enable);
    void pauseAllEffects();
    void resumeAllEffects();

    float getMusicVolume() const { return musicVolume_; }
    // Tracked effect ids, oldest first.
    static const std::vector<unsigned>& playingEffects();

    static constexpr size_t kMaxTrackedEffects = 16;
    static constexpr int64_t kOneByOneTicks = 500000;

private:
    AudioEngine() = default;

    float musicVolume_ = 1.0f;
    bool musicEnabled_ = true;
    float effectsVolume_ = 1.0f;
    bool effectsEnabled_ = true;
    std::unordered_map<std::string, int64_t> lastPlayed_;
};
