/*
 * Shows one waiting piece on the host and turns touches on it into a turn, a placement or a slide
 * home. createNextBlockSprites builds the piece's node and registers the touch listener on it;
 * from then on the node's local z-order tells the handlers a tap from a drag, being kDraggingZ
 * from pick-up until the piece is home again or gone. Each move while carried rebuilds the dark
 * masks, and a release places the piece only if masks are up and acceptsDrop agrees. A hook left
 * empty that would answer yes or no counts as yes.
 */
#include "pieces/PieceTray.h"

#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "pieces/TileBoard.h"
#include "services/AudioEngine.h"

using namespace engine;

namespace {

// Measured on each axis by itself: a finger that moved by (20, 20) still counts as a tap, while
// (21, 0) picks the piece up.
constexpr float kPickUpDistance = 20.f;

}  // namespace

PieceTray::PieceTray(Node* host, TileBoard* board, Sprite* spinSprite)
    : PieceTray(host, board, spinSprite, Look()) {}

PieceTray::PieceTray(Node* host, TileBoard* board, Sprite* spinSprite, const Look& look)
    : host(host), board(board), spinSprite(spinSprite), look(look) {
    // Room for the largest piece up front; clear() keeps the capacity, so dealing a piece later
    // need not allocate here.
    nums.reserve(kMostTiles);
    nextBlockSprites.reserve(kMostTiles);
    nextBlockNums.reserve(kMostTiles);
}

// The spin indicator's position doubles as the piece's rest place and is applied in the host's
// coordinates, so moving that sprite also moves where pieces appear and slide back to.
Vec2 PieceTray::home() const { return spinSprite->getPosition(); }

bool PieceTray::trayInfo(TrayInfo* info) const {
    Node* node = nextBlockNode;
    if (!node) return false;
    if (info) {
        info->tag = node->getTag();
        info->rotation = node->getRotation();
        info->nums = nums;
        Node* parent = node->getParent();
        info->position = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
        info->dragging = isDragging();
    }
    return true;
}

// The z-order is the only record of a drag, so a Look's restingZ must differ from kDraggingZ. It
// still reads true during the slide home, since slideBack resets the order at the end.
bool PieceTray::isDragging() const { return nextBlockNode && nextBlockNode->getLocalZOrder() == kDraggingZ; }

// Tiles are made with a placeholder number 1 and get their real numbers when the piece is dealt.
// They fill the slots in order, so a tile that cannot be made leaves the last slot null, which
// createNextBlockSprites takes as a set not to be used.
void PieceTray::prepareNextPiece() {
    prepared = Prepared();
    prepared.node = Node::create();
    for (int i = 0; i < kMostTiles; ++i) {
        Node* tile = board->makeTile(1);
        if (!tile) return;
        prepared.node->addChild(tile);
        prepared.tiles[i] = tile;
    }
    prepared.popIn = ScaleTo::create(0.125f, 1.f);
    prepared.listener = makeListener();
    makeSpinActions();
}

void PieceTray::makeSpinActions() {
    if (!spinFadeIn) spinFadeIn = FadeIn::create(0.125f);
    // Turned in steps, so a waiting double changes the picture 24 times a second, not 60.
    if (!spinTurn) spinTurn = TurnInSteps::create(120.f, 24.f);
}

// The callbacks capture this, so the tray must outlive any dispatch to a listener made here.
TouchListener* PieceTray::makeListener() {
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTrayTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTrayTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTrayTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTrayTouchCancelled(touch, event); };
    return listener;
}

