#pragma once
// Pages side by side, one view wide each, shown one at a time through the view's
// rectangle (content outside it is clipped). A horizontal drag moves the pages with
// the finger; on release, a drag longer than a quarter of the width or a flick
// (fast enough over the last tenth of a second, in engine time) turns one page,
// anything else snaps back. The snap is an action on the page container, so it
// ends like any other action under stepping.
//
// The current page changes when a turn is decided (release, scrollToPage,
// setCurrentPageIndex), and the event callback then runs once.

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

class TouchListener;
class Touch;

class PageView : public Node {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(PageView*, EventType)>;

    static PageView* create() { return autoreleaseIfInit(new (std::nothrow) PageView(), &PageView::init); }
    bool init() override;

    // Pages are placed by their bottom-left corner (anchor (0, 0) nodes or layers).
    void addPage(Node* page);
    const std::vector<Node*>& getPages() const;
    size_t getPageCount() const { return getPages().size(); }
    Node* getPage(int index) const;

    // -1 while there is no page.
    int getCurrentPageIndex() const { return _current; }
    // Jumps there at once (clamped to the pages).
    void setCurrentPageIndex(int index);
    // Slides there over `seconds` (default 0.3 s for a whole page width).
    void scrollToPage(int index);
    void scrollToPage(int index, float seconds);
    bool isScrolling() const;

    // Replaces the previous callback.
    void setPageTurnCallback(const EventCallback& callback) { _callback = callback; }

    // Off: the view ignores touches (they pass to what lies below); a drag in progress snaps back.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    void setContentSize(const Size& size) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    PageView() = default;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch, bool cancelled);
    bool shownOnScreen() const;
    void layoutPages();
    float offsetFor(int index) const;
    void slideTo(int index, float seconds);
    void stopSlide();
    void turnTo(int index);

    Node* _container = nullptr;
    TouchListener* _listener = nullptr;
    int _current = -1;
    bool _touchEnabled = true;
    EventCallback _callback;

    // The drag in progress.
    int _touchId = -1;
    bool _dragging = false;
    float _dragStartOffset = 0.f;
    struct Sample {
        double time;
        float x;
    };
    std::vector<Sample> _samples;
};

}  // namespace engine
