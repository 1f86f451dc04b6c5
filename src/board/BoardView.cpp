/*
 * Shows the board's tiles and plays a move's merge steps as animations. blocks maps each cell to
 * its position and current tile, and a tile can leave its cell while it is still a child finishing
 * its motion. playSteps prepares all steps at once, then playFrom starts them one by one, each
 * step's last action calling playFrom for the next. Within a step the finish callback reports the
 * outcome, and finishStepTiles applies it to the tiles, finding the prepared parts by the step's
 * address in steps. Spare glows made in playSteps are handed out later by renumberTile.
 */
#include "board/BoardView.h"

#include "board/BlockSprite.h"
#include "engine/Animation.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Sprite.h"
#include "pieces/rules/Tray.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

// Merging tiles are drawn above resting ones, and a raised target above both; finishStepTiles puts
// the target back to 0.
constexpr int kMergingZ = 88;
constexpr int kTargetZ = 99;

// The melting tiles' six "game-mix" frames; a plain wait of the same length when the
// frames are missing, so the timing of the move never depends on the art.
FiniteAction* mixAnimation() {
    Action* animate = CommonUtils::createFSAnimate("game-mix", 6, 1.f / 24.f, false, nullptr);
    // A null result and an action of another type both fail the cast and take the wait.
    if (auto* finite = dynamic_cast<FiniteAction*>(animate)) return finite;
    return Wait::create(rules::kMeltPhaseSeconds);
}

}  // namespace

BoardView* BoardView::create() {
    return engine::autoreleaseIfInit(new (std::nothrow) BoardView(), &BoardView::init);
}

bool BoardView::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(rules::kBoardWidth, rules::kBoardHeight));
    blocks.clear();
    blocks.reserve(rules::kCellCount);
    for (int i = 0; i < rules::kCellCount; ++i) {
        const rules::Point centre = rules::cellCentre(i);
        Sprite* bg = Sprite::createOrEmpty("game-square-bg-bg.png");
        bg->setPosition(centre.x, centre.y);
        addChild(bg);

        Block block;
        block.index = i;
        for (int n : rules::neighbours(i)) block.neighbours.push_back(n);
        block.position = bg->getPosition();
        // Pushed in cell order, so blocks[i] is cell i; every lookup here relies on that.
        blocks.push_back(block);
    }
    return true;
}

// Rebuilds every cell, a value below 1 meaning empty. A tile that cannot be made leaves its cell
// empty and turns the result false, but the remaining cells are still filled.
bool BoardView::showBoard(const rules::Board& board) {
    bool all = true;
    for (int i = 0; i < rules::kCellCount; ++i) {
        if (BlockSprite* old = takeTile(i)) old->removeFromParent();
        if (board[i] < 1) continue;
        if (BlockSprite* tile = BlockSprite::createWithNum(board[i]))
            putTile(tile, i);
        else
            all = false;
    }
    return all;
}

// The cell should be empty: its old pointer is overwritten, and a tile still there would stay a
// child that no cell knows. The local reference keeps the tile alive between leaving its old
// parent and joining this one. tileAdded runs last, when the cell already holds the tile.
void BoardView::putTile(BlockSprite* tile, int cell) {
    RefPtr<BlockSprite> keep(tile);
    if (tile->getParent()) tile->removeFromParent(false);
    tile->setPosition(blocks.at(cell).position);
    addChild(tile);
    blocks[cell].tile = tile;
    if (tileAdded) tileAdded(tile, cell);
}

// Only empties the cell; the tile remains a child of the board, and the caller must remove it or
// run an action that does. An empty cell gives nullptr, an index outside the board throws from
// at().
BlockSprite* BoardView::takeTile(int cell) {
    BlockSprite* tile = blocks.at(cell).tile;
    blocks[cell].tile = nullptr;
    return tile;
}

BlockSprite* BoardView::tileAt(int cell) const {
    return cell >= 0 && cell < static_cast<int>(blocks.size()) ? blocks[cell].tile : nullptr;
}

