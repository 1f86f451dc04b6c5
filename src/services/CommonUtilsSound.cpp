/*
 * Keeps the sound and music switches in the settings store and plays the click through
 * AudioEngine. The setters only store the choice: AudioEngine's own enable calls are what change
 * the volume.
 */
#include "engine/SettingsStore.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

using engine::SettingsStore;

namespace {

constexpr char kSoundKey[] = "Sound";
constexpr char kMusicKey[] = "Music";

void storeSwitch(const char* key, bool on) {
    SettingsStore::getInstance()->setBoolForKey(key, on);
    // Flushed at each change, so the choice does not wait for a later flush by other code.
    SettingsStore::getInstance()->flush();
}

}  // namespace

bool CommonUtils::getSoundAvailable() { return SettingsStore::getInstance()->getBoolForKey(kSoundKey, true); }
void CommonUtils::setSoundAvailable(bool on) { storeSwitch(kSoundKey, on); }
bool CommonUtils::getMusicAvailable() { return SettingsStore::getInstance()->getBoolForKey(kMusicKey, true); }
void CommonUtils::setMusicAvailable(bool on) { storeSwitch(kMusicKey, on); }

void CommonUtils::playClickSound() { AudioEngine::getInstance()->playEffect("click", 1.0f, false); }

std::string CommonUtils::getSystemFont(bool) { return "HelveticaNeue-Medium"; }
