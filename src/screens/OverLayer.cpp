/*
 * Shows the result of a finished game and answers its home, share, retry and double buttons. init
 * makes only the backdrop and the touch blocker; the content waits for the first onEntryFinished,
 * which reads the scores from the game and hands them to build. build stores finalScore and
 * bestAtStart, stacks the rows and decides on the double button. A press on that button starts a
 * video whose result returns through onCompleted, which repaints the number with showScore. The
 * window listens to VideoAds from entry to exit.
 */
#include "screens/OverLayer.h"

#include <algorithm>
#include <functional>
#include <string>

#include "board/rules/GameEnd.h"
#include "board/rules/SavedGame.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/Value.h"
#include "screens/MenuScene.h"
#include "services/AdUtils.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"
#include "services/NativeAds.h"
#include "services/Player.h"
#include "services/VideoAds.h"

using namespace engine;

namespace {

constexpr float kInterstitialDelay = 0.5f;
// Centre to centre: the three buttons stand at -220, 0 and +220 from the middle of the screen.
constexpr float kButtonSpacing = 220.f;
// Keeps the big number (and the double button beside it) inside the screen.
constexpr float kSideMargin = 20.f;

void deleteSavedGame() {
    InfoUtils::getInstance()->setValueForKey(rules::kSaveRecord, rules::kSaveKey, Value());
}

// The share reward, run when the platform reports the share as made. It holds nothing of
// the window, which may be long gone by then, and pays only while no share of the last
// 86400 s is on record.
void payShareReward() {
    // Checked again when the report arrives: the check in shareBtnTouchUpInside dates from the
    // press, and another share may have been recorded since.
    if (!Player::isShareToday()) Player::rewardShare(platform::currentTime(), rules::kShareCoins);
}

}  // namespace

bool OverLayer::init() {
    if (!initWithColor(Color4B(0, 0, 0, 204))) return false;
    // The backdrop's black and alpha are its own; the content shows in its own colours.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    // Claims the touches the buttons leave; they lie above this node in the tree and hear theirs
    // first.
    auto* blocker = TouchListener::createClaimingAll();
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(blocker, this);
    return true;
}

// Can run more than once. The delegate is added on each entry to match its removal on each exit,
// while arrived lets the sound and the content come only once.
void OverLayer::onEntryFinished() {
    ColorLayer::onEntryFinished();
    VideoAds::addDelegate(this);
    VideoAds::load();
    if (arrived) return;
    arrived = true;

    // The best from the start of the game is needed because the play scene has already settled it.
    // With 500 before and 800 now, the stored best may already be 800, and the record test 800 >
    // 800 would fail.
    const uint64_t score = game ? game->getScore() : 0;
    const uint64_t best = game ? game->getBestAtStart() : Player::getScore();
    // The game beneath settled itself when it added this window.
    if (game) AudioEngine::getInstance()->playEffect("over", 0.6f, false);
    build(score, best);
}

void OverLayer::onExitStarted() {
    VideoAds::removeDelegate(this);
    ColorLayer::onExitStarted();
}

