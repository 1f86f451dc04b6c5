/*
 * Offers to continue a finished game for a video while a countdown runs. The label's action calls
 * tick after each second and finally timeUp, which closes the window and calls over on the game; a
 * completed video reaches onCompleted, which calls resurrect instead. While waiting is set the
 * countdown stands still. A report, another press with no video ready, or a grace period after the
 * app returns to the foreground ends that state.
 */
#include "screens/ResurrectLayer.h"

#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Application.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Sprite.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"
#include "services/VideoAds.h"

using namespace engine;

namespace {

// Each number starts at 1.2 and shrinks to 0.8 within one step.
constexpr float kCountScale = 1.2f;
constexpr float kCountShrunk = 0.8f;
constexpr float kCountStep = 1.f;
constexpr int kGraceTag = 4;

void toast(const char* key, float seconds) {
    CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString(key), seconds, nullptr);
}

}  // namespace

bool ResurrectLayer::init() {
    if (!initWithColor(Color4B(0, 0, 0, 204))) return false;
    // The backdrop's black and alpha are its own; the content shows in its own colours.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    const Size screen = getContentSize();
    const std::string font = CommonUtils::getSystemFont();
    LocalLanguage* strings = LocalLanguage::getInstance();

    countLabel = Label::create(std::to_string(count), font, 160);
    Label* intro = Label::create(strings->localizedString("ResurrectIntro"), font, 24, Size::ZERO,
                                               TextHAlignment::CENTER);
    Button* button = Button::create("common-btn1.png", Rect(69, 64, 2, 2));
    // All three are checked before the first is added, so a failed init leaves no half-built
    // content.
    if (!countLabel || !intro || !button) return false;

    countLabel->setTextColor(Color4B::WHITE);
    // Everything else is placed from this label. On a screen 1366 high with a banner of 100 it
    // stands at 733.
    countLabel->setPosition(screen.width / 2, screen.height / 2 + AdUtils::bannerHeight() / 2);
    addChild(countLabel);
    const float countHeight = countLabel->getContentSize().height;

    intro->setTextColor(Color4B(2, 192, 175, 255));
    const float introHeight = intro->getContentSize().height;
    intro->setPosition(countLabel->getPositionX(), countLabel->getPositionY() - (countHeight / 2 + introHeight / 2 + 10));
    addChild(intro);

    button->setPreferredSize(Size(535, 130));
    button->setTitleFontName(font);
    button->setTitleFontSize(44);
    button->setTitleText(strings->localizedString("Resurrect"));
    if (Label* title = button->getTitleLabel()) title->setTextColor(Color4B::WHITE);
    button->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { resurrectBtnTouchUpInside(sender, event); });
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The gap above the button is 30: with the intro at 613 and 30 high, its lower edge is 598,
    // the button's centre 503 and its top 568.
    button->setPosition(intro->getPositionX(), intro->getPositionY() - (introHeight / 2 + 130.f / 2 + 30));
    button->setName("continue");
    addChild(button);

    Sprite* word = Sprite::createOrEmpty(LocalLanguage::isChinese() ? "word-cn-resurrection.png"
                                                                    : "word-en-resurrection.png");
    const float wordHeight = word->getContentSize().height;
    word->setPosition(countLabel->getPositionX(), countLabel->getPositionY() + countHeight / 2 + wordHeight / 2);
    addChild(word);

    Sprite* crown = Sprite::createOrEmpty("window-crown.png");
    crown->setPosition(word->getPositionX(), word->getPositionY() + wordHeight / 2 + crown->getContentSize().height / 2 + 5);
    addChild(crown);

    EventDispatcher* dispatcher = FrameLoop::getInstance()->getEventDispatcher();
    auto* blocker = TouchListener::createClaimingAll();
    dispatcher->addNodeListener(blocker, this);
    // Coming back to the foreground is the sign that a video may have ended without a report.
    auto* foreground = CustomEventListener::create(Application::kForegroundEvent, [this](CustomEvent*) { onForeground(); });
    dispatcher->addNodeListener(foreground, this);
    return true;
}

void ResurrectLayer::onEntryFinished() {
    ColorLayer::onEntryFinished();
    VideoAds::addDelegate(this);
    VideoAds::load();
    // A later entry must not start a second countdown on the same label.
    if (started) return;
    started = true;

    countLabel->setScale(kCountScale);
    std::vector<FiniteAction*> steps;
    // One round more than kCountFrom, so that zero is shown for a full step too: counting from 3
    // takes four rounds, for 3, 2, 1 and 0.
    for (int i = 0; i <= kCountFrom; ++i) {
        steps.push_back(ScaleTo::create(kCountStep, kCountShrunk));
        steps.push_back(Callback::create([this] { tick(); }));
    }
    // The value after the last tick is never drawn: the window goes in the same step.
    steps.push_back(Callback::create([this] { timeUp(); }));
    // Runs on the label, not on the window, so pausing the label's actions stops the count while
    // the grace action on the window goes on.
    countLabel->runAction(Sequence::create(steps));
}

void ResurrectLayer::onExitStarted() {
    VideoAds::removeDelegate(this);
    ColorLayer::onExitStarted();
}

void ResurrectLayer::tick() {
    --count;
    countLabel->setText(std::to_string(count));
    // Back to full size, so that the next ScaleTo has a distance to shrink.
    countLabel->setScale(kCountScale);
}

void ResurrectLayer::timeUp() {
    // Removal may drop the last reference, and game is still read after it.
    RefPtr<ResurrectLayer> keep(this);
    removeFromParent();
    if (game) game->over();
}

void ResurrectLayer::resurrectBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    // A grace period left from an earlier video would otherwise restart the count under the new
    // one.
    stopActionByTag(kGraceTag);
    if (VideoAds::isReady()) {
        VideoAds::show(kContinuePlacement);
        FrameLoop::getInstance()->getActionManager()->pauseTarget(countLabel);
        waiting = true;
        // Unlike waiting, this is not cleared again, so a report that arrives after the grace
        // period still counts.
        videoStarted = true;
        return;
    }
    toast("NoVideo", 1.f);
    // Pressing again means no video covers the game: the one started earlier is over.
    if (waiting) stopWaiting();
}

// Lets the count go on from where it was paused, and drops a pending grace period so its tip does
// not follow.
void ResurrectLayer::stopWaiting() {
    waiting = false;
    stopActionByTag(kGraceTag);
    FrameLoop::getInstance()->getActionManager()->resumeTarget(countLabel);
}

void ResurrectLayer::onForeground() {
    // Nothing to do without a video under way; a grace period already running is not started
    // twice.
    if (!waiting || getActionByTag(kGraceTag)) return;
    // The report may still be on its way from the platform's thread.
    Action* grace = Sequence::create(Wait::create(kReportGrace), Callback::create([this] {
                                         // The report may have come during the wait and settled
                                         // the matter.
                                         if (!waiting) return;
                                         stopWaiting();
                                         toast("VideoTips", 3.f);
                                     }),
                                     nullptr);
    grace->setTag(kGraceTag);
    runAction(grace);
}

void ResurrectLayer::onCompleted(int status, int placement) {
    if (placement != kContinuePlacement) return;
    // Held because removeFromParent below may release the window while this method is still
    // running.
    RefPtr<ResurrectLayer> keep(this);
    if (videoStarted) {
        // An unfinished video resumes the count and leaves the window up for another try; a
        // finished one revives the game, then closes the window without calling over.
        if (status != 0) {
            stopWaiting();
            toast("VideoTips", 3.f);
        } else {
            waiting = false;
            if (game) game->resurrect();
            removeFromParent();
        }
    }
    VideoAds::load();
}
