#pragma once
// Native ads (static, game thread); nothing happens without a Java side.

class NativeAds {
public:
    static void load();    // "nativeLoad"
    static void remove();  // "nativeRemove"
};
