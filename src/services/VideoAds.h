#pragma once
// Rewarded videos (static, game thread). The reward arrives later through the
// registered VideoAdsDelegate objects; an abandoned video never reports back.

#include "services/VideoAdsDelegate.h"

class VideoAds {
public:
    static void addDelegate(VideoAdsDelegate* delegate);
    static void removeDelegate(VideoAdsDelegate* delegate);
    // Starts loading a video ("videoLoad").
    static void load();
    // True only when "videoIsReady" answers exactly "1".
    static bool isReady();
    // Stores the placement for the coming completion, then calls "videoShow".
    static void show(int placement);
};
