#pragma once
// Banner and interstitial ads, the banner strip and the device identifier (static,
// game thread). Without a Java side the ad calls do nothing.

#include <string>

class AdUtils {
public:
    // "bannerLoad"; both arguments are ignored on this platform.
    static void bannerLoad(bool top = false, float offset = 0.f);
    static void interstitialLoad();
    static void interstitialShow();
    // Height kept free at the bottom for the banner, in design units:
    // 100 x window width in pixels / frame width in device pixels.
    static float bannerHeight();
    // "getMobileId": stable per device; "" when the Java side cannot be reached. *asked
    // (when given) is true when the Java side has the method, whatever it answered.
    static std::string getMobileId(bool* asked = nullptr);
};
