#pragma once
// Interface of everything that waits for a rewarded video. Register with
// VideoAds::addDelegate while on screen; every registered delegate hears every
// completion and acts only on its own placement.

class VideoAdsDelegate {
public:
    // A delegate going away is unregistered, and a delivery walk in progress skips it.
    virtual ~VideoAdsDelegate();
    // status 0: the reward was earned (the only value the bridge sends); placement: the
    // value given to the VideoAds::show that started the video. Game thread.
    virtual void onCompleted(int status, int placement) = 0;
    // A rewarded video has finished loading. Game thread.
    virtual void onReady() {}
};
