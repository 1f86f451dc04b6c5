/*
 * Holds lists of sprite frames, plays them on a sprite and keeps them by name. Animate turns its
 * progress into a frame index: advanceTo notes the exact seconds, update computes the index from
 * them or from t, and show touches the sprite only when the index changes. Animations, actions and
 * the cache each retain what they point to and release it when they are done with it.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

// ---- Animation ----

Animation* Animation::create() { return autoreleaseIfInit(new (std::nothrow) Animation(), &Animation::init); }

Animation* Animation::createWithFrames(const std::vector<SpriteFrame*>& frames, float frameDelay,
                                             unsigned loops) {
    Animation* a = create();
    if (!a) return nullptr;
    for (SpriteFrame* f : frames) a->addFrame(f);
    a->setFrameDelay(frameDelay);
    a->setLoops(loops);
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : _frames) f->release();
}

void Animation::addFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    _frames.push_back(frame);
}

bool Animation::addFrameByName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->findFrame(name);
    if (!f) return false;
    addFrame(f);
    return true;
}

// For example, 4 frames at 0.25 s played 2 times last 2 s.
float Animation::getDuration() const { return static_cast<float>(_frames.size()) * _delay * static_cast<float>(_loops); }

Animation* Animation::clone() const {
    Animation* a = createWithFrames(_frames, _delay, _loops);
    if (a) a->setRestoreOriginalFrame(_restore);
    return a;
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    return autoreleaseIfInit(new (std::nothrow) Animate(), &Animate::initWithAnimation, animation);
}

bool Animate::initWithAnimation(Animation* animation) {
    // The duration is taken once, here, while update reads frames, delay and loops anew. An
    // Animation should therefore not be changed while an Animate made from it is in use.
    if (!animation || animation->getFrames().empty() || !initWithDuration(animation->getDuration())) return false;
    animation->retain();
    _animation = animation;
    return true;
}

Animate::~Animate() {
    if (_original) _original->release();
    if (_animation) _animation->release();
}

Animate* Animate::clone() const { return create(_animation); }

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // No frame has index -1, so the first show after a start sets the sprite's frame even if the
    // last run ended on the same index.
    _shown = -1;
    // Still set when the action is started again without a stop in between.
    if (_original) {
        _original->release();
        _original = nullptr;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (_animation->getRestoreOriginalFrame() && sprite->getFrame()) {
            // Needs a reference of its own, as the sprite is about to be given other frames.
            _original = sprite->getFrame();
            _original->retain();
        }
    }
}

// Runs at the natural end as well as on early removal, because the ActionManager also stops
// finished actions. Both ways put the original frame back.
void Animate::stop() {
    if (_original) {
        if (auto* sprite = dynamic_cast<Sprite*>(getTarget())) sprite->setFrame(_original);
        _original->release();
        _original = nullptr;
    }
    IntervalAction::stop();
}

void Animate::advanceTo(double seconds) {
    _seconds = seconds;
    // Raised only for the base class call, so that an update called directly works from t and not
    // from an old time.
    _haveSeconds = true;
    IntervalAction::advanceTo(seconds);
    _haveSeconds = false;
}

void Animate::update(float t) {
    const auto& frames = _animation->getFrames();
    const long count = static_cast<long>(frames.size());
    const long total = count * static_cast<long>(_animation->getLoops());
    const double delay = _animation->getFrameDelay();
    long unit;
    // The end of the action and a zero delay both go straight to the last frame; the latter would
    // otherwise divide by zero below.
    if (t >= 1.f || delay <= 0.0) {
        unit = total - 1;
    } else if (_haveSeconds) {
        // From the exact time rather than t, so that a frame boundary reached by stepping
        // (e.g. 5 steps of 1/120 s against a delay of 1/24 s) is not missed by rounding.
        unit = static_cast<long>(std::floor(_seconds / delay + 1e-6));
    } else {
        // With 4 frames and 2 loops total is 8, so t = 0.5 gives unit 4, which is frame 0 of the
        // second loop. The small addend keeps a product just below a whole number from showing the
        // frame before.
        unit = static_cast<long>(std::floor(static_cast<double>(t) * total + 1e-4));
    }
    if (unit < 0) unit = 0;
    if (unit >= total) unit = total - 1;
    show(static_cast<int>(unit % count));
}

void Animate::show(int index) {
    // Updates within the same frame end here. A frame that other code sets on the sprite therefore
    // stays until the index next changes.
    if (index == _shown) return;
    _shown = index;
    if (auto* sprite = dynamic_cast<Sprite*>(getTarget())) sprite->setFrame(_animation->getFrames()[index]);
}

// ---- AnimationCache ----

namespace {
AnimationCache* g_animationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!g_animationCache) g_animationCache = new AnimationCache();
    return g_animationCache;
}

void AnimationCache::destroyInstance() {
    delete g_animationCache;
    g_animationCache = nullptr;
}

AnimationCache::~AnimationCache() { removeAll(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same object again under its name
    // cannot free it.
    animation->retain();
    auto it = _animations.find(name);
    if (it != _animations.end()) {
        it->second->release();
        it->second = animation;
    } else {
        _animations.emplace(name, animation);
    }
}

// The pointer is borrowed from the cache; a caller that needs it beyond the entry's removal or
// replacement must retain it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    it->second->release();
    _animations.erase(it);
}

void AnimationCache::removeAll() {
    for (auto& a : _animations) a.second->release();
    _animations.clear();
}

}  // namespace engine