Vec2 BoardView::cellPosition(int cell) const {
    return cell >= 0 && cell < static_cast<int>(blocks.size()) ? blocks[cell].position : Vec2::ZERO;
}

Vec2 BoardView::cellWorldCentre(int cell) const {
    if (cell < 0 || cell >= static_cast<int>(blocks.size())) return Vec2::ZERO;
    return convertToWorldSpace(blocks[cell].position);
}

int BoardView::getBlockIndex(const Vec2& point) const {
    // blocks hold the same centres as the rules' geometry, so its cell test is ours.
    return rules::cellAt(point.x, point.y);
}

// Adds one parallel action per phase that still has tiles to move, in phase order, for the caller
// to run in sequence. With `later` given, the connectors are only recorded, because playSteps
// builds all steps up front and those of later steps must not show yet.
void BoardView::buildActions(const std::vector<rules::MergePhase>& phases, int v,
                             std::vector<FiniteAction*>& actions, std::vector<Connector>* later) {
    const Color3B grown = BlockSprite::getBGColor(v + 1);
    for (const rules::MergePhase& phase : phases) {
        std::vector<FiniteAction*> parts;
        for (const rules::MergeMove& move : phase.moves) {
            BlockSprite* t = blocks.at(move.from).tile;
            if (!t) continue;
            const Vec2 D = blocks.at(move.to).position;
            const Vec2 P = t->getPosition();
            // Half the way back from the destination: for P (300, 100) and D (200, 100) it is (50,
            // 0), which showConnector subtracts, putting the connector midway between the two
            // cells.
            const Vec2 half = (P - D) / 2.f;
            const float theta = move.angle;

            if (later) {
                later->push_back(Connector{t, half, theta});
            } else {
                t->setLocalZOrder(kMergingZ);
                t->showConnector(half, theta);
            }

            const int cell = move.from;
            auto clear = Callback::create([this, cell, t] {
                // The cell is emptied only if it still holds this tile, so a tile placed there in
                // the meantime keeps its entry.
                if (blocks.at(cell).tile == t) blocks[cell].tile = nullptr;
                t->removeFromParent();
            });
            if (phase.melt) {
                parts.push_back(AimedAction::create(
                    t, TintTo::create(rules::kMeltPhaseSeconds, grown.r, grown.g, grown.b)));
                parts.push_back(AimedAction::create(
                    t, Sequence::create(Callback::create([t, theta] {
                                            t->hideConnector();
                                            // showConnector turned the connector alone; with that
                                            // hidden, the tile itself takes the same turn for the
                                            // melting frames.
                                            t->setRotation(t->getRotation() - theta);
                                        }),
                                        mixAnimation(), clear, nullptr)));
            } else {
                // Adds back the half that showConnector took away, so the connector is centred on
                // the tile when the tile reaches D.
                parts.push_back(t->slideConnector(rules::kSlidePhaseSeconds, half));
                parts.push_back(AimedAction::create(
                    t, Sequence::create(MoveTo::create(rules::kSlidePhaseSeconds, D), clear, nullptr)));
            }
        }
        if (!parts.empty()) actions.push_back(Parallel::create(parts));
    }
}

void BoardView::buildActions(const rules::Board& board, int dest, const std::vector<int>& group,
                             std::vector<int>& visited, std::vector<FiniteAction*>& actions) {
    if (group.empty()) return;
    // The first cell of the group is the tile that grows; its number sets the colour the others
    // melt into.
    const int target = group.front();
    std::vector<rules::MergePhase> phases;
    rules::mergeWalk(dest, target, group, visited, phases);
    buildActions(phases, board[target], actions);
}

