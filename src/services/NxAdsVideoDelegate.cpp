/*
 * Passes video notifications to registered delegates that it does not own. onReady and onCompleted
 * go through walk, which iterates over a copy, so callbacks may add or remove delegates; forget
 * reaches into those copies when a delegate is destroyed.
 */
#include "services/NxAdsVideoDelegate.h"

#include <algorithm>

#include "services/VideoAdsDelegate.h"

namespace {
NxAdsVideoDelegate* g_instance = nullptr;
}

NxAdsVideoDelegate* NxAdsVideoDelegate::getInstance() {
    if (!g_instance) g_instance = new NxAdsVideoDelegate();
    return g_instance;
}

void NxAdsVideoDelegate::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void NxAdsVideoDelegate::addDelegate(VideoAdsDelegate* delegate) {
    if (delegate && !hasDelegate(delegate)) delegates.push_back(delegate);
}

void NxAdsVideoDelegate::removeDelegate(VideoAdsDelegate* delegate) {
    auto it = std::find(delegates.begin(), delegates.end(), delegate);
    if (it != delegates.end()) delegates.erase(it);
}

bool NxAdsVideoDelegate::hasDelegate(VideoAdsDelegate* delegate) const {
    return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
}

void NxAdsVideoDelegate::forget(VideoAdsDelegate* delegate) {
    // Uses g_instance directly, so a delegate that dies after destroyInstance does not create a
    // new instance.
    if (!g_instance) return;
    g_instance->removeDelegate(delegate);
    // Entries are nulled rather than erased, which keeps the indices of the running loops valid.
    for (std::vector<VideoAdsDelegate*>* copy : g_instance->walks)
        std::replace(copy->begin(), copy->end(), delegate, static_cast<VideoAdsDelegate*>(nullptr));
}

template <typename Call>
void NxAdsVideoDelegate::walk(Call call) {
    std::vector<VideoAdsDelegate*> copy = delegates;
    // The copy lives on this stack frame and is listed only while the loop runs. A callback may
    // start a nested walk, which pushes and pops its own copy before this one continues.
    walks.push_back(&copy);
    for (size_t i = 0; i < copy.size(); ++i)
        if (VideoAdsDelegate* d = copy[i]) call(d);
    walks.pop_back();
}

void NxAdsVideoDelegate::onReady() {
    walk([](VideoAdsDelegate* d) { d->onReady(); });
}

void NxAdsVideoDelegate::onCompleted() {
    // Read once: a delegate may start another video (and store a new placement) inside
    // its callback, and the rest of this walk still belongs to the video that ended.
    const int32_t shown = placement;
    walk([shown](VideoAdsDelegate* d) { d->onCompleted(0, shown); });
}