// Replaces the shown piece, using the prepared nodes if the whole set fits and otherwise building
// the node, tiles, pop-in and listener afresh.
void PieceTray::createNextBlockSprites(const rules::Piece& piece) {
    clearNextBlockSprites();
    // Taken out of the member so that a set is used once. The local references also keep the node
    // alive until the host holds it, and the spare tiles until the function ends.
    Prepared ready = std::move(prepared);
    prepared = Prepared();
    // The prepared tiles take the piece's numbers, or none of them is used.
    const int count = static_cast<int>(piece.nums.size());
    bool usable = ready.node && ready.tiles[kMostTiles - 1] && count <= kMostTiles;
    for (int i = 0; i < count && usable; ++i) usable = board->renumberTile(ready.tiles[i].get(), piece.nums[i]);
    Node* node = usable ? ready.node.get() : Node::create();
    nextBlockNode = node;
    if (usable)
        for (int i = count; i < kMostTiles; ++i) ready.tiles[i]->removeFromParent();

    tileCount = count;
    nums = piece.nums;
    node->setContentSize(Size(count == 2 ? rules::kDoubleWidth : rules::kSingleWidth, rules::kPieceHeight));
    for (int i = 0; i < count; ++i) {
        Node* tile = usable ? ready.tiles[i].get() : board->makeTile(piece.nums[i]);
        // A tile that could not be made is skipped in both lists, which stay parallel but end up
        // shorter than tileCount; cellsUnderTray and placePiece test for that.
        if (!tile) continue;
        if (!usable) node->addChild(tile);
        // The node is turned by the orientation, so the number is turned back by as much to stay
        // upright: 60 on the node and -60 on the number add up to 0.
        board->setTileNumberRotation(tile, -static_cast<float>(piece.orientation));
        const rules::Point at = rules::tileOffset(i, count, 0.f);
        tile->setPosition(at.x, at.y);
        nextBlockSprites.push_back(tile);
        nextBlockNums.push_back(piece.nums[i]);
    }

    node->setTag(piece.orientation);
    node->setRotation(static_cast<float>(piece.orientation));
    node->setPosition(home());
    host->addChild(node, look.restingZ);
    // While the pop-in runs, onTrayTouchBegan refuses touches, because the node has a running
    // action.
    node->setScale(0.f);
    node->runAction(usable && ready.popIn ? ready.popIn.get() : ScaleTo::create(0.125f, 1.f));

    if (count == 2) spinSpriteShow();

    TouchListener* listener = usable && ready.listener ? ready.listener.get() : makeListener();
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, node);

    AudioEngine::getInstance()->playEffect("newblock", 1.f, false);
}

// Leaves the masks and the spin indicator as they are; callers handle those separately.
void PieceTray::clearNextBlockSprites() {
    if (nextBlockNode) nextBlockNode->removeFromParent();
    nextBlockNode = nullptr;
    nextBlockSprites.clear();
    nextBlockNums.clear();
    nums.clear();
    tileCount = 0;
}

void PieceTray::clearMaskBlocks() {
    for (Node* mask : maskBlocks) mask->removeFromParent();
    maskBlocks.clear();
}

void PieceTray::spinSpriteShow() {
    // A second show must not stack a second spin on the first.
    spinSprite->stopAllActions();
    spinSprite->setVisible(true);
    spinSprite->setOpacity(0);
    // Made once and run again at every show (stopped above, so never still running).
    makeSpinActions();
    spinSprite->runAction(spinFadeIn.get());
    spinSprite->runAction(spinTurn.get());
}

void PieceTray::spinSpriteHide() {
    spinSprite->stopAllActions();
    spinSprite->setVisible(false);
}

// Gives one cell per tile in piece order, going from each tile's place through world coordinates
// into the cell layer's own.
std::vector<int> PieceTray::cellsUnderTray() const {
    std::vector<int> cells;
    if (!nextBlockNode) return cells;
    if (static_cast<int>(nextBlockSprites.size()) != tileCount) {
        // A tile that could not be made still covers its cell.
        Node* parent = nextBlockNode->getParent();
        const Vec2 world = parent ? parent->convertToWorldSpace(nextBlockNode->getPosition()) : nextBlockNode->getPosition();
        const Vec2 at = board->cellLayer()->convertToNodeSpace(world);
        return rules::cellsUnder(rules::Point{at.x, at.y}, tileCount, nextBlockNode->getRotation());
    }
    for (Node* tile : nextBlockSprites) {
        const Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
        cells.push_back(board->getBlockIndex(board->cellLayer()->convertToNodeSpace(world)));
    }
    return cells;
}

