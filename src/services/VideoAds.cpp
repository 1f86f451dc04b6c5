/*
 * Passes video requests to Java by method name, while the single NxAdsVideoDelegate instance holds
 * the listeners and the placement.
 */
#include "services/VideoAds.h"

#include <string>

#include "services/JavaBridge.h"
#include "services/NxAdsVideoDelegate.h"

void VideoAds::addDelegate(VideoAdsDelegate* delegate) {
    NxAdsVideoDelegate::getInstance()->addDelegate(delegate);
}

void VideoAds::removeDelegate(VideoAdsDelegate* delegate) {
    NxAdsVideoDelegate::getInstance()->removeDelegate(delegate);
}

void VideoAds::load() { javabridge::callVoid("videoLoad"); }

bool VideoAds::isReady() {
    std::string answer;
    return javabridge::callString("videoIsReady", &answer) && answer == "1";
}

void VideoAds::show(int placement) {
    // Stored before Java is asked to show, so the completion finds this placement.
    NxAdsVideoDelegate::getInstance()->setPlacement(placement);
    javabridge::callVoid("videoShow");
}
