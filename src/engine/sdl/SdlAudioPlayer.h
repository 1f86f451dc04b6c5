#pragma once
// The audio player on SDL2_mixer. With no usable sound device it stays silent:
// every call then does nothing but keep the volumes and the music state it reports.
// Preloaded effects are decoded on a worker thread, in the order asked; playing one
// that is not decoded yet decodes it at once (or waits for the worker's decode of it).
// A launch that plays nothing before its first frame opens the device after it
// (Opening::Later): until openDevice, preloads and the music asked for are only noted,
// and they load (and the music starts) when the device opens; an effect played before
// that opens it at once.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/AudioPlayer.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioPlayer : public AudioPlayer {
public:
    enum class Opening { Now, Later };
    explicit SdlAudioPlayer(Opening opening = Opening::Now);
    ~SdlAudioPlayer() override;
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    // False when the device could not be opened (the silent fallback), or before
    // openDevice with Opening::Later.
    bool hasDevice() const { return _open; }
    // Opens the device now if it waits to be opened; a second call does nothing.
    void openDevice();

    void preloadEffect(const char* path) override;
    void unloadEffect(const char* path) override;
    unsigned playEffect(const char* path, bool loop, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return _effectsVolume; }

    void preloadMusic(const char* path) override;
    void playMusic(const char* path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool release) override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return _musicVolume; }

    // Whether the effect with this id is sounding now (not finished, not stopped).
    bool isEffectPlaying(unsigned id) const;
    // The mixer volume (0..128) of the channel playing `id`, or -1.
    int effectChannelVolume(unsigned id) const;

private:
    Mix_Chunk* chunk(const std::string& path);
    Mix_Chunk* load(const std::string& path);
    void decodeQueued();
    int channelOf(unsigned id) const;
    void applyChannelVolume(int channel);

    void open();

    bool _open = false;
    // Opening::Later before openDevice: the preloads and the music path asked for.
    bool _waiting = false;
    std::vector<std::string> _notedEffects;
    std::string _notedMusic;
    float _effectsVolume = 1.f;
    float _musicVolume = 1.f;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;  // guarded by _lock
    // Preloads not decoded yet, oldest first, and the one the worker decodes now.
    std::mutex _lock;
    std::mutex _decodeLock;  // held around every decode, on either thread
    std::condition_variable _changed;
    std::deque<std::string> _queue;
    std::string _decoding;
    bool _stopping = false;
    std::thread _worker;
    struct Channel {
        unsigned id = 0;
        float gain = 1.f;
        Mix_Chunk* chunk = nullptr;
    };
    std::vector<Channel> _channels;
    unsigned _nextId = 1;

    std::string _musicPath;
    Mix_Music* _music = nullptr;
    std::vector<unsigned char> _musicData;  // the bytes _music streams from
    bool _musicStarted = false;
    bool _musicPaused = false;
    bool _musicLoop = false;
};

}  // namespace engine
