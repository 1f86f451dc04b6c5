#pragma once
// The help pages: the recycle bin and the hammer, one page each in a paging view with
// dots that follow the page. Browsing (startPage -1) swipes between both pages; fixed
// on one page (startPage 0 recycle, 1 hammer) it cannot be swiped and has an OK button,
// over the dots, that closes it.

#include <vector>

#include "screens/PopupLayer.h"

namespace engine {
class PageView;
class Sprite;
}  // namespace engine

class HelpLayer : public PopupLayer {
public:
    static HelpLayer* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) HelpLayer(), &HelpLayer::init);
    }
    bool init() override;
    // Builds the pages the first time the window enters the stage.
    void onEnter() override;

    // -1 browses; 0 or 1 fixes that page. The opener may set it after creation and
    // before adding the window, since the pages are built on entering.
    int startPage = -1;

    engine::PageView* getPageView() const { return pageView; }
    const std::vector<engine::Sprite*>& getDots() const { return dots; }

protected:
    HelpLayer() = default;

private:
    void build();
    void showCurrentDot();

    engine::PageView* pageView = nullptr;
    std::vector<engine::Sprite*> dots;
    bool built = false;
};
