/*
 * Builds a test scene out of plain boxes and launches it with the game's own window geometry and
 * lifecycle. DemoApp::launch prepares the frame, search paths and atlas, then creates and runs the
 * scene. DemoScene::init gives the boxes touch listeners and the scene key and background
 * listeners; these report what reached them through counts_, so a test can compare input with
 * effect. onEnter and onExit finish what init cannot: pausing a node and taking back the one
 * listener that is not tied to a node. The popup covers the scene until its box removes it.
 */
#include "driver/DemoScene.h"

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "engine/AudioPlayer.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "pieces/MaxTileIntro.h"
#include "screens/HelpLayer.h"
#include "screens/MaxIntroLayer.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

namespace driver {

using namespace engine;

// The listener writes through `taps` long after this returns, so it must point at something that
// lives as long as the box, such as a field of counts_. Returns null, with nothing added, when the
// box cannot be made.
ColorLayer* DemoScene::addBox(const std::string& name, float x, float y, float w, float h, int* taps,
                              bool swallow) {
    ColorLayer* box = ColorLayer::create(Color4B(90, 140, 200, 255), w, h);
    if (!box) return nullptr;
    box->setName(name);
    box->setPosition(x, y);
    addChild(box);

    auto* listener = TouchListener::create();
    listener->setSwallowTouches(swallow);
    // Works in the box's own space, so the test follows the box while it bobs after a tap. For
    // "back" at (100, 600), 300 by 200, a touch at (150, 650) becomes (50, 50) and is inside; one
    // at (450, 650) becomes (350, 50) and is not.
    auto inside = [box](Touch* t) {
        Vec2 p = box->convertToNodeSpace(t->getLocation());
        return Rect(Vec2::ZERO, box->getContentSize()).containsPoint(p);
    };
    listener->onTouchBegan = [inside](Touch* t, Event*) { return inside(t); };
    listener->onTouchMoved = [this](Touch*, Event*) { ++counts_.moves; };
    // A touch that began inside but was dragged off before release counts as no tap: no sound and
    // no movement either.
    listener->onTouchEnded = [inside, taps, box](Touch* t, Event*) {
        if (!inside(t)) return;
        // The two moves below cancel out, so the box ends where it started after 0.5 s, about 30
        // frames at 60 a second.
        ++*taps;
        AudioPlayer::current()->playEffect("click.mp3", false, 1.f);
        // A finite action for `settle` to wait for.
        box->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(0, 20)),
                                        MoveBy::create(0.25f, Vec2(0, -20)), nullptr));
    };
    listener->onTouchCancelled = [this](Touch*, Event*) { ++counts_.cancels; };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, box);
    return box;
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    Size win = FrameLoop::getInstance()->getVisibleSize();
    if (ColorLayer* bg = ColorLayer::create(Color4B(30, 30, 40, 255))) addChild(bg, -1);

    // "back" first, "front" over its right half: a touch on the overlap goes to
    // "front" only, because it is drawn on top and swallows.
    addBox("back", 100, 600, 300, 200, &counts_.backTaps, true);
    front_ = addBox("front", 250, 600, 300, 200, &counts_.frontTaps, true);

    if (ColorLayer* spinner = ColorLayer::create(Color4B(220, 180, 60, 255), 60, 60)) {
        spinner->setName("spinner");
        // With these two calls the position names the middle of the box, so it spins about its own
        // centre.
        spinner->setIgnoreAnchorPointForPosition(false);
        spinner->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        spinner->setPosition(win.width / 2, 300);
        addChild(spinner);
        spinner->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    }

    // A paused node keeps an unfinished action that never runs: settled all the same.
    if (ColorLayer* sleeper = ColorLayer::create(Color4B(80, 80, 80, 255), 40, 40)) {
        sleeper->setName("sleeper");
        sleeper->setPosition(20, 20);
        addChild(sleeper);
        sleeper->runAction(MoveBy::create(10.f, Vec2(100, 0)));
        sleeper_ = sleeper;
    }

    // Acts on the release, so a key press alone changes nothing. The release is counted even when
    // openPopup finds a popup already open and adds none.
    auto* keys = KeyListener::create();
    keys->onKeyReleased = [this](KeyCode key, Event* event) {
        if (key != KeyCode::BACK) return;
        event->stopPropagation();
        ++counts_.backKeys;
        openPopup();
    };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(keys, this);

    // This listener belongs to no node and its callback captures `this`, so the pointer is kept
    // for onExit to remove it before the scene can go away.
    backgroundListener_ = FrameLoop::getInstance()->getEventDispatcher()->addCustomEventListener(
        "ApplicationEnterBackground", [this](CustomEvent*) { ++counts_.backgrounds; });
    addOpeners();
    return true;
}

