/*
 * Keeps the pages in one inner container node, so that turning, dragging and snapping all come
 * down to setting the container's x: page i is in view at -i times the width. The touch handlers
 * share a touch id, the container's offset at the start of the drag and a short list of samples.
 * On release a target page is chosen, turnTo changes the index and runs the callback, and slideTo
 * moves the container. That callback can change the view, so callers of turnTo hold a reference
 * and read _current afresh afterwards.
 */
#include "engine/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/IntervalAction.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace engine {

namespace {

constexpr int kSlideTag = 0x5a6e;
constexpr float kDragSlop = 8.f;         // movement before a touch counts as a drag
constexpr double kFlickWindow = 0.1;     // seconds of movement a flick is judged on
constexpr float kFlickSpeed = 600.f;     // units per second
// How far the container must be from the current page for a flick to count, so a quick twitch does
// not turn the page.
constexpr float kFlickMinDistance = 12.f;
constexpr float kPageSeconds = 0.3f;     // a whole page width of sliding
constexpr float kTurnFraction = 0.25f;   // of the width: a longer drag turns the page

// Moves a node's x to a value, decelerating.
class SlideX : public IntervalAction {
public:
    static SlideX* create(float seconds, float x) {
        return autoreleaseIfInit(new (std::nothrow) SlideX(), &SlideX::init, seconds, x);
    }
    SlideX* clone() const override { return create(getDuration(), _end); }
    // The start is read when the action begins, so a slide sets off from wherever the container is
    // by then, even between two pages.
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        _start = target->getPositionX();
    }
    void update(float t) override {
        if (!_target) return;
        // Quadratic ease-out: going from 0 to -320, t = 0.5 gives e = 0.75 and x = -240. The last
        // step uses _end itself, so rounding cannot leave the page slightly off.
        const float e = 1.f - (1.f - t) * (1.f - t);
        _target->setPositionX(t >= 1.f ? _end : _start + (_end - _start) * e);
    }

private:
    bool init(float seconds, float x) {
        _end = x;
        return initWithDuration(seconds);
    }

    float _start = 0.f;
    float _end = 0.f;
};

}  // namespace

bool PageView::init() {
    if (!Node::init()) return false;
    _container = Node::create();
    if (!_container) return false;
    addChild(_container);
    _listener = TouchListener::create();
    if (!_listener) return false;
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t, false); };
    _listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t, true); };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(_listener, this);
    return true;
}

const std::vector<Node*>& PageView::getPages() const { return _container->getChildren(); }

Node* PageView::getPage(int index) const {
    const auto& pages = getPages();
    return index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)] : nullptr;
}

void PageView::addPage(Node* page) {
    if (!page || page->getParent()) return;
    _container->addChild(page);
    // The first page becomes current without turnTo, so the callback does not run for it.
    if (_current < 0) _current = 0;
    layoutPages();
}

void PageView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_container) layoutPages();
}

float PageView::offsetFor(int index) const { return -static_cast<float>(std::max(index, 0)) * getContentSize().width; }

void PageView::layoutPages() {
    const float w = getContentSize().width;
    const auto& pages = getPages();
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->setPosition(static_cast<float>(i) * w, 0.f);
    // A slide in progress may be heading for an offset worked out from the old width, so it is
    // stopped before the container is placed.
    stopSlide();
    _container->setPosition(offsetFor(_current), 0.f);
}

bool PageView::isScrolling() const { return _container->getActionByTag(kSlideTag) != nullptr; }

void PageView::stopSlide() {
    if (_container) _container->stopActionByTag(kSlideTag);
}

void PageView::slideTo(int index, float seconds) {
    stopSlide();
    const float x = offsetFor(index);
    // Written as a negation so that NaN takes the direct path too, along with zero and negative
    // times.
    if (!(seconds > 0.f) || _container->getPositionX() == x) {
        _container->setPositionX(x);
        return;
    }
    if (SlideX* slide = SlideX::create(seconds, x)) {
        slide->setTag(kSlideTag);
        _container->runAction(slide);
    } else {
        _container->setPositionX(x);
    }
}

void PageView::turnTo(int index) {
    if (index == _current) return;
    _current = index;
    if (!_callback) return;
    // The callback may remove this view or replace itself.
    RefPtr<PageView> keep(this);
    // Calls a copy: setting a new callback from inside would otherwise destroy the function that
    // is running.
    EventCallback fn = _callback;
    fn(this, EventType::TURNING);
}

void PageView::setCurrentPageIndex(int index) {
    const int count = static_cast<int>(getPageCount());
    // Without pages the clamp below would get an upper bound of -1, under its lower one, which
    // std::clamp does not allow.
    if (count == 0) return;
    RefPtr<PageView> keep(this);
    turnTo(std::clamp(index, 0, count - 1));
    stopSlide();
    // Uses _current rather than the index asked for, since the callback may have turned to another
    // page.
    _container->setPositionX(offsetFor(_current));
}

