#pragma once
// A push button: an optional nine-slice background, an optional title label and
// any number of content nodes, all centred on the button. A touch that begins
// inside is claimed and swallowed; releasing it inside fires the touch-up-inside
// handlers with the button as sender. A button that is disabled, not running, or
// hidden (itself or any ancestor) takes no touch; one that becomes so while
// pressed does not fire. Its listener has the button's scene-graph priority.

#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Node.h"

namespace engine {

class TouchListener;

class Button : public Node {
public:
    enum class EventType { TOUCH_UP_INSIDE };
    // Handlers get the button and the event (always TOUCH_UP_INSIDE: the only one handled).
    using Handler = std::function<void(Ref* sender, EventType event)>;

    // backgroundFrame "" for no background; a name missing from the SpriteFrameCache
    // also gives a button without background. capInsets as for NineSliceSprite.
    static Button* create(const std::string& backgroundFrame = "", const Rect& capInsets = Rect::ZERO);
    // A button that is its picture, drawn whole and unstretched, anchored at its middle.
    static Button* createPicture(const std::string& frame);
    bool init() override;
    bool initWithBackground(const std::string& backgroundFrame, const Rect& capInsets);

    // ---- look ----
    // Makes the title label on first use (system font, size 30, white).
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    Label* getTitleLabel() const { return _title; }
    void setTitleFontName(const std::string& name);
    void setTitleFontSize(float size);
    NineSliceSprite* getBackground() const { return _background; }
    // Adds a node centred on the button (its anchor point is set to the centre).
    void addContentNode(Node* node);
    const std::vector<Node*>& getContentNodes() const { return _contentNodes; }

    // Fixes the size (hit area and background). Without it the button is as large as
    // its background's original size, or else as its title and content nodes.
    void setPreferredSize(const Size& size);
    void setContentSize(const Size& size) override;

    // ---- behaviour ----
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    bool isHighlighted() const { return _pressed && _inside; }
    void addTouchUpInsideHandler(const Handler& handler);
    // Replaces every touch-up-inside handler by this one (empty clears them).
    void setTouchUpInsideCallback(const Handler& handler);

    void onEnter() override;

    // True when the world point lies on the button (edges included).
    bool hitTest(const Vec2& worldPoint) const;

protected:
    Button();
    ~Button() override;

private:
    void makeListener();
    bool canTakeTouch() const;
    void layoutChildren();
    void fitSize();
    void setPressed(bool pressed, bool inside);
    // Replaces the title label (nullptr removes it).
    void setTitleLabel(Label* label);
    void fireTouchUpInside();

    Node* _face = nullptr;  // holds background, title and contents; scaled while pressed
    NineSliceSprite* _background = nullptr;
    Label* _title = nullptr;
    std::vector<Node*> _contentNodes;
    TouchListener* _listener = nullptr;
    std::vector<Handler> _upInside;
    bool _enabled = true;
    bool _pressed = false;
    bool _inside = false;
    bool _sizeFixed = false;
    int _touchId = -1;
};

}  // namespace engine