// Works outward from Y0, each row placed from the one before, so the order of the steps matters. A
// label that cannot be made ends the build at that point. doubleBtn is made only after scoreLabel
// exists, which onCompleted relies on when it calls showScore.
void OverLayer::build(uint64_t score, uint64_t best) {
    const Size screen = getContentSize();
    const float W = screen.width, H = screen.height;
    const std::string font = CommonUtils::getSystemFont();
    LocalLanguage* strings = LocalLanguage::getInstance();
    finalScore = score;
    bestAtStart = best;

    // With a banner 100 high Y0 is 550: button tops at 280, the line at 800, the best row at 850.
    // On a tall screen 1624 high, Y0 rises by a further 129.
    float Y0 = AdUtils::bannerHeight() / 2 + 500;
    if (CommonUtils::designiPhoneX()) Y0 += (H - 1366) / 2;

    // Undone by NativeAds::remove in the home and retry handlers, the two ways out of this window.
    NativeAds::load();

    struct Entry {
        const char* frame;
        const char* name;
        void (OverLayer::*handler)(Ref*, Button::EventType);
    };
    const Entry entries[] = {
        {"window-over-home.png", "overHome", &OverLayer::homeBtnTouchUpInside},
        {"window-over-share.png", "overShare", &OverLayer::shareBtnTouchUpInside},
        {"window-over-retry.png", "retry", &OverLayer::retryBtnTouchUpInside},
    };
    for (int i = 0; i < 3; ++i) {
        Button* button = Button::createPicture(entries[i].frame);
        // A button that cannot be made is skipped; the others keep their places, since x comes
        // from the index.
        if (!button) continue;
        // Copied into the callback by value, because entries is gone by the time a button is
        // pressed.
        auto handler = entries[i].handler;
        button->setTouchUpInsideCallback([this, handler](Ref* sender, Button::EventType event) {
            (this->*handler)(sender, event);
        });
        // Top edges on Y0 - 270.
        button->setPosition(W / 2 + static_cast<float>(i - 1) * kButtonSpacing,
                            Y0 - 250 - 20 - button->getContentSize().height / 2);
        button->setName(entries[i].name);
        addChild(button);
    }

    Sprite* line = Sprite::createOrEmpty("window-line.png");
    line->setPosition(W / 2, Y0 + 250);
    addChild(line);

    // The best row, one group centred on the screen: cup, 5, "Best", 15, the number.
    Sprite* cup = Sprite::createOrEmpty("window-over-cup.png");
    Label* bestWord = Label::create(strings->localizedString("Best"), font, 36);
    Label* bestNumber = Label::create(std::to_string(best), font, 45);
    if (!bestWord || !bestNumber) return;
    bestWord->setTextColor(Color4B(125, 138, 192, 255));
    const float c = cup->getContentSize().width;
    const float b = bestWord->getContentSize().width;
    const float n = bestNumber->getContentSize().width;
    // With c 40, b 80 and n 100 the total is 240. On a screen 768 wide the centres fall at 284,
    // 349 and 454, and the row runs from 264 to 504, evenly around 384.
    const float total = c + 5 + b + 15 + n;
    cup->setPosition(W / 2 - total / 2 + c / 2, line->getPositionY() + 50);
    bestWord->setPosition(cup->getPositionX() + c / 2 + 5 + b / 2, cup->getPositionY());
    bestNumber->setPosition(bestWord->getPositionX() + b / 2 + 15 + n / 2, cup->getPositionY());
    addChild(cup);
    addChild(bestWord);
    addChild(bestNumber);

    // The double offer is decided now, once: a video that becomes ready later adds nothing.
    Sprite* doublePicture = VideoAds::isReady() ? Sprite::createOrEmpty("window-over-double.png") : nullptr;
    const float doubleWidth = doublePicture ? doublePicture->getContentSize().width : 0.f;

    scoreLabel = Label::create("", font, 160);
    if (!scoreLabel) return;
    // The number stays centred, so the room for the button on its right is kept free on the left
    // too. With W 768 and a picture 90 wide, 538 remains: the widest number ends at 653 and the
    // picture spans 658 to 748, just inside the margin.
    scoreMaxWidth = W - 2 * kSideMargin - (doublePicture ? 2 * (doubleWidth + 5) : 0.f);
    showScore(score);
    // Measured after showScore, whose shrinking can change the height that the rows above are
    // stacked on.
    const float scoreHeight = scoreLabel->getBoundingBox().size.height;
    scoreLabel->setPosition(W / 2, bestNumber->getPositionY() + 30 + scoreHeight / 2);
    addChild(scoreLabel);

    // Strictly greater: equalling the old best shows the game-over words.
    const bool record = score > best;
    const char* word = LocalLanguage::isChinese() ? (record ? "word-cn-new.png" : "word-cn-over.png")
                                                  : (record ? "word-en-new.png" : "word-en-over.png");
    wordPicture = Sprite::createOrEmpty(word);
    const float wordHeight = wordPicture->getContentSize().height;
    wordPicture->setPosition(scoreLabel->getPositionX(), scoreLabel->getPositionY() + scoreHeight / 2 + wordHeight / 2);
    addChild(wordPicture);

    Sprite* crown = Sprite::createOrEmpty("window-crown.png");
    crown->setPosition(wordPicture->getPositionX(),
                       wordPicture->getPositionY() + wordHeight / 2 + crown->getContentSize().height / 2 + 5);
    addChild(crown);

    if (doublePicture) {
        doubleBtn = Button::create();
        if (doubleBtn) {
            doubleBtn->addContentNode(doublePicture);
            const Size size = doublePicture->getContentSize();
            // The touch area is half as large again as the picture, while the position below uses
            // the picture's own width, so the gap of 5 is to what the player sees.
            doubleBtn->setPreferredSize(Size(size.width * 1.5f, size.height * 1.5f));
            doubleBtn->setTouchUpInsideCallback(
                [this](Ref* sender, Button::EventType event) { doubleBtnTouchUpInside(sender, event); });
            doubleBtn->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            const float scoreWidth = scoreLabel->getBoundingBox().size.width;
            doubleBtn->setPosition(scoreLabel->getPositionX() + scoreWidth / 2 + size.width / 2 + 5,
                                   scoreLabel->getPositionY());
            doubleBtn->setName("double");
            addChild(doubleBtn);
            doubleBtn->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.f), nullptr)));
        }
    }

    if (ParticleSystem* fireworks = ParticleSystem::createWithFile("particle-fireworks.plist")) {
        fireworks->setAutoRemoveOnFinish(true);
        fireworks->setPosition(crown->getPosition());
        addChild(fireworks);
    }

    // Gives the player half a second of the result before the interstitial is asked for. The
    // callback captures nothing of the window.
    runAction(Sequence::create(Wait::create(kInterstitialDelay), Callback::create([] { AdUtils::interstitialShow(); }),
                               nullptr));
}