void PageView::scrollToPage(int index) { scrollToPage(index, kPageSeconds); }

void PageView::scrollToPage(int index, float seconds) {
    const int count = static_cast<int>(getPageCount());
    if (count == 0) return;
    RefPtr<PageView> keep(this);
    turnTo(std::clamp(index, 0, count - 1));
    slideTo(_current, seconds);
}

void PageView::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (!enabled && _touchId >= 0) {
        // Giving up the id makes the rest of that touch's events fail the id test in the handlers.
        _touchId = -1;
        if (_dragging) slideTo(_current, kPageSeconds);
        _dragging = false;
    }
}

bool PageView::shownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return isRunning();
}

bool PageView::onTouchBegan(Touch* touch) {
    if (!_touchEnabled || _touchId >= 0 || getPageCount() == 0 || !shownOnScreen()) return false;
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    if (!Rect(0.f, 0.f, s.width, s.height).containsPoint(p)) return false;
    _touchId = touch->getId();
    _dragging = false;
    _samples.clear();
    _samples.push_back({FrameLoop::getInstance()->getTotalTime(), touch->getLocation().x});
    return true;
}

void PageView::onTouchMoved(Touch* touch) {
    if (touch->getId() != _touchId) return;
    const float dx = touch->getLocation().x - touch->getStartLocation().x;
    if (!_dragging) {
        if (std::fabs(dx) < kDragSlop) return;
        // Catching a page in mid-slide holds it where it is.
        stopSlide();
        _dragging = true;
        _dragStartOffset = _container->getPositionX();
    }
    // The container stops at the outer pages: three pages of 320 keep its x within -640..0.
    const float lo = offsetFor(static_cast<int>(getPageCount()) - 1);
    _container->setPositionX(std::clamp(_dragStartOffset + dx, lo, 0.f));
    const double now = FrameLoop::getInstance()->getTotalTime();
    _samples.push_back({now, touch->getLocation().x});
    // Keep what a flick needs: the samples of the window and the one just before it.
    while (_samples.size() > 2 && _samples[1].time < now - kFlickWindow) _samples.erase(_samples.begin());
}

void PageView::onTouchEnded(Touch* touch, bool cancelled) {
    if (touch->getId() != _touchId) return;
    RefPtr<PageView> keep(this);  // the page-turn callback may remove the view
    // Takes in the release point as the last sample; this must come before the id is cleared, or
    // onTouchMoved would ignore it. After a pause it also pushes old samples out, so a finger that
    // rested does not flick.
    if (!cancelled) onTouchMoved(touch);
    _touchId = -1;
    if (!_dragging) return;
    _dragging = false;
    int target = _current;
    if (!cancelled) {
        const float delta = _container->getPositionX() - offsetFor(_current);
        bool flick = false;
        const Sample& first = _samples.front();
        const Sample& last = _samples.back();
        if (last.time > first.time) {
            const double speed = (last.x - first.x) / (last.time - first.time);
            // The speed must agree with the way the page has been pulled: dragging left and then
            // flinging back right is no flick.
            flick = std::fabs(speed) >= kFlickSpeed && std::fabs(delta) >= kFlickMinDistance &&
                    (speed < 0) == (delta < 0);
        }
        // A negative delta uncovers the next page: at width 320, -100 is past the limit of 80 and
        // adds 1.
        if (std::fabs(delta) > getContentSize().width * kTurnFraction || flick) target += delta < 0.f ? 1 : -1;
        target = std::clamp(target, 0, static_cast<int>(getPageCount()) - 1);
    }
    const float w = getContentSize().width;
    turnTo(target);
    const float remaining = std::fabs(_container->getPositionX() - offsetFor(_current));
    // The time shrinks with the distance left: 160 of 320 takes 0.15 s, and 0.05 s is the floor. A
    // zero width jumps instead of dividing by it.
    slideTo(_current, w > 0.f ? std::max(0.05f, kPageSeconds * remaining / w) : 0.f);
}

void PageView::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                     const Color3B& parentColor) {
    if (!isVisible()) return;
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const Size& s = getContentSize();
    renderer.setGlobalZ(getGlobalZOrder());
    renderer.pushGroup();
    renderer.beginClip(false, 1.f);
    renderer.addColorQuad(world, Rect(0.f, 0.f, s.width, s.height), Color4B::WHITE);
    renderer.endStencil();
    // Gets the parent's transform rather than world, because Node::visit applies this node's own.
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
    // Drawing the children may have left another global z set, so it is set again for the closing
    // commands.
    renderer.setGlobalZ(getGlobalZOrder());
    renderer.endClip();
    renderer.popGroup();
}

}  // namespace engine