// An empty list goes straight to `done`. The callbacks look steps up by index in the member, so
// `finish` receives the stored step itself, which preparedFor can recognise; a copy would not
// match.
void BoardView::playSteps(std::vector<rules::MergeStep> moveSteps, const StepLook& look,
                          std::function<void(const rules::MergeStep&)> finish, std::function<void()> done) {
    steps = std::move(moveSteps);
    stepLook = look;
    stepFinish = std::move(finish);
    movePlayed = std::move(done);
    // Every step's tiles are on the board already (a step only grows, moves or removes
    // tiles), so the whole move is made now and each step only started when its turn comes.
    preparedSteps.clear();
    preparedSteps.reserve(steps.size());
    stockGlows();
    for (size_t i = 0; i < steps.size(); ++i)
        preparedSteps.push_back(prepareStep(
            steps[i],
            [this, i] {
                if (stepFinish) stepFinish(steps.at(i));
            },
            [this, i] { playFrom(i + 1); }));
    playFrom(0);
}

void BoardView::playFrom(size_t stepIndex) {
    if (stepIndex >= steps.size()) {
        // `done` may start the next move, which refills these members; the step running
        // now is held by the action manager until it ends.
        std::function<void()> done = std::move(movePlayed);
        // Emptying the members has to come before done(): clearing them afterwards would wipe out
        // a move that done() had just started.
        std::vector<PreparedStep> played = std::move(preparedSteps);
        preparedSteps.clear();
        movePlayed = nullptr;
        stepFinish = nullptr;
        steps.clear();
        if (done) done();
        return;
    }
    startStep(steps[stepIndex], stepLook, preparedSteps.at(stepIndex));
}

// Builds a step's parts without starting or showing anything. The target stocks either its
// explosion or its next number, and each occupied cell to be cleared gets its own vanishing
// action, as one action cannot run on several tiles.
BoardView::PreparedStep BoardView::prepareStep(const rules::MergeStep& step, std::function<void()> finish,
                                               std::function<void()> next) {
    PreparedStep prepared;
    const int v = step.number;
    if (BlockSprite* target = blocks.at(step.target).tile) {
        if (step.explodes)
            target->prepareExplosion();
        else
            target->prepareGrowth(step.newNumber);
    }
    if (step.explodes)
        for (int c : step.cleared)
            if (blocks.at(c).tile) prepared.vanishing.emplace_back(c, makeVanishing());
    std::vector<FiniteAction*> actions;
    buildActions(step.phases, v, actions, &prepared.connectors);

    auto finishing = Callback::create(std::move(finish));
    auto hold = Wait::create(rules::kFinishSeconds);
    // Below 8, the finish callback fires as the last phase starts, so the target grows while the
    // others melt; phases A and B run as A, then B with finish and hold. For an 8, or without
    // phases, finish and hold follow everything else. The step lasts until the longer of the
    // parallel parts ends.
    if (!actions.empty() && v < rules::kMaxNumber) {
        FiniteAction* melt = actions.back();
        actions.pop_back();
        actions.push_back(Parallel::create(melt, finishing, hold, nullptr));
    } else {
        actions.push_back(Parallel::create(finishing, hold, nullptr));
    }
    actions.push_back(Callback::create(std::move(next)));
    prepared.actions = Sequence::create(actions);
    return prepared;
}

// Does what prepareStep put off: shows the connectors, dresses the target, and runs the actions on
// the board, which aims them at the tiles.
void BoardView::startStep(const rules::MergeStep& step, const StepLook& look, PreparedStep& prepared) {
    for (const Connector& c : prepared.connectors) {
        c.tile->setLocalZOrder(kMergingZ);
        c.tile->showConnector(c.half, c.angle);
    }
    if (BlockSprite* target = blocks.at(step.target).tile) {
        if (step.number == rules::kMaxNumber && look.eightTreatment) target->showBurningEight();
        if (look.raiseTarget) target->setLocalZOrder(kTargetZ);
    }
    if (prepared.actions) runAction(prepared.actions.get());
}

