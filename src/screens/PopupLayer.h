#pragma once
// The base of the modal windows: a dimmed full-screen backdrop holding a panel 618 wide
// (background, top strip, title row, close button). While it is up it takes every touch
// on the screen and stops every key release, the back key included, so nothing beneath
// hears them; the scene beneath keeps running. No opening or closing animation: it shows
// when added and is gone when closed.
//
// A subclass's init runs initWithTitle first and lays its content out in getWindow()
// (content size 618 x the height asked for, origin at its bottom-left corner).

#include <string>

#include "engine/Button.h"
#include "engine/Layer.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class PopupLayer : public engine::ColorLayer {
public:
    static constexpr float kWindowWidth = 618.f;

    // A bare window (for openers that need no content of their own); nullptr on failure.
    static PopupLayer* create(const std::string& titleIcon, const std::string& title, float height,
                              bool showClose);

    // titleIcon: an atlas frame; title: already localised. False only when the backdrop
    // cannot be made, and then nothing else is built.
    bool initWithTitle(const std::string& titleIcon, const std::string& title, float height, bool showClose);

    // The close button's handler (subclasses bind their own closing buttons to it, and may
    // override it to add steps): the click sound, then the window leaves its parent at once.
    virtual void closeBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    // The panel; the node tree owns it.
    engine::Node* getWindow() const { return window; }

protected:
    PopupLayer() = default;

    engine::Node* window = nullptr;
};
