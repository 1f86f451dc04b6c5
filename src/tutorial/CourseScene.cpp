/*
 * Runs the tutorial as a loop of callbacks. createNextBlockSprites takes the next entry of
 * script(), gives its piece to the tray and lays the veil and a finger over the board. The tray's
 * placed hook then writes the numbers into the board, resolves the merges and hands the steps to
 * the board view, whose end callback sets up the next entry. courseStep counts the entries already
 * set up, so the move on screen is entry courseStep - 1. Once the script is used up, the board is
 * saved and a GameScene takes over.
 */
#include "tutorial/CourseScene.h"

#include <algorithm>
#include <cmath>

#include "board/GameScene.h"
#include "board/PlayLayout.h"
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "pieces/PieceTray.h"
#include "pieces/rules/Tray.h"
#include "screens/HintOverlay.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

// One scripted move: the cells it must fill, the piece, the cells left clear of the veil,
// and whether the piece must be turned (tap hint) before the finger shows the drag.
struct CourseMove {
    // Also the only cells on which the tray may drop the piece, since createNextBlockSprites
    // copies them into targetCells.
    std::vector<int> targets;
    rules::Piece piece;
    std::vector<int> holes;
    bool turnFirst = false;
};

const std::vector<CourseMove>& script() {
    // A 1 in the centre, a 1 beside it, a 2 below them, then a double (2 right of 1) that one
    // turn lays on 11 and 17: three 1s make a 2 on 17, three 2s a 3 on 11.
    static const std::vector<CourseMove> moves{
        {{18}, {{1}, 0}, {18}, false},
        {{19}, {{1}, 0}, {18, 19}, false},
        {{12}, {{2}, 0}, {18, 19, 12}, false},
        {{11, 17}, {{2, 1}, 180}, {18, 19, 12, 17, 11}, true},
    };
    return moves;
}

Sprite* aboveEverything(Sprite* finger) {
    finger->setGlobalZOrder(CourseScene::kFingerZ);
    return finger;
}

// Ties the listener to the node, so removing the node ends the listener as well.
void addListener(EventListener* listener, Node* node) {
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, node);
}

}  // namespace

CourseScene::CourseScene() = default;

// Defined here because destroying the unique_ptr needs the complete PieceTray type, which the
// header only declares.
CourseScene::~CourseScene() = default;

bool CourseScene::init() {
    if (!Scene::init()) return false;
    courseStep = 0;

    PlayLayout::addBackground(this);
    // No pause here: the hidden button only puts the board where the play scene has it.
    Button* pause = PlayLayout::addPauseButton(this);
    pause->setVisible(false);
    boardLayer = PlayLayout::addBoard(this, pause);
    if (!boardLayer) return false;
    spinSprite = PlayLayout::addSpinSprite(this, boardLayer, kSpinZ);

    PieceTray::Look look;
    look.restingZ = kTrayZ;
    look.turnSeconds = 0.125f;
    look.blinkEights = false;
    tray = std::make_unique<PieceTray>(this, boardLayer, spinSprite, look);
    // The hooks capture this, which holds because the scene owns the tray that keeps them.
    PieceTray::Hooks hooks;
    hooks.previewFits = [this](const std::vector<int>& cells) { return rules::dropFits(board, cells); };
    hooks.acceptsDrop = [this](const std::vector<int>& cells) {
        // Tests membership cell by cell, without regard to order: for the last move 17, 11 passes
        // like 11, 17, while 17 with 18 is refused.
        return std::all_of(cells.begin(), cells.end(), [this](int cell) {
            return std::find(targetCells.begin(), targetCells.end(), cell) != targetCells.end();
        });
    };
    hooks.dragBegan = [this] { setDragFingerShown(false); };
    hooks.slidBack = [this] { setDragFingerShown(true); };
    hooks.placed = [this](const std::vector<int>& cells) { placed(cells); };
    tray->setHooks(std::move(hooks));

    // Uses the tray and the board layer, so it comes after both are set up.
    createNextBlockSprites();
    return true;
}

