/*
 * Forwards ad and identifier requests to the Java side by method name, and works out the banner
 * strip from the current window size.
 */
#include "services/AdUtils.h"

#include "engine/FrameLoop.h"
#include "services/JavaBridge.h"

void AdUtils::bannerLoad(bool, float) { javabridge::callVoid("bannerLoad"); }

void AdUtils::interstitialLoad() { javabridge::callVoid("interstitialLoad"); }

void AdUtils::interstitialShow() { javabridge::callVoid("interstitialShow"); }

float AdUtils::bannerHeight() {
    const engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    const float frameWidth = frameLoop->getFrameSize().width;
    // Also catches NaN, so the division below never sees a zero width.
    if (!(frameWidth > 0.f)) return 0.f;
    const float winWidthInPixels = frameLoop->getVisibleSize().width * frameLoop->getContentScaleFactor();
    // A visible width of 720 at scale 1.5 is 1080 pixels: a 1080-wide frame gives 100, a 1440-wide
    // one 75.
    return 100.f * (winWidthInPixels / frameWidth);
}

std::string AdUtils::getMobileId(bool* asked) {
    std::string id;
    bool found = false;
    javabridge::callString("getMobileId", &id, &found);
    if (asked) *asked = found;
    return id;
}
