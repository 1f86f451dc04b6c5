/*
 * Prepares and clears process-wide state for tests that use the game's assets: a temporary data
 * directory, the asset paths and the service singletons.
 */
#include "GameEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "pieces/MaxTileIntro.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

namespace gametest {

std::string makeDataDir(const char* tag) {
    std::string pattern = std::string("/tmp/vexel-") + tag + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer. On failure the caller
    // gets an empty string, which removeDataDir ignores.
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void removeDataDir(const std::string& dir) {
    std::error_code ec;
    // Passing an error code keeps a failed removal from throwing during cleanup.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void useGameAssets(const std::string& dataDir, const std::vector<std::string>& paths) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const char* assets = std::getenv("VEXEL_ASSETS");
    // The environment variable wins over the source tree path fixed at build time.
    files->setResourceRoot(assets ? assets : VEXEL_SOURCE_DIR "/assets/data");
    files->setSearchPaths(paths);
    files->setWritableDirectory(dataDir);
}

void forgetServices() {
    // The FileUtils settings are left alone here, so paths set by useGameAssets stay in force.
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::destroyInstance();
    engine::SettingsStore::destroyInstance();
    InfoUtils::destroyInstance();
    AudioEngine::destroyInstance();
    LocalLanguage::destroyInstance();
    MaxTileIntro::resetHintTriedForTesting();
}

}  // namespace gametest