// `open` is copied into the listener and runs on each touch that both begins and ends inside the
// box. Swallowing keeps the tap from also reaching what lies beneath.
void DemoScene::addOpener(const std::string& name, float x, float y, std::function<void()> open) {
    ColorLayer* box = ColorLayer::create(Color4B(70, 90, 120, 255), 80, 60);
    if (!box) return;
    box->setName(name);
    box->setPosition(x, y);
    addChild(box);
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    auto inside = [box](Touch* t) {
        return Rect(Vec2::ZERO, box->getContentSize()).containsPoint(box->convertToNodeSpace(t->getLocation()));
    };
    listener->onTouchBegan = [inside](Touch* t, Event*) { return inside(t); };
    listener->onTouchEnded = [inside, open](Touch* t, Event*) {
        if (inside(t)) open();
    };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, box);
}

void DemoScene::addOpeners() {
    const Size win = FrameLoop::getInstance()->getVisibleSize();
    const float y = win.height - 100;
    float x = 20;
    // Hands out the left edges 20, 110, 200 and so on; boxes 80 wide leave gaps of 10. It refers
    // to the local x, so it may be called only while addOpeners runs and must not be captured by
    // an opener.
    auto next = [&x] {
        float at = x;
        x += 90;
        return at;
    };
    auto openHelp = [this](int page) {
        if (HelpLayer* help = HelpLayer::create()) {
            // Set before addChild, so the page is already chosen when the layer enters the running
            // scene. -1 is browsing; 0 and 1 fix the recycle and hammer pages.
            help->startPage = page;
            addChild(help);
        }
    };
    auto openMaxIntro = [this] {
        if (Node* intro = MaxIntroLayer::create()) addChild(intro);
    };
    auto noVideo = [] { return LocalLanguage::getInstance()->localizedString("NoVideo"); };
    addOpener("openHelp", next(), y, [openHelp] { openHelp(-1); });
    addOpener("openRecycleHelp", next(), y, [openHelp] { openHelp(0); });
    addOpener("openHammerHelp", next(), y, [openHelp] { openHelp(1); });
    addOpener("openMaxIntro", next(), y, openMaxIntro);
    addOpener("openToast", next(), y, [noVideo] { CommonUtils::showMsg(noVideo(), 1.5f, nullptr); });
    addOpener("openShareToast", next(), y,
              [this, noVideo] { CommonUtils::showMsg(noVideo(), 1.5f, [this] { ++counts_.toastCallbacks; }); });

    // An 8 tile, as the board shows it, for the hint to point at.
    if (BlockSprite* tile = BlockSprite::createWithNum(8)) {
        tile->setName("tile8");
        tile->setPosition(win.width - 150, 1000);
        addChild(tile);
        tile8_ = tile;
    }
    addOpener("openHint", next(), y, [this, openMaxIntro] {
        // The introduction happens once per scene: later taps do nothing, and neither does a tap
        // when the tile could not be made.
        if (!tile8_ || tile8Introduced_) return;
        tile8Introduced_ = true;
        MaxTileIntro::introduce(tile8_, tile8_->getNum(), openMaxIntro);
    });
}