void CourseScene::createNextBlockSprites() {
    clearNextBlockSprites();
    targetCells.clear();
    // With four entries, the calls that find 0 to 3 set up a move and the fifth, finding 4, ends
    // the tutorial.
    if (courseStep >= script().size()) {
        // Saved before the play scene is created, because that scene loads its game from this
        // record.
        save();
        if (GameScene* game = GameScene::create()) FrameLoop::getInstance()->replaceScene(game);
        return;
    }
    const CourseMove& move = script().at(courseStep);
    targetCells = move.targets;
    tray->createNextBlockSprites(move.piece);
    addHintLayer(move.holes);
    const rules::Point centre = rules::pieceCentreFor(move.targets);
    // The centre is in the board's coordinates and the finger lives in the hint layer, so the
    // point travels in world space.
    const Vec2 fingerTarget = boardLayer->convertToWorldSpace(Vec2(centre.x, centre.y));
    if (move.turnFirst)
        addTapHint(fingerTarget);
    else
        addDragFinger(fingerTarget);
    ++courseStep;
}

void CourseScene::clearNextBlockSprites() {
    removeHintLayer();
    tray->clearNextBlockSprites();
}

void CourseScene::clearMaskBlocks() { tray->clearMaskBlocks(); }

void CourseScene::spinSpriteShow() { tray->spinSpriteShow(); }

void CourseScene::spinSpriteHide() { tray->spinSpriteHide(); }

void CourseScene::findSame(int cell, std::vector<int>& visited, std::vector<int>* group) {
    rules::findSame(board, cell, visited, *group);
}

void CourseScene::buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                               std::vector<FiniteAction*>& actions) {
    boardLayer->buildActions(board, dest, group, visited, actions);
}

void CourseScene::placed(const std::vector<int>& cells) {
    const rules::Piece& piece = script().at(courseStep - 1).piece;
    // Cells and numbers pair up by index: cells 11, 17 with the numbers 2, 1 put a 2 on 11 and a 1
    // on 17. The loop stops at the shorter list.
    for (size_t i = 0; i < cells.size() && i < piece.nums.size(); ++i) board[cells[i]] = piece.nums[i];
    // The key block goes with the overlay, so keys work again while the merges play.
    removeHintLayer();
    complexCheck(cells);
}

void CourseScene::complexCheck(std::vector<int> cells) {
    rules::MoveResult move = rules::resolveMove(board, cells);
    BoardView::StepLook look;
    look.eightTreatment = false;
    look.raiseTarget = false;
    // A lone first tile merges with nothing, so the course relies on the end callback running even
    // when there are no steps.
    boardLayer->playSteps(
        std::move(move.steps), look, [this](const rules::MergeStep& step) { onStepFinished(step); },
        [this] { createNextBlockSprites(); });
}

void CourseScene::onStepFinished(const rules::MergeStep& step) {
    boardLayer->finishStepTiles(step);
    // Takes the rules' result one step at a time, so the numbers keep up with the tiles just
    // finished.
    board = step.boardAfter;
    AudioEngine::getInstance()->playEffect("combo1", 1.f, false);
}

rules::SavedGame CourseScene::savedGame() const {
    rules::SavedGame game;
    game.carried1 = 0;
    game.carried2 = 0;
    game.board.assign(board.begin(), board.end());
    // Fields not set above keep the defaults of SavedGame.
    return game;
}

void CourseScene::save() {
    InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey,
                                              rules::formatSavedGame(savedGame()));
}

// ---- the overlay ----

