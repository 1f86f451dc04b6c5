/*
 * Forwards both requests to Java by method name and ignores the result.
 */
#include "services/NativeAds.h"

#include "services/JavaBridge.h"

void NativeAds::load() { javabridge::callVoid("nativeLoad"); }

void NativeAds::remove() { javabridge::callVoid("nativeRemove"); }
