#include "pieces/ToolButtons.h"

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/SceneFile.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Touch.h"
#include "pieces/TileBoard.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

// The tile's middle band: its top and bottom tips do not count as a hit.
const Rect kBreakBand(0.f, 27.f, 108.f, 67.f);

// The help badge on a tool's top right corner, until the tool's introduction has been seen
// (its one-time flag in the "Base" record); nullptr once it has.
Sprite* addHelpBadge(Node* tool, const char* introKey) {
    if (!InfoUtils::getInstance()->valueForKey("Base", introKey).isNull()) return nullptr;
    Sprite* badge = Sprite::createOrEmpty("game-props-help.png");
    const Size toolSize = tool->getContentSize();
    const Size size = badge->getContentSize();
    badge->setPosition(toolSize.width - size.width / 3, toolSize.height - size.height / 3);
    tool->addChild(badge);
    return badge;
}

// The recycle bin's animated content. Without the scene file the bin is still a working
// button, just without its animation.
Node* loadRecycleNode(Timeline** timeline) {
    *timeline = nullptr;
    Node* node = SceneFile::loadNodeTree("recycle.csb");
    if (node) {
        Timeline* tl = SceneFile::loadTimeline("recycle.csb");
        if (tl) {
            node->runAction(tl);
            tl->pauseAt(0);
            tl->retain();
            *timeline = tl;
        }
        return node;
    }
    return Node::create();
}

// A button the size of its picture, which stands at its top.
Button* makeToolButton(Sprite* picture, ToolButtons::Press onPress, const char* name) {
    Button* button = Button::create();
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    const Size size = picture->getContentSize();
    button->setPreferredSize(size);
    const Size bs = button->getContentSize();
    picture->setPosition(bs.width / 2, bs.height - size.height / 2);
    button->addChild(picture);
    button->setTouchUpInsideCallback(std::move(onPress));
    button->setName(name);
    return button;
}

}  // namespace

ToolButtons::ToolButtons(Node* host, TileBoard* board, float base, Press onRecycle, Press onHammer)
    : board(board) {
    const Size win = host->getContentSize();

    // Recycle: the bin picture with the scene file's animation on it, optionally badged.
    Sprite* bin = Sprite::createOrEmpty("game-recycle-bg.png");
    const Size binSize = bin->getContentSize();
    Node* content = loadRecycleNode(&recycleTimeline);
    content->setPosition(binSize.width / 2, binSize.height / 2);
    bin->addChild(content);
    recycleBadge = addHelpBadge(bin, "DeleteIntro");
    recycleBtn = makeToolButton(bin, std::move(onRecycle), "recycle");
    const Size rs = recycleBtn->getContentSize();
    recycleBtn->setPosition(rs.width / 2 + 20, base + rs.height / 2);
    host->addChild(recycleBtn);
    recycleTarget = recycleBtn->convertToWorldSpace(bin->getPosition());

    // Hammer, mirroring the bin on the right.
    hammerSprite = Sprite::createOrEmpty("game-hammer.png");
    hammerBadge = addHelpBadge(hammerSprite, "BreakIntro");
    hammerBtn = makeToolButton(hammerSprite, std::move(onHammer), "hammer");
    hammerBtn->setPosition(win.width - recycleBtn->getPositionX(), base + hammerBtn->getContentSize().height / 2);
    host->addChild(hammerBtn);
}

ToolButtons::~ToolButtons() {
    if (recycleTimeline) recycleTimeline->release();
}

void ToolButtons::breakMode(bool on) {
    breakModeOn = on;
    board->showBreakMode(on);
    hammerSprite->setFrame(on ? "game-hammer-selected.png" : "game-hammer.png");
}

void ToolButtons::addBreakListener(Node* tile, int cellIndex, std::function<void(int)> onBreak) {
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, tile](Touch* touch, Event*) {
        if (!breakModeOn || (breakAllowed && !breakAllowed())) return false;
        return kBreakBand.containsPoint(tile->convertToNodeSpace(touch->getLocation()));
    };
    listener->onTouchEnded = [this, tile, cellIndex, onBreak](Touch* touch, Event*) {
        if (!breakModeOn || !kBreakBand.containsPoint(tile->convertToNodeSpace(touch->getLocation()))) return;
        if (breakAllowed && !breakAllowed()) return;
        breakMode(false);
        if (onBreak) onBreak(cellIndex);
    };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, tile);
}
