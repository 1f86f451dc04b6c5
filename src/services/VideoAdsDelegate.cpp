/*
 * Unregisters each delegate on destruction, so no later completion reaches it.
 */
#include "services/VideoAdsDelegate.h"

#include "services/NxAdsVideoDelegate.h"

VideoAdsDelegate::~VideoAdsDelegate() { NxAdsVideoDelegate::forget(this); }
