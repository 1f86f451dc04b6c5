/*
 * A touch button built around a face node that carries the background, title and content nodes.
 * Entering the tree registers a touch listener, whose callbacks follow one touch by its id and
 * keep the state through setPressed; a release inside then runs the handlers. Changes to title or
 * content go through fitSize, which works out the size unless one was fixed, and end in
 * layoutChildren, which centres the parts again.
 */
#include "engine/Button.h"

#include <algorithm>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"

namespace engine {

namespace {
const char* const kDefaultTitleFont = "HelveticaNeue-Medium";
constexpr float kDefaultTitleSize = 30.f;
// The face shrinks a little while pressed.
constexpr float kPressedScale = 0.95f;
}  // namespace

Button::Button() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

// _face and _background are not released here: the button took no reference of its own on them,
// and they belong to the child tree.
Button::~Button() {
    if (_listener) _listener->release();
    if (_title) _title->release();
    for (Node* n : _contentNodes) n->release();
}

Button* Button::create(const std::string& backgroundFrame, const Rect& capInsets) {
    return autoreleaseIfInit(new (std::nothrow) Button(), &Button::initWithBackground, backgroundFrame, capInsets);
}

Button* Button::createPicture(const std::string& frame) {
    Button* button = create(frame);
    if (!button) return nullptr;
    if (button->getBackground()) button->getBackground()->setRenderingType(NineSliceSprite::RenderingType::SIMPLE);
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return button;
}

bool Button::init() { return initWithBackground("", Rect::ZERO); }

bool Button::initWithBackground(const std::string& backgroundFrame, const Rect& capInsets) {
    // A face that already exists means a second init, which is refused so that the parts are not
    // built twice.
    if (!Node::init() || _face) return false;
    _face = Node::create();
    if (!_face) return false;
    _face->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(_face);
    if (!backgroundFrame.empty()) {
        _background = NineSliceSprite::createWithFrameName(backgroundFrame, capInsets);
        if (_background) _face->addChild(_background, -1);
    }

    fitSize();
    return true;
}

void Button::makeListener() {
    if (_listener) _listener->release();
    _listener = TouchListener::create();
    if (!_listener) return;
    _listener->retain();
    _listener->setSwallowTouches(true);
    // The callbacks capture a plain this. A counted reference would form a cycle with _listener
    // and keep the button alive for good.
    _listener->onTouchBegan = [this](Touch* touch, Event*) {
        // A second finger is refused while one holds the button, so _touchId stands for one touch
        // at a time.
        if (_pressed || !canTakeTouch() || !hitTest(touch->getLocation())) return false;
        _touchId = touch->getId();
        setPressed(true, true);
        return true;
    };
    _listener->onTouchMoved = [this](Touch* touch, Event*) {
        if (!_pressed || touch->getId() != _touchId) return;
        // Sliding off ends the highlight but not the press: sliding back in lights the button
        // again, and a release there still fires.
        const bool inside = hitTest(touch->getLocation());
        if (inside != _inside) setPressed(true, inside);
    };
    _listener->onTouchEnded = [this](Touch* touch, Event*) {
        if (!_pressed || touch->getId() != _touchId) return;
        const bool inside = hitTest(touch->getLocation());
        // Cleared before the handlers run, so that they find the button released.
        setPressed(false, false);
        // The button may have been disabled or hidden by something else while held.
        if (!inside || !canTakeTouch()) return;
        RefPtr<Button> keep(this);  // a handler may remove the button
        fireTouchUpInside();
    };
    _listener->onTouchCancelled = [this](Touch* touch, Event*) {
        if (!_pressed || touch->getId() != _touchId) return;
        setPressed(false, false);
    };
}

void Button::onEnter() {
    Node::onEnter();
    setPressed(false, false);  // a press never survives leaving the tree
    // Registered on entry; the dispatcher then pauses and resumes it with the node. A
    // cleanup (removal from a parent) drops the registration, so a re-added button
    // gets a fresh listener.
    if (!_listener || !_listener->isRegistered()) {
        makeListener();
        if (_listener)
            FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(_listener, this);
    }
}

bool Button::canTakeTouch() const {
    if (!_enabled || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Button::hitTest(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0.f, 0.f, s.width, s.height).containsPoint(p);
}

void Button::setPressed(bool pressed, bool inside) {
    _pressed = pressed;
    _inside = pressed && inside;
    // Only the face shrinks, so the hit area stays put. A button 100 wide is still hit at x = 99
    // although its pressed face covers just 2.5 to 97.5.
    if (_face) _face->setScale(isHighlighted() ? kPressedScale : 1.f);
    if (!pressed) _touchId = -1;
}

void Button::fireTouchUpInside() {
    // A copy: a handler may add or replace handlers.
    std::vector<Handler> handlers = _upInside;
    // Handlers replaced during this loop still get this event, and new ones wait for the next.
    for (const Handler& h : handlers)
        if (h) h(this, EventType::TOUCH_UP_INSIDE);
}

void Button::setTitleText(const std::string& text) {
    if (!_title) {
        Label* label = Label::create(text, kDefaultTitleFont, kDefaultTitleSize);
        setTitleLabel(label);
        return;
    }
    _title->setText(text);
    fitSize();
}

std::string Button::getTitleText() const { return _title ? _title->getText() : std::string(); }

void Button::setTitleLabel(Label* label) {
    if (label == _title) return;
    // Retained first, because taking the label from another parent below may drop the last other
    // reference to it.
    if (label) label->retain();
    if (_title) {
        _title->removeFromParent();
        _title->release();
    }
    _title = label;
    if (_title) {
        if (_title->getParent()) _title->removeFromParent(false);
        _face->addChild(_title, 1);
    }
    fitSize();
}

void Button::setTitleFontName(const std::string& name) {
    // Makes an empty title label to carry the font name; a later setTitleText reuses it.
    if (!_title) setTitleText("");
    _title->setFontName(name);
    fitSize();
}

void Button::setTitleFontSize(float size) {
    if (!_title) setTitleText("");
    _title->setFontSize(size);
    fitSize();
}

void Button::addContentNode(Node* node) {
    // This also ignores a second call with the same node while it is on the face.
    if (!node || node->getParent()) return;
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The button's own reference keeps the pointer in _contentNodes valid. A node that other code
    // takes off the face stays in that list and still counts in fitSize.
    node->retain();
    _face->addChild(node);
    _contentNodes.push_back(node);
    fitSize();
}

void Button::setPreferredSize(const Size& size) { setContentSize(size); }

void Button::setContentSize(const Size& size) {
    // Nothing in this class clears the flag again, so later title or content changes no longer
    // resize the button.
    _sizeFixed = true;
    Node::setContentSize(size);
    layoutChildren();
}

void Button::fitSize() {
    if (!_face) return;
    if (!_sizeFixed) {
        Size s;
        if (_background) {
            s = _background->getOriginalSize();
        } else {
            if (_title) s = _title->getContentSize();
            for (Node* n : _contentNodes) {
                const Size c = n->getBoundingBox().size;
                // Width and height are taken separately: a title of 80 x 30 and a content node of
                // 40 x 50 give 80 x 50.
                s = Size(std::max(s.width, c.width), std::max(s.height, c.height));
            }
        }
        // Calls the base version on purpose: the override would set _sizeFixed and freeze the
        // first fitted size.
        Node::setContentSize(s);
    }
    layoutChildren();
}

void Button::layoutChildren() {
    if (!_face) return;
    const Size& s = getContentSize();
    const Vec2 centre(s.width * 0.5f, s.height * 0.5f);
    _face->setContentSize(s);
    // The face has the button's size and is anchored at its middle, so unpressed both share the
    // same coordinates. For a 100 x 40 button, (50, 20) is thus the right place for the face and
    // for the parts inside it.
    _face->setPosition(centre);
    if (_background) {
        _background->setPreferredSize(s);
        _background->setPosition(centre);
    }
    if (_title) _title->setPosition(centre);
    for (Node* n : _contentNodes) n->setPosition(centre);
}

void Button::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Dropping the press makes the callbacks ignore the rest of this touch, even if the button is
    // enabled again before the finger lifts.
    if (!enabled && _pressed) setPressed(false, false);
}

void Button::addTouchUpInsideHandler(const Handler& handler) {
    if (handler) _upInside.push_back(handler);
}

void Button::setTouchUpInsideCallback(const Handler& handler) {
    // An empty handler is turned away by the add below, so passing one leaves the list empty.
    _upInside.clear();
    addTouchUpInsideHandler(handler);
}

}  // namespace engine
