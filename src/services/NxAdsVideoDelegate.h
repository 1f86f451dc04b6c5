#pragma once
// Fans rewarded-video notifications out to the registered delegates, on the game thread.

#include <cstdint>
#include <vector>

class VideoAdsDelegate;

class NxAdsVideoDelegate {
public:
    static NxAdsVideoDelegate* getInstance();
    static void destroyInstance();

    // Registering twice changes nothing; removing one that is not registered is ignored.
    void addDelegate(VideoAdsDelegate* delegate);
    void removeDelegate(VideoAdsDelegate* delegate);
    bool hasDelegate(VideoAdsDelegate* delegate) const;

    int32_t getPlacement() const { return placement; }
    void setPlacement(int32_t value) { placement = value; }

    // Both walk a copy of the set taken when the call begins, in registration order:
    // every delegate registered at that moment is called exactly once, even one that an
    // earlier delegate unregisters during the walk; one registered during the walk is not
    // called, nor one destroyed during it.
    void onReady();
    // onCompleted(0, placement) with the placement stored when the walk begins (a delegate
    // may show the next video meanwhile); the placement stays stored.
    void onCompleted();

    // A delegate is being destroyed: unregistered, and skipped by walks in progress.
    static void forget(VideoAdsDelegate* delegate);

private:
    NxAdsVideoDelegate() = default;
    template <typename Call>
    void walk(Call call);

    std::vector<VideoAdsDelegate*> delegates;  // a set in registration order
    int32_t placement = 0;
    std::vector<std::vector<VideoAdsDelegate*>*> walks;  // copies being walked, innermost last
};
