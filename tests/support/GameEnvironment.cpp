/*
 * Gives a test its own data directory and points the engine's shared singletons at it.
 * startWithAtlas runs the sequence: directory, search paths, forgotten services, audio player,
 * then the atlas by its relative name. The effect helpers turn a recording player's log into short
 * names to compare.
 */
#include "GameEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "engine/AudioPlayer.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "pieces/MaxTileIntro.h"

namespace gametest {

std::string makeDataDir(const char* tag) {
    std::string pattern = std::string("/tmp/vexel-") + tag + "-XXXXXX";
    // mkdtemp fills in the X's in place, so it needs the string's own writable buffer.
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void removeDataDir(const std::string& dir) {
    // With an error code, a failed removal does not throw during cleanup.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void useGameAssets(const std::string& dataDir, const std::vector<std::string>& paths) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* assets = std::getenv("VEXEL_ASSETS");
    files->setResourceRoot(assets ? assets : VEXEL_SOURCE_DIR "/assets/data");
    files->setSearchPaths(paths);
    files->setWritableDirectory(dataDir);
    // The toasts, hints and scenes, as the launch hands them down.
    GameApp::connectLayers();
}

void forgetServices() {
    GameApp::forgetLaunch();
    MaxTileIntro::resetHintTriedForTesting();
}

bool startWithAtlas(const char* tag, engine::AudioPlayer* audio, std::string* dataDir) {
    *dataDir = makeDataDir(tag);
    useGameAssets(*dataDir, {"res", "sound", "hd"});
    forgetServices();
    engine::AudioPlayer::setCurrent(audio);
    return engine::SpriteFrameCache::getInstance()->addAtlas("texture.plist");
}

std::string effectName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // "res/pop.mp3" gives "pop"; a bare ".mp3" stays whole.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
    return name;
}

std::vector<std::string> takeEffects(const engine::RecordingAudioPlayer& player, size_t* seen) {
    std::vector<std::string> names;
    const auto& effects = player.effects();
    // The caller keeps *seen between calls: at 2 with 5 effects, entries 2 to 4 are returned and
    // it becomes 5.
    for (; *seen < effects.size(); ++*seen) names.push_back(effectName(effects[*seen].path));
    return names;
}

}  // namespace gametest