// Returns the grown tile, or nullptr after an explosion. Without a target tile the cleared tiles
// simply go, with no motion.
BlockSprite* BoardView::finishStepTiles(const rules::MergeStep& step) {
    BlockSprite* t = blocks.at(step.target).tile;
    if (!t) {
        for (int c : step.cleared)
            if (BlockSprite* victim = takeTile(c)) victim->removeFromParent();
        return nullptr;
    }
    t->setLocalZOrder(0);
    // The step's outcome is the rules'; the tile shows it.
    t->addOne();
    if (!step.explodes) return t;
    blocks[step.target].tile = nullptr;  // the 8 removes itself at the end of its explosion
    PreparedStep* prepared = preparedFor(step);
    // The target's cell is already empty here, so it is skipped if the step lists it among the
    // cleared ones.
    for (int c : step.cleared) {
        BlockSprite* victim = takeTile(c);
        if (!victim) continue;
        FiniteAction* vanish = nullptr;
        if (prepared)
            for (auto& [cell, action] : prepared->vanishing)
                if (cell == c && action && !action->isRunning()) vanish = action.get();
        // takeTile left the victim a child of the board; the action removes it after 0.25 s.
        victim->runAction(vanish ? vanish : makeVanishing());
    }
    return nullptr;
}

FiniteAction* BoardView::makeVanishing() {
    return Sequence::create(Wait::create(0.125f), ScaleTo::create(0.125f, 0.f), RemoveFromParent::create(), nullptr);
}

// Compares addresses, not contents. For a step that is not an element of steps it gives nullptr,
// and finishStepTiles then makes its vanishing actions on the spot.
BoardView::PreparedStep* BoardView::preparedFor(const rules::MergeStep& step) {
    for (size_t i = 0; i < steps.size() && i < preparedSteps.size(); ++i)
        if (&steps[i] == &step) return &preparedSteps[i];
    return nullptr;
}

// Tops the stock up to one glow for each tile of the largest piece, so a full stock costs nothing.
void BoardView::stockGlows() {
    while (spareGlows.size() < static_cast<size_t>(rules::kMostPieceTiles)) spareGlows.push_back(BlockSprite::makeGlow());
}

void BoardView::breakTile(int cell) {
    // The cell is free at once, while the burst plays on for 6/24 = 0.25 s as a separate child.
    // The victim is removed last because its number still gives the burst its colour.
    BlockSprite* victim = takeTile(cell);
    if (!victim) return;
    AudioEngine::getInstance()->playEffect("bomb", 0.6f, false);
    Sprite* burst = Sprite::create();
    burst->setPosition(blocks[cell].position);
    burst->setColor(BlockSprite::getBGColor(victim->getNum()));
    addChild(burst);
    Action* change = CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, nullptr);
    auto* frames = dynamic_cast<FiniteAction*>(change);
    burst->runAction(Sequence::create(frames ? frames : Wait::create(0.25f), RemoveFromParent::create(), nullptr));
    victim->removeFromParent();
}

Node* BoardView::makeTile(int n) { return BlockSprite::createWithNum(n); }

// The tray's tiles come from makeTile, so each one is a BlockSprite.
bool BoardView::renumberTile(Node* tile, int n) {
    auto* sprite = static_cast<BlockSprite*>(tile);
    // The glow must be handed over before setNum, which spends it. With the stock empty, the tile
    // builds its own.
    if (n >= rules::kMaxNumber && !sprite->hasGlowReady() && !spareGlows.empty()) {
        sprite->giveGlow(std::move(spareGlows.back()));
        spareGlows.pop_back();
    }
    return sprite->setNum(n);
}

void BoardView::setTileNumberRotation(Node* tile, float degrees) {
    static_cast<BlockSprite*>(tile)->setNumRotation(degrees);
}

void BoardView::turnTileNumber(Node* tile, float seconds, float degrees) {
    static_cast<BlockSprite*>(tile)->turnNum(seconds, degrees);
}

// The cast is unchecked, so the node must be one that makeTile made.
void BoardView::placeTile(Node* tile, int cell) { putTile(static_cast<BlockSprite*>(tile), cell); }

// Switches the tiles that are in cells now; putTile does not pass the mode on to tiles added
// later.
void BoardView::showBreakMode(bool on) {
    for (const Block& block : blocks)
        if (block.tile) block.tile->inBreakMode(on);
}
