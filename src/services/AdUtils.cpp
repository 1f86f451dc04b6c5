#include "services/AdUtils.h"

#include "engine/Director.h"
#include "services/JavaBridge.h"

void AdUtils::bannerLoad(bool, float) { javabridge::callVoid("bannerLoad"); }

void AdUtils::interstitialLoad() { javabridge::callVoid("interstitialLoad"); }

void AdUtils::interstitialShow() { javabridge::callVoid("interstitialShow"); }

float AdUtils::bannerHeight() {
    const engine::Director* director = engine::Director::getInstance();
    const float frameWidth = director->getFrameSize().width;
    if (!(frameWidth > 0.f)) return 0.f;
    const float winWidthInPixels = director->getVisibleSize().width * director->getContentScaleFactor();
    return 100.f * (winWidthInPixels / frameWidth);
}

std::string AdUtils::getMobileId(bool* asked) {
    std::string id;
    bool found = false;
    javabridge::callString("getMobileId", &id, &found);
    if (asked) *asked = found;
    return id;
}