// Keeps at most one popup among the direct children, so repeated back keys do not stack windows.
void DemoScene::openPopup() {
    for (Node* child : getChildren())
        if (dynamic_cast<DemoPopupLayer*>(child)) return;
    if (Node* popup = DemoPopupLayer::create()) addChild(popup, 10);
}

bool DemoPopupLayer::init() {
    if (!Layer::init()) return false;
    // Claims every touch for the popup. The close box, a child drawn above the layer, has its own
    // listener for the touches that start on it.
    auto* modal = TouchListener::createClaimingAll();
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(modal, this);

    Size win = getContentSize();
    if (Label* title = Label::create("paused", "HelveticaNeue-Medium", 40)) {
        title->setPosition(win.width / 2, 1000);
        addChild(title);
    }
    ColorLayer* close = ColorLayer::create(Color4B(200, 60, 60, 255), 120, 80);
    if (!close) return false;
    close->setName("close");
    close->setPosition(win.width / 2 - 60, 900);
    addChild(close);
    auto* tapClose = TouchListener::create();
    tapClose->setSwallowTouches(true);
    tapClose->onTouchBegan = [close](Touch* t, Event*) {
        Vec2 p = close->convertToNodeSpace(t->getLocation());
        return Rect(Vec2::ZERO, close->getContentSize()).containsPoint(p);
    };
    // Only the start of the touch is tested against the box; once begun there, the popup closes
    // wherever the finger lifts.
    tapClose->onTouchEnded = [this](Touch*, Event*) { removeFromParent(); };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(tapClose, close);
    return true;
}

void DemoScene::onEnter() {
    Scene::onEnter();
    // Entering resumes every node, so the pause comes after it.
    if (sleeper_) sleeper_->pause();
}

void DemoScene::onExit() {
    // Clearing the pointer keeps a second exit from removing the same listener again.
    if (backgroundListener_) {
        FrameLoop::getInstance()->getEventDispatcher()->removeListener(backgroundListener_);
        backgroundListener_ = nullptr;
    }
    Scene::onExit();
}

bool DemoApp::launch() {
    FrameLoop* frameLoop = FrameLoop::getInstance();
    GameApp::fitDesignToFrame();
    frameLoop->setFrameInterval(1.0 / 60.0);
    // The game's windows open over the demo, so their pictures load as the game's do.
    std::vector<std::string> paths{"res", "sound"};
    // Wider frames take the "fhd" pictures at content scale 2; a frame exactly as wide as the
    // design takes "hd" and leaves the scale alone. The paths are set before the atlas is loaded
    // because "texture.plist" is looked up through them.
    if (frameLoop->getFrameSize().width > GameApp::kDesignWidth) {
        paths.push_back("fhd");
        frameLoop->setContentScaleFactor(2.f);
    } else {
        paths.push_back("hd");
    }
    FileUtils::getInstance()->setSearchPaths(paths);
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");
    GameApp::connectLayers();
    Scene* scene = DemoScene::create();
    if (!scene) return false;
    frameLoop->runScene(scene);
    frameLoop->startAnimation();
    return true;
}

// The frame loop stops first, so listeners of the background event already run with it stopped.
// Until enterForeground starts it again, the driver's frame commands step nothing.
void DemoApp::enterBackground() {
    FrameLoop::getInstance()->stopAnimation();
    AudioPlayer::current()->pauseMusic();
    AudioPlayer::current()->pauseAllEffects();
    FrameLoop::getInstance()->getEventDispatcher()->dispatchCustomEvent(kBackgroundEvent);
}

void DemoApp::enterForeground() {
    FrameLoop::getInstance()->startAnimation();
    AudioPlayer::current()->resumeMusic();
    AudioPlayer::current()->resumeAllEffects();
}

}  // namespace driver