std::vector<Vec2> PieceTray::trayTileWorldCentres() const {
    std::vector<Vec2> centres;
    for (Node* tile : nextBlockSprites) {
        Node* parent = tile->getParent();
        centres.push_back(parent ? parent->convertToWorldSpace(tile->getPosition()) : tile->getPosition());
    }
    return centres;
}

float PieceTray::dragLift() const {
    if (!nextBlockNode) return 0.f;
    return rules::dragLift(nextBlockNode->getRotation(), tileCount);
}

// Reverses the carrying in onTrayTouchMoved: there the node sits dragLift above the finger, so the
// release point is the wanted centre minus that lift, in the node's parent's coordinates. touchEnd
// is written only on success.
bool PieceTray::dragEndFor(const std::vector<int>& cells, Vec2* touchEnd) const {
    if (!nextBlockNode || cells.size() != nextBlockSprites.size() || cells.empty()) return false;
    for (int c : cells)
        if (c < 0 || c >= rules::kCellCount) return false;
    const int count = static_cast<int>(cells.size());
    const rules::Point centre = rules::pieceCentreFor(cells);
    // Maps the centre back to cells at the current rotation; a different set, or the same cells in
    // another order, means the piece as turned cannot cover them.
    if (rules::cellsUnder(centre, count, nextBlockNode->getRotation()) != cells) return false;
    const Vec2 world = board->cellLayer()->convertToWorldSpace(Vec2(centre.x, centre.y));
    Node* parent = nextBlockNode->getParent();
    const Vec2 inParent = parent ? parent->convertToNodeSpace(world) : world;
    if (touchEnd) *touchEnd = Vec2(inParent.x, inParent.y - dragLift());
    return true;
}

bool PieceTray::onTrayTouchBegan(Touch* touch, Event*) {
    Node* node = nextBlockNode;
    // Refuses touches while the piece pops in, turns or slides home, so a drag starts only from a
    // settled position and angle.
    if (!node || node->getRunningActionCount() > 0) return false;
    // Half a cell of slack around the piece, in its own turned frame.
    const Vec2 p = node->convertToNodeSpace(touch->getLocation());
    const Size s = node->getContentSize();
    // The node's origin is the middle of the piece, so the area runs from -(width / 2 + half a
    // cell) to +(width / 2 + half a cell), and likewise in height.
    const Rect area(-rules::kCellHalfWidth - s.width / 2, -rules::kCellHalfHeight - s.height / 2,
                    s.width + 2 * rules::kCellHalfWidth, s.height + 2 * rules::kCellHalfHeight);
    if (!area.containsPoint(p)) return false;
    return !hooks.touchBegins || hooks.touchBegins();
}

void PieceTray::onTrayTouchMoved(Touch* touch, Event*) {
    Node* node = nextBlockNode;
    if (!node) return;
    if (node->getLocalZOrder() != kDraggingZ) {
        const Vec2 d = touch->getLocation() - touch->getStartLocation();
        if (std::fabs(d.x) <= kPickUpDistance && std::fabs(d.y) <= kPickUpDistance) return;
        node->setLocalZOrder(kDraggingZ);
        if (tileCount == 2) spinSpriteHide();
        if (hooks.dragBegan) hooks.dragBegan();
        // The move that picks the piece up does not shift it or show masks; the next one does. A
        // release in between finds no masks and slides the piece back.
        return;
    }

    clearMaskBlocks();
    const Vec2 at = touch->getLocation();
    node->setPosition(at.x, at.y + rules::dragLift(node->getRotation(), tileCount));

    const std::vector<int> cells = cellsUnderTray();
    // Without masks a release cannot place the piece. Cells may hold -1 here, and this hook is
    // what keeps them from cellPosition.
    if (hooks.previewFits && !hooks.previewFits(cells)) return;
    for (int cell : cells) {
        Sprite* mask = Sprite::createOrEmpty("game-square-bg.png");
        mask->setColor(Color3B::BLACK);
        mask->setOpacity(51);
        mask->setPosition(board->cellPosition(cell));
        board->cellLayer()->addChild(mask);
        maskBlocks.push_back(mask);
    }
}