// Needs scoreLabel and scoreMaxWidth set beforehand. The text is set before the shrinking, which
// must work on the width of the new number.
void OverLayer::showScore(uint64_t score) {
    shownScore = score;
    scoreLabel->setText(std::to_string(score));
    // Wider numbers than the screen holds shrink to fit; ordinary scores keep size 160.
    scoreLabel->shrinkToWidth(scoreMaxWidth);
}

void OverLayer::homeBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    if (Scene* home = MenuScene::create()) FrameLoop::getInstance()->replaceScene(home);
    NativeAds::remove();
}

void OverLayer::retryBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    // Must come before createGameScene, which would otherwise resume a saved game instead of
    // starting afresh.
    deleteSavedGame();
    if (Scene* next = MenuScene::createGameScene()) FrameLoop::getInstance()->replaceScene(next);
    NativeAds::remove();
}

void OverLayer::shareBtnTouchUpInside(Ref* sender, Button::EventType) {
    CommonUtils::playClickSound();
    // Stays empty when a share is already on record, so there is no reward to run.
    std::function<void()> reward;
    if (!Player::isShareToday()) reward = payShareReward;
    LocalLanguage* strings = LocalLanguage::getInstance();
    // Uses finalScore, not shownScore: the shared text gives the score as played even after
    // doubling.
    const std::string text = LocalLanguage::fill(strings->localizedString("GameOverShareWord"),
                                                 {strings->localizedString("AppName"), std::to_string(finalScore)});
    Vec2 at;
    if (auto* button = dynamic_cast<Node*>(sender)) {
        const Size s = button->getContentSize();
        // The button's centre in world coordinates goes along with the share; without a node as
        // sender, the default point does.
        at = button->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    CommonUtils::share(at, text, reward, true);
}

void OverLayer::doubleBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    // Asked again at the press, since the video that was ready when the button was built may no
    // longer be.
    if (VideoAds::isReady())
        VideoAds::show(kDoublePlacement);
    else
        CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString("NoVideo"), 1.f, nullptr);
}

// Takes reports for its own placement only. Status 0 earns the doubling; any other shows a tip and
// leaves the button for another try. Once paid, doubleBtn is nullptr, so a repeated success cannot
// double the score again.
void OverLayer::onCompleted(int status, int placement) {
    if (placement != kDoublePlacement) return;
    if (status != 0) {
        CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString("VideoTips"), 3.f, nullptr);
    } else if (doubleBtn) {
        // Doubled in the score's own width: never read back from the label's text.
        const uint64_t doubled = rules::doubledScore(shownScore);
        doubleBtn->removeFromParent();
        doubleBtn = nullptr;
        // The button's room is free again, so the longer number may use it: 728 instead of 538 in
        // the example in build.
        scoreMaxWidth = getContentSize().width - 2 * kSideMargin;
        showScore(doubled);
        // A game that set no record can still set one here: with a best of 1000, a score of 600
        // doubled to 1200 is stored.
        if (doubled > bestAtStart) Player::setScore(doubled);
    }
    VideoAds::load();
}
