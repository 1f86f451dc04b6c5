// Cached frame-sequence animations built from numbered atlas frames ("name_1.png" ...).

#include <cstdio>
#include <string>

#include "engine/Animation.h"
#include "engine/SpriteFrameCache.h"
#include "services/CommonUtils.h"

engine::Action* CommonUtils::createFSAnimate(const std::string& name, int count, float delay, bool reverse,
                                             std::string* keyOut) {
    char key[256];
    // "walk", 4, 0.1 and reverse give "walk_4_0.100000_1". Six decimals are kept, so delays that
    // differ only beyond them share one cached animation.
    std::snprintf(key, sizeof key, "%s_%d_%f_%d", name.c_str(), count, static_cast<double>(delay), reverse ? 1 : 0);
    if (keyOut) *keyOut = key;

    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    engine::Animation* animation = cache->getAnimation(key);
    if (!animation) {
        animation = engine::Animation::create();
        auto addFrame = [&](int i) {
            char frame[256];
            std::snprintf(frame, sizeof frame, "%s_%d.png", name.c_str(), i);
            animation->addFrameByName(frame);
        };
        // Count 4 with reverse yields 1 2 3 4 3 2. Count 2 needs no way back, since looping 1 2
        // already alternates.
        for (int i = 1; i <= count; ++i) addFrame(i);
        // A ping-pong that can loop without showing either end frame twice.
        if (reverse && count >= 3)
            for (int i = count - 1; i >= 2; --i) addFrame(i);
        animation->setFrameDelay(delay);
        cache->addAnimation(animation, key);
    }
    // The action is created anew on each call, while the animation behind it comes from the cache.
    return engine::Animate::create(animation);
}

// Takes the key that createFSAnimate put in keyOut; the next create with the same arguments builds
// the animation again.
void CommonUtils::removeFSAnimate(const std::string& key) { engine::AnimationCache::getInstance()->removeAnimation(key); }