void PieceTray::onTrayTouchEnded(Touch*, Event*) {
    Node* node = nextBlockNode;
    if (!node) return;
    if (node->getLocalZOrder() == kDraggingZ) {
        // Worked out from where the last move left the piece; the release point itself is not
        // read.
        const std::vector<int> cells = cellsUnderTray();
        if (maskBlocks.empty() || (hooks.acceptsDrop && !hooks.acceptsDrop(cells))) {
            clearMaskBlocks();
            slideBack();
        } else {
            placePiece(cells);
        }
    } else if (tileCount == 2 && (!hooks.canTurn || hooks.canTurn())) {
        turnPiece();
    }
}

// A touch cancelled before pick-up changes nothing; in particular it does not turn the piece.
void PieceTray::onTrayTouchCancelled(Touch*, Event*) {
    Node* node = nextBlockNode;
    if (!node || node->getLocalZOrder() != kDraggingZ) return;
    clearMaskBlocks();
    slideBack();
}

// Expects a waiting piece, which both callers have checked. The piece keeps its dragging z-order
// on the way, and only on arrival do the resting order, a double's spin indicator and the slidBack
// hook follow.
void PieceTray::slideBack() {
    Node* node = nextBlockNode;
    AudioEngine::getInstance()->playEffect("movecancel", 0.6f, false);
    const Vec2 to = home();
    const int count = tileCount;
    // 1/48 s per 108 points of way back.
    const float seconds = node->getPosition().distance(to) / 108.f * 0.5f / 24.f;
    node->runAction(Sequence::create(MoveTo::create(seconds, to), Callback::create([this, node, count] {
                                         node->setLocalZOrder(look.restingZ);
                                         if (count == 2) spinSpriteShow();
                                         if (hooks.slidBack) hooks.slidBack();
                                     }),
                                     nullptr));
}

// Turns the node by 60 degrees and each number by -60 over the same time, so the numbers stay
// upright throughout. The node's tag keeps the orientation the piece was dealt with.
void PieceTray::turnPiece() {
    Node* node = nextBlockNode;
    if (!node) return;
    AudioEngine::getInstance()->playEffect("rotation", 0.6f, false);
    const float seconds = look.turnSeconds;
    node->runAction(RotateBy::create(seconds, 60.f));
    for (size_t i = 0; i < nextBlockSprites.size(); ++i) {
        Node* tile = nextBlockSprites[i];
        if (nextBlockNums[i] == rules::kMaxNumber && look.blinkEights)
            tile->runAction(Sequence::create(Hide::create(), Wait::create(seconds), Show::create(), nullptr));
        board->turnTileNumber(tile, seconds, -60.f);
    }
    // Runs as soon as the turn has been started, not when it ends, so the node's rotation is not
    // yet the final one.
    if (hooks.turned) hooks.turned();
}

void PieceTray::placePiece(const std::vector<int>& cells) {
    clearMaskBlocks();
    // With a tile missing, the indexes of tiles and cells would no longer match, so no tile is
    // handed over; the placed hook still receives the cells.
    const bool whole = static_cast<int>(nextBlockSprites.size()) == tileCount;
    for (size_t i = 0; whole && i < nextBlockSprites.size() && i < cells.size(); ++i) {
        Node* tile = nextBlockSprites[i];
        board->setTileNumberRotation(tile, 0.f);
        board->placeTile(tile, cells[i]);
    }
    // Must follow the hand-over, since it removes the tray node with whatever is still in it. It
    // comes before the placed hook, which therefore finds the tray empty and can deal the next
    // piece.
    clearNextBlockSprites();
    if (hooks.placed) hooks.placed(cells);
    AudioEngine::getInstance()->playEffect("moveend", 1.f, false);
}
