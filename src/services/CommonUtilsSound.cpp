#include "engine/UserDefault.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

using engine::UserDefault;

namespace {

constexpr char kSoundKey[] = "Sound";
constexpr char kMusicKey[] = "Music";

void storeSwitch(const char* key, bool on) {
    UserDefault::getInstance()->setBoolForKey(key, on);
    UserDefault::getInstance()->flush();
}

}  // namespace

bool CommonUtils::getSoundAvailable() { return UserDefault::getInstance()->getBoolForKey(kSoundKey, true); }
void CommonUtils::setSoundAvailable(bool on) { storeSwitch(kSoundKey, on); }
bool CommonUtils::getMusicAvailable() { return UserDefault::getInstance()->getBoolForKey(kMusicKey, true); }
void CommonUtils::setMusicAvailable(bool on) { storeSwitch(kMusicKey, on); }

void CommonUtils::playClickSound() { AudioEngine::getInstance()->playEffect("click", 1.0f, false); }

std::string CommonUtils::getSystemFont(bool) { return "HelveticaNeue-Medium"; }
