/*
 * Plays sound effects and one music track through SDL_mixer, whose functions are called through a
 * table of pointers. Effects go from a resolved path through a queue to a worker thread that
 * decodes them into _chunks; playEffect takes them from there, or decodes on the calling thread
 * when the worker has not got to them. _lock guards the chunks, the queue and _decoding, while
 * _decodeLock lets one decode run at a time. While _waiting is set, preloads and music are only
 * noted, and openDevice replays them through the ordinary calls once the flag is cleared.
 */
#include "engine/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "engine/FileUtils.h"

namespace engine {

namespace {

// The most effects that can sound at once. With all of them busy the mixer finds no free channel
// and playEffect returns 0.
constexpr int kChannels = 32;

// The mixer's functions. On the desktop its library (with the codecs and synthesisers it
// pulls in, some dozen more) loads when the device first opens instead of at process
// start: nothing sounds before the first frame, and loading it is milliseconds of every
// launch. Where the mixer is linked in (the phone's library) they are its own.
#define VEXEL_MIXER_FUNCTIONS(X)                                                                                  \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(LoadWAV_RW) X(LoadMUS_RW) X(FreeChunk)     \
    X(FreeMusic) X(PlayChannelTimed) X(PlayMusic) X(HaltChannel) X(HaltMusic) X(Playing) X(PlayingMusic)         \
    X(Volume) X(VolumeMusic) X(Pause) X(Resume) X(PauseMusic) X(ResumeMusic)

struct Mixer {
// decltype does not evaluate its operand, so naming the function here takes its signature from the
// header without needing the symbol at link time.
#define VEXEL_MIXER_FIELD(name) decltype(&::Mix_##name) name = nullptr;
    VEXEL_MIXER_FUNCTIONS(VEXEL_MIXER_FIELD)
#undef VEXEL_MIXER_FIELD
};

// nullptr when the library or one of its functions cannot be had (then no device opens).
const Mixer* loadMixer() {
    // A function-local static, so the loading runs once, on the first call, and a failure is
    // remembered as well. The table is all or nothing: one function not found gives the empty
    // table. The library is not unloaded, which keeps the pointers valid until the process ends.
    static const Mixer loaded = [] {
        Mixer m;
        bool all = true;
#ifdef VEXEL_MIXER_LIBRARY
        void* library = SDL_LoadObject(VEXEL_MIXER_LIBRARY);
        if (!library) return Mixer{};
#define VEXEL_MIXER_LOAD(name)                                                              \
    m.name = reinterpret_cast<decltype(m.name)>(SDL_LoadFunction(library, "Mix_" #name)); \
    all = all && m.name;
        VEXEL_MIXER_FUNCTIONS(VEXEL_MIXER_LOAD)
#undef VEXEL_MIXER_LOAD
#else
#define VEXEL_MIXER_LINK(name) m.name = &::Mix_##name;
        VEXEL_MIXER_FUNCTIONS(VEXEL_MIXER_LINK)
#undef VEXEL_MIXER_LINK
#endif
        return all ? m : Mixer{};
    }();
    // Init stands for the whole table, as a partly filled one is never kept.
    return loaded.Init ? &loaded : nullptr;
}

// Only once a device is open, so loaded.
const Mixer& mix() { return *loadMixer(); }

// Adding 0.5 before the cast rounds to the nearest step: 0.7 gives 89.6 + 0.5 = 90.1, so 90, where
// plain truncation would give 89.
int mixerVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }

std::string resolve(const char* path) {
    if (!path || !*path) return "";
    return FileUtils::getInstance()->fullPathFor(path);
}

// Sound files are read through the file layer like all content (regular files only),
// never opened by the mixer itself.
bool readSound(const std::string& full, Data* bytes) {
    // The upper limit is there because memoryOf passes the size to SDL as an int.
    return FileUtils::readContent(full, bytes) == FileUtils::ReadStatus::Ok && !bytes->empty() &&
           bytes->size() <= static_cast<size_t>(INT32_MAX);
}

// The stream reads straight from `bytes` without a copy, so they must outlive it. The loaders are
// passed 1 as their last argument and so close the stream themselves.
SDL_RWops* memoryOf(const Data& bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

SdlAudioPlayer::SdlAudioPlayer(Opening opening) {
    if (opening == Opening::Later) _waiting = true;
    else open();
}

void SdlAudioPlayer::openDevice() {
    if (!_waiting) return;
    // Cleared before anything is replayed: preloadEffect, preloadMusic and playMusic test it, and
    // would only note the same paths again.
    _waiting = false;
    open();
    std::vector<std::string> effects = std::move(_notedEffects);
    _notedEffects.clear();
    for (const std::string& effect : effects) preloadEffect(effect.c_str());
    const std::string music = std::move(_notedMusic);
    _notedMusic.clear();
    if (music.empty()) return;
    if (!_musicStarted) {
        preloadMusic(music.c_str());
        return;
    }
    // Read before playMusic, which resets the flag. Music paused while the device was waiting thus
    // starts and is paused again at once.
    const bool paused = _musicPaused;
    playMusic(music.c_str(), _musicLoop);
    if (paused) pauseMusic();
}

// Leaves _open false on each failure and undoes what was set up before it. The buffer of 1024
// frames at 44100 Hz holds about 23 ms of sound.
void SdlAudioPlayer::open() {
    if (!loadMixer() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    mix().Init(MIX_INIT_MP3);
    if (mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    _open = true;
    int n = mix().AllocateChannels(kChannels);
    // One slot per channel the mixer granted, which may be fewer than asked for; a slot's index is
    // the channel's number.
    _channels.resize(static_cast<size_t>(std::max(0, n)));
}

SdlAudioPlayer::~SdlAudioPlayer() {
    if (_worker.joinable()) {
        {
            // Set under the lock so that the worker cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard<std::mutex> hold(_lock);
            _stopping = true;
        }
        _changed.notify_all();
        // Joined before any chunk is freed or the mixer closed, since the worker may still be
        // inside a decode. That decode is finished; the rest of the queue is dropped.
        _worker.join();
    }
    if (!_open) return;
    mix().HaltChannel(-1);
    mix().HaltMusic();
    if (_music) mix().FreeMusic(_music);
    for (auto& entry : _chunks) mix().FreeChunk(entry.second);
    mix().CloseAudio();
    mix().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioPlayer::load(const std::string& path) {
    // SDL_mixer's decoders set themselves up on first use and share state: one
    // decode at a time.
    std::lock_guard<std::mutex> decoding(_decodeLock);
    Data bytes;
    // A chunk is decoded whole, so the bytes may go at once.
    return readSound(path, &bytes) ? mix().LoadWAV_RW(memoryOf(bytes), 1) : nullptr;
}

// The chunk returned stays owned by _chunks. nullptr means the file could not be read or decoded.
Mix_Chunk* SdlAudioPlayer::chunk(const std::string& path) {
    std::unique_lock<std::mutex> hold(_lock);
    // If the worker is on this very path, its result is awaited rather than decoded twice. An
    // empty path must not wait, because _decoding is empty too while the worker is idle.
    _changed.wait(hold, [&] { return path.empty() || _decoding != path; });
    auto it = _chunks.find(path);
    if (it != _chunks.end()) return it->second;
    // Not decoded yet: take it off the worker's queue and decode it here.
    auto queued = std::find(_queue.begin(), _queue.end(), path);
    if (queued != _queue.end()) _queue.erase(queued);
    // Released for the decode, so the worker can go on with its bookkeeping meanwhile; load has
    // its own lock.
    hold.unlock();
    Mix_Chunk* c = load(path);
    hold.lock();
    // Failures are not kept: a file that appears later still loads.
    if (c) _chunks.emplace(path, c);
    return c;
}

void SdlAudioPlayer::decodeQueued() {
    std::unique_lock<std::mutex> hold(_lock);
    for (;;) {
        _changed.wait(hold, [&] { return _stopping || !_queue.empty(); });
        if (_stopping) {
            // SDL keeps an error text per thread, freed only when asked for this one.
            hold.unlock();
            SDL_TLSCleanup();
            return;
        }
        _decoding = _queue.front();
        _queue.pop_front();
        const std::string path = _decoding;
        // The lock has been held since _decoding was set, so nobody can have begun waiting on this
        // path and no notification is needed.
        if (_chunks.count(path)) {
            _decoding.clear();
            continue;
        }
        hold.unlock();
        Mix_Chunk* c = load(path);
        hold.lock();
        if (c) _chunks.emplace(path, c);
        // Cleared after a failed decode too, or chunk and unloadEffect would wait for this path
        // forever.
        _decoding.clear();
        _changed.notify_all();
    }
}

void SdlAudioPlayer::preloadEffect(const char* path) {
    if (_waiting) {
        const std::string full = resolve(path);
        if (!full.empty() && std::find(_notedEffects.begin(), _notedEffects.end(), full) == _notedEffects.end())
            _notedEffects.push_back(full);
        return;
    }
    if (!_open) return;
    std::string full = resolve(path);
    if (full.empty()) return;
    std::lock_guard<std::mutex> hold(_lock);
    // A path already decoded, being decoded or queued is not queued again.
    if (_chunks.count(full) || full == _decoding ||
        std::find(_queue.begin(), _queue.end(), full) != _queue.end())
        return;
    // The worker starts with the first preload. It blocks on _lock, held here, until the path is
    // in the queue.
    if (!_worker.joinable()) {
        try {
            _worker = std::thread([this] { decodeQueued(); });
        } catch (const std::system_error&) {
            // No thread to be had: effects decode when first played.
            return;
        }
    }
    _queue.push_back(full);
    _changed.notify_all();
}

void SdlAudioPlayer::unloadEffect(const char* path) {
    if (_waiting) {
        const std::string full = resolve(path);
        _notedEffects.erase(std::remove(_notedEffects.begin(), _notedEffects.end(), full), _notedEffects.end());
        return;
    }
    if (!_open) return;
    const std::string full = resolve(path);
    std::unique_lock<std::mutex> hold(_lock);
    // Without this wait the worker could add the chunk to _chunks just after it was unloaded.
    _changed.wait(hold, [&] { return full.empty() || _decoding != full; });
    auto queued = std::find(_queue.begin(), _queue.end(), full);
    if (queued != _queue.end()) _queue.erase(queued);
    auto it = _chunks.find(full);
    if (it == _chunks.end()) return;
    // Channels still playing the chunk are halted before its memory goes, and their slots reset so
    // that old ids no longer match.
    for (size_t ch = 0; ch < _channels.size(); ++ch) {
        if (_channels[ch].chunk == it->second) {
            mix().HaltChannel(static_cast<int>(ch));
            _channels[ch] = Channel();
        }
    }
    mix().FreeChunk(it->second);
    _chunks.erase(it);
}

unsigned SdlAudioPlayer::playEffect(const char* path, bool loop, float gain) {
    openDevice();  // nothing that was asked for is lost by waiting
    if (!_open) return 0;
    std::string full = resolve(path);
    if (full.empty()) return 0;
    Mix_Chunk* c = chunk(full);
    if (!c) return 0;
    // The mixer picks a free channel. Loops of -1 repeat without end and 0 plays once; the last -1
    // sets no time limit.
    int ch = mix().PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
    if (ch < 0 || static_cast<size_t>(ch) >= _channels.size()) return 0;
    unsigned id = _nextId++;
    // Taking over the slot drops the id of the effect that used this channel before. The gain is
    // kept so that setEffectsVolume can work the volume out again later.
    _channels[static_cast<size_t>(ch)] = Channel{id, std::clamp(gain, 0.f, 1.f), c};
    applyChannelVolume(ch);
    return id;
}

// A finished effect leaves its id in the slot, so the id alone is not enough and the mixer is
// asked as well. Id 0 marks a free slot and never matches.
int SdlAudioPlayer::channelOf(unsigned id) const {
    if (id == 0) return -1;
    for (size_t ch = 0; ch < _channels.size(); ++ch)
        if (_channels[ch].id == id && mix().Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    return -1;
}

void SdlAudioPlayer::applyChannelVolume(int channel) {
    // Gain and overall volume multiply: 0.5 and 0.5 make 0.25, which is mixer volume 32 of 128.
    mix().Volume(channel, mixerVolume(_channels[static_cast<size_t>(channel)].gain * _effectsVolume));
}

bool SdlAudioPlayer::isEffectPlaying(unsigned id) const { return _open && channelOf(id) >= 0; }

int SdlAudioPlayer::effectChannelVolume(unsigned id) const {
    if (!_open) return -1;
    int ch = channelOf(id);
    // A volume of -1 asks the mixer for the current value without changing it.
    return ch < 0 ? -1 : mix().Volume(ch, -1);
}

void SdlAudioPlayer::stopEffect(unsigned id) {
    if (!_open) return;
    int ch = channelOf(id);
    if (ch < 0) return;
    mix().HaltChannel(ch);
    _channels[static_cast<size_t>(ch)].id = 0;
}

void SdlAudioPlayer::stopAllEffects() {
    if (!_open) return;
    mix().HaltChannel(-1);
    for (Channel& c : _channels) c.id = 0;
}

void SdlAudioPlayer::pauseAllEffects() {
    if (_open) mix().Pause(-1);
}

void SdlAudioPlayer::resumeAllEffects() {
    if (_open) mix().Resume(-1);
}

void SdlAudioPlayer::setEffectsVolume(float volume) {
    // Kept without a device as well; playEffect applies it to each effect it starts.
    _effectsVolume = std::clamp(volume, 0.f, 1.f);
    if (!_open) return;
    for (size_t ch = 0; ch < _channels.size(); ++ch)
        if (_channels[ch].id != 0) applyChannelVolume(static_cast<int>(ch));
}

void SdlAudioPlayer::preloadMusic(const char* path) {
    if (_waiting) {
        const std::string full = resolve(path);
        // Only the last track asked for is kept, as there is one music slot.
        if (!full.empty()) _notedMusic = full;
        return;
    }
    if (!_open) return;
    std::string full = resolve(path);
    if (full.empty() || full == _musicPath) return;
    Mix_Music* m = nullptr;
    Data bytes;
    {
        std::lock_guard<std::mutex> decoding(_decodeLock);
        m = readSound(full, &bytes) ? mix().LoadMUS_RW(memoryOf(bytes), 1) : nullptr;
    }
    // A track that fails to load leaves the current one playing.
    if (!m) return;
    // The old track is freed before _musicData is replaced below, because it streams from those
    // bytes.
    if (_music) {
        mix().HaltMusic();
        mix().FreeMusic(_music);
        _musicStarted = false;
    }
    _music = m;
    _musicData = std::move(bytes);
    _musicPath = full;
}

void SdlAudioPlayer::playMusic(const char* path, bool loop) {
    // The state is kept even when silent, so the game sees what it asked for.
    _musicStarted = true;
    _musicPaused = false;
    _musicLoop = loop;
    if (_waiting) {
        _notedMusic = resolve(path);
        if (_notedMusic.empty()) _musicStarted = false;
        return;
    }
    if (!_open) return;
    std::string full = resolve(path);
    if (full.empty()) {
        _musicStarted = false;
        return;
    }
    // The track already loaded is used again, so playing it anew needs no second decode.
    if (full != _musicPath || !_music) {
        mix().HaltMusic();
        if (_music) mix().FreeMusic(_music);
        std::lock_guard<std::mutex> decoding(_decodeLock);
        _music = nullptr;
        _musicData.clear();
        Data bytes;
        _music = readSound(full, &bytes) ? mix().LoadMUS_RW(memoryOf(bytes), 1) : nullptr;
        // Music streams from its bytes while it plays: they stay with it.
        if (_music) _musicData = std::move(bytes);
        // Left empty after a failure, so the next request for the same path tries the file again.
        _musicPath = _music ? full : "";
    }
    // For music 1 means played once, where PlayChannelTimed counts the repeats and takes 0 for
    // that.
    if (!_music || mix().PlayMusic(_music, loop ? -1 : 1) != 0) {
        _musicStarted = false;
        return;
    }
    mix().VolumeMusic(mixerVolume(_musicVolume));
}

void SdlAudioPlayer::pauseMusic() {
    if (!_musicStarted) return;
    _musicPaused = true;
    if (_open) mix().PauseMusic();
}

void SdlAudioPlayer::resumeMusic() {
    if (!_musicStarted) return;
    _musicPaused = false;
    if (_open) mix().ResumeMusic();
}

void SdlAudioPlayer::stopMusic(bool release) {
    _musicStarted = false;
    _musicPaused = false;
    // Without release the noted path stays while the device waits; openDevice then finds the music
    // not started and only preloads it.
    if (release) _notedMusic.clear();
    if (!_open) return;
    mix().HaltMusic();
    if (release && _music) {
        // Freed before its bytes are cleared, since the track reads from them.
        mix().FreeMusic(_music);
        _music = nullptr;
        _musicData.clear();
        _musicPath.clear();
    }
}

bool SdlAudioPlayer::isMusicPlaying() const {
    if (!_musicStarted || _musicPaused) return false;
    // A track played once ends by itself.
    if (_open && !_musicLoop && !mix().PlayingMusic()) return false;
    return true;
}

void SdlAudioPlayer::setMusicVolume(float volume) {
    _musicVolume = std::clamp(volume, 0.f, 1.f);
    if (_open) mix().VolumeMusic(mixerVolume(_musicVolume));
}

}  // namespace engine
