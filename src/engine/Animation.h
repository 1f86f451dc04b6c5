#pragma once
// Frame animations: an Animation is a list of sprite frames shown for
// `frameDelay` seconds each; Animate plays one on a Sprite; the AnimationCache
// keeps animations by name.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/IntervalAction.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    // Frames may be nullptr-free only: nullptr entries are skipped.
    static Animation* create();
    static Animation* createWithFrames(const std::vector<SpriteFrame*>& frames, float frameDelay = 0.f,
                                             unsigned loops = 1);
    ~Animation() override;

    void addFrame(SpriteFrame* frame);
    // From the SpriteFrameCache; false (nothing added) when the name is not loaded.
    bool addFrameByName(const std::string& name);
    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }

    void setFrameDelay(float seconds) { _delay = seconds < 0.f ? 0.f : seconds; }
    float getFrameDelay() const { return _delay; }
    // Times the frames are played by one Animate (at least 1).
    void setLoops(unsigned loops) { _loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return _loops; }
    // Put the sprite's frame from before the animation back when it ends or is stopped.
    void setRestoreOriginalFrame(bool restore) { _restore = restore; }
    bool getRestoreOriginalFrame() const { return _restore; }
    // frames x delay x loops.
    float getDuration() const;

    Animation* clone() const;  // autoreleased; shares the frames

private:
    Animation() = default;
    bool init() { return true; }

    std::vector<SpriteFrame*> _frames;
    float _delay = 0.f;
    unsigned _loops = 1;
    bool _restore = false;
};

// Shows frame floor(elapsed / delay) of each loop on its target, which must be a
// Sprite (other nodes are left alone). The last frame stays at the end unless the
// animation restores the original frame.
class Animate : public IntervalAction {
public:
    // nullptr for a null or frameless animation.
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double seconds) override;
    void update(float t) override;

    Animation* getAnimation() const { return _animation; }

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);
    void show(int index);

    Animation* _animation = nullptr;
    SpriteFrame* _original = nullptr;
    int _shown = -1;
    double _seconds = 0.0;      // time given to the advanceTo in progress
    bool _haveSeconds = false;  // update() called from advanceTo, so _seconds is exact
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation of the same name. The cache keeps a reference.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();
    size_t size() const { return _animations.size(); }

private:
    AnimationCache() = default;
    ~AnimationCache();
    std::unordered_map<std::string, Animation*> _animations;
};

}  // namespace engine