void CourseScene::addHintLayer(const std::vector<int>& holes) {
    hintLayer = Layer::create();
    addChild(hintLayer, kHintZ);
    addVeil(holes);
    // While a move is shown no key does anything, the back key included.
    auto* keys = KeyListener::create();
    keys->onKeyPressed = [](KeyCode, Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [](KeyCode, Event* event) { event->stopPropagation(); };
    addListener(keys, hintLayer);
}

// Runs twice per move, from placed() and again from createNextBlockSprites, so a null layer is
// accepted. The three pointers into the layer are dropped with it, as its children go too.
void CourseScene::removeHintLayer() {
    if (hintLayer) hintLayer->removeFromParent();
    hintLayer = nullptr;
    dragFinger = nullptr;
    tapHint = nullptr;
    veil = nullptr;
}

Vec2 CourseScene::homeInHintLayer() const {
    // The spin sprite and the hint layer have different parents, so the position is converted
    // through world space.
    return hintLayer->convertToNodeSpace(spinSprite->getParent()->convertToWorldSpace(spinSprite->getPosition()));
}

void CourseScene::addVeil(const std::vector<int>& holes) {
    const Size win = FrameLoop::getInstance()->getVisibleSize();
    std::vector<Vec2> centres;
    for (int cell : holes) centres.push_back(boardLayer->cellWorldCentre(cell));
    // The texture is whole points and sits centred: a screen of fractional size would move
    // it by part of a point, so the drawing moves back by as much and the holes stay on
    // their cells.
    const Vec2 shift((std::ceil(win.width) - win.width) / 2, (std::ceil(win.height) - win.height) / 2);
    // A width of 432.5 gives a texture 433 points wide and a shift of 0.25; a whole width gives 0.
    RenderTexture* texture = hintoverlay::drawVeil(centres, shift);
    if (!texture) return;  // no veil: the move still works
    texture->getSprite()->setOpacity(kVeilOpacity);
    texture->setPosition(hintLayer->convertToNodeSpace(Vec2(win.width / 2, win.height / 2)));
    hintLayer->addChild(texture);
    veil = texture;
}

void CourseScene::addDragFinger(const Vec2& target) {
    Sprite* finger = aboveEverything(hintoverlay::finger());
    const Vec2 from = homeInHintLayer();
    const Vec2 to = hintLayer->convertToNodeSpace(target);
    finger->setPosition(from);
    // 108 points in 8/24 s: 324 points a second.
    const float seconds = from.distance(to) / 108.f * 8.f / 24.f;
    const float pause = 1.f / 24.f;
    // Glide to the target, rest, jump back, rest, and repeat. At the speed above, 162 points take
    // 0.5 s. The callback's raw pointer holds because the action runs on that very finger.
    finger->runAction(RepeatForever::create(Sequence::create(
        MoveTo::create(seconds, to), Wait::create(pause),
        Callback::create([finger, from] { finger->setPosition(from); }), Wait::create(pause), nullptr)));
    hintLayer->addChild(finger);
    dragFinger = finger;
}

void CourseScene::addTapHint(const Vec2& fingerTarget) {
    Node* hint = Node::create();
    hint->setPosition(homeInHintLayer());
    hint->setGlobalZOrder(kFingerZ);
    hint->addChild(aboveEverything(hintoverlay::tappingFinger()));
    hintLayer->addChild(hint);
    tapHint = hint;

    // Its global z-order puts this listener ahead of the tray's.
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    // A touch that begins off the spin sprite returns false and stays available to other
    // listeners.
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onSpin(touch); };
    // fingerTarget is captured by value, as the listener outlives this call. The finger must also
    // lift on the sprite, or the hint stays and nothing turns.
    listener->onTouchEnded = [this, fingerTarget](Touch* touch, Event*) {
        if (!onSpin(touch)) return;
        Node* tapped = tapHint;
        tapHint = nullptr;
        tray->turnPiece();
        addDragFinger(fingerTarget);
        // Last: the listener running this goes with its node.
        if (tapped) tapped->removeFromParent();
    };
    addListener(listener, hint);
}

bool CourseScene::onSpin(Touch* touch) const {
    // Compared in the sprite's own space, so its position and scale need no separate handling.
    const Vec2 p = spinSprite->convertToNodeSpace(touch->getLocation());
    const Size s = spinSprite->getContentSize();
    return Rect(0.f, 0.f, s.width, s.height).containsPoint(p);
}

void CourseScene::setDragFingerShown(bool shown) {
    // There is no drag finger while the tap hint waits, nor after the overlay has gone.
    if (dragFinger) dragFinger->setVisible(shown);
}
