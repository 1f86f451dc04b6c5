/*
 * Lays out a popup of tool explanations from a small table: each row becomes one page of picture,
 * text, looping demonstration and cost line in a paging view. init() only makes the titled frame;
 * the content waits for onEnter(), because build() reads startPage, which the opener may set in
 * between. From then on the page view drives the dots: a page turn calls showCurrentDot(), which
 * reads the current index back and sets the dots' frames again.
 */
#include "screens/HelpLayer.h"

#include <iterator>

#include "engine/Label.h"
#include "engine/PageView.h"
#include "engine/SceneFile.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

namespace {

struct Page {
    const char* picture;
    const char* explanationKey;
    const char* demo;
    const char* costKey;
};

// The order is the page order, which startPage and the dot indexes refer to. build() has one dot
// place on the left and one on the right, so a third row needs a new layout there.
const Page kPages[] = {
    {"window-help-recycle.png", "DeleteIntro", "demo-help1.csb", "CastIntro"},
    {"window-help-hammer.png", "HammerIntro", "demo-help2.csb", "CastIntro"},
};

constexpr float kHeight = 880.f;
// The menu button's height (130) plus 45 plus 20 below the pages; the dots and the OK
// button share the line 130 / 2 + 45.
constexpr float kPagesBottom = 195.f;
constexpr float kDotsY = 110.f;

Label* whiteLabel(const std::string& key, float size) {
    Label* label = Label::create(LocalLanguage::getInstance()->localizedString(key),
                                               CommonUtils::getSystemFont(), size, Size::ZERO,
                                               TextHAlignment::CENTER);
    if (label) label->setTextColor(Color4B(255, 255, 255, 255));
    return label;
}

// The picture hangs from the top edge and the explanation is measured from it, while the
// demonstration and the cost line are placed from the bottom. On a page 530 high with a picture
// 200 high, the picture's centre is at 430; a text 40 high then centres at 430 - 100 - 20 - 15 =
// 295.
Node* buildPage(const Page& page, const Size& size) {
    Node* node = Node::create();
    node->setContentSize(size);

    Sprite* picture = Sprite::createOrEmpty(page.picture);
    const float pictureH = picture->getContentSize().height;
    picture->setPosition(size.width / 2, size.height - pictureH / 2);
    node->addChild(picture);

    if (Label* explanation = whiteLabel(page.explanationKey, 32)) {
        const float h = explanation->getContentSize().height;
        explanation->setPosition(size.width / 2, picture->getPositionY() - pictureH / 2 - h / 2 - 15);
        node->addChild(explanation);
    }

    // A page without its demonstration still explains the tool.
    if (Node* demo = SceneFile::loadNodeTree(page.demo)) {
        demo->setPosition(size.width / 2, 150);
        node->addChild(demo);
        if (Timeline* timeline = SceneFile::loadTimeline(page.demo)) {
            demo->runAction(timeline);
            timeline->playFrom(0, true);
        }
    }

    if (Label* cost = whiteLabel(page.costKey, 24)) {
        cost->setPosition(size.width / 2, cost->getContentSize().height / 2);
        node->addChild(cost);
    }
    return node;
}

}  // namespace

bool HelpLayer::init() {
    return initWithTitle("window-title-help.png", LocalLanguage::getInstance()->localizedString("Help"), kHeight,
                         true);
}

void HelpLayer::onEnter() {
    // The window can enter the stage more than once; the flag keeps a second entry from adding the
    // pages and dots again.
    if (!built) build();
    PopupLayer::onEnter();
}

void HelpLayer::build() {
    built = true;
    const float W = window->getContentSize().width;
    const float H = window->getContentSize().height;

    pageView = PageView::create();
    if (!pageView) return;
    // 22.5 stays free on each side. A panel 880 high leaves 880 - 155 - 195 = 530 for the pages.
    const Size pageSize(W - 45, H - 155 - kPagesBottom);
    pageView->setContentSize(pageSize);
    pageView->setPosition(22.5f, kPagesBottom);
    for (const Page& page : kPages) pageView->addPage(buildPage(page, pageSize));
    window->addChild(pageView);

    // Two dots touching at the panel's centre line.
    for (size_t i = 0; i < std::size(kPages); ++i) {
        Sprite* dot = Sprite::createOrEmpty("window-help-point1.png");
        const float half = dot->getContentSize().width / 2;
        dot->setPosition(W / 2 + (i == 0 ? -half : half), kDotsY);
        window->addChild(dot);
        dots.push_back(dot);
    }
    showCurrentDot();
    pageView->setPageTurnCallback([this](PageView*, PageView::EventType) { showCurrentDot(); });

    if (startPage >= 0) {
        pageView->setCurrentPageIndex(startPage);
        pageView->setTouchEnabled(false);
        Button* ok = Button::create("common-btn1.png", Rect(69, 64, 2, 2));
        if (!ok) return;
        ok->setTitleText(LocalLanguage::getInstance()->localizedString("OK"));
        ok->setTitleFontName(CommonUtils::getSystemFont());
        ok->setTitleFontSize(44);
        ok->setPreferredSize(Size(535, 130));
        ok->setPosition(W / 2, kDotsY);
        ok->setTouchUpInsideCallback(
            [this](Ref* sender, Button::EventType event) { closeBtnTouchUpInside(sender, event); });
        ok->setName("ok");
        window->addChild(ok);
    }
}

void HelpLayer::showCurrentDot() {
    // Every dot gets a frame each time, so the one just left goes back to the plain picture.
    const int current = pageView->getCurrentPageIndex();
    for (size_t i = 0; i < dots.size(); ++i)
        dots[i]->setFrame(static_cast<int>(i) == current ? "window-help-point2.png" : "window-help-point1.png");
}
