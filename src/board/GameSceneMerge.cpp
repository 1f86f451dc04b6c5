// Merge resolution on the scene: each pass animates one group and its last callback
// starts the next pass over the same input cells.

#include <cstdio>
#include <string>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/Merge.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

constexpr int kDraggedZ = 88;
constexpr int kTargetZ = 99;

// The melting tiles' six "game-mix" frames; a plain wait of the same length when the
// frames are missing, so the timing of the move never depends on the art.
FiniteTimeAction* mixAnimation() {
    Action* animate = CommonUtils::createFSAnimate("game-mix", 6, 1.f / 24.f, false, nullptr);
    if (auto* finite = dynamic_cast<FiniteTimeAction*>(animate)) return finite;
    return DelayTime::create(0.25f);
}

}  // namespace

void GameScene::findSame(int cell, std::vector<int>& visited, std::vector<int>* group) {
    rules::findSame(currentBoard(), cell, visited, *group);
}

void GameScene::buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                             std::vector<FiniteTimeAction*>& actions) {
    if (group.empty()) return;
    const int target = group.front();
    BlockSprite* targetTile = blocks.at(target).tile;
    const int v = targetTile ? targetTile->num : 0;
    const Color3B grown = BlockSprite::getBGColor(v + 1);

    std::vector<rules::MergePhase> phases;
    rules::mergeWalk(dest, target, group, visited, phases);

    for (const rules::MergePhase& phase : phases) {
        std::vector<FiniteTimeAction*> parts;
        for (const rules::MergeMove& move : phase.moves) {
            BlockSprite* t = blocks.at(move.from).tile;
            if (!t) continue;
            const Vec2 D = blocks.at(move.to).position;
            const Vec2 P = t->getPosition();
            const Vec2 half = (P - D) / 2.f;
            const float theta = move.angle;

            t->setLocalZOrder(kDraggedZ);
            t->extSprite->setVisible(true);
            t->extSprite->setPosition(t->extSprite->getPosition() - half);
            t->extSprite->setRotation(t->extSprite->getRotation() - theta);
            t->numSprite->setVisible(false);

            const int cell = move.from;
            auto clear = CallFunc::create([this, cell, t] {
                if (blocks.at(cell).tile == t) blocks[cell].tile = nullptr;
                t->removeFromParent();
            });
            if (phase.melt) {
                parts.push_back(TargetedAction::create(t, TintTo::create(0.25f, grown.r, grown.g, grown.b)));
                parts.push_back(TargetedAction::create(
                    t, Sequence::create(CallFunc::create([t, theta] {
                                            t->extSprite->setVisible(false);
                                            t->setRotation(t->getRotation() - theta);
                                        }),
                                        mixAnimation(), clear, nullptr)));
            } else {
                parts.push_back(TargetedAction::create(t->extSprite, MoveBy::create(0.125f, half)));
                parts.push_back(TargetedAction::create(t, Sequence::create(MoveTo::create(0.125f, D), clear, nullptr)));
            }
        }
        if (!parts.empty()) actions.push_back(Spawn::create(parts));
    }
}

void GameScene::complexCheck(std::vector<int> cells) {
    moveResolving = true;
    const rules::Board board = currentBoard();
    std::vector<int> group = rules::chooseGroup(board, cells);
    if (group.empty()) {
        endMove();
        return;
    }
    const int g = group.front();
    const int v = board[g];
    const int n = static_cast<int>(group.size());

    std::vector<int> visited;
    std::vector<FiniteTimeAction*> actions;
    buildActions(g, group, visited, actions);

    auto finish = CallFunc::create([this, g, n] { finishStep(g, n); });
    if (!actions.empty() && v <= 7) {
        FiniteTimeAction* melt = actions.back();
        actions.pop_back();
        actions.push_back(Spawn::create(melt, finish, DelayTime::create(0.25f), nullptr));
    } else {
        actions.push_back(Spawn::create(finish, DelayTime::create(0.25f), nullptr));
    }

    BlockSprite* target = blocks[g].tile;
    if (v == 8) {
        target->numSprite->stopAllActions();
        target->numSprite->removeAllChildren();
        target->numSprite->setSpriteFrame("game-square-8-color.png");
    }
    target->setLocalZOrder(kTargetZ);
    actions.push_back(CallFunc::create([this, cells] { complexCheck(cells); }));
    boardLayer->runAction(Sequence::create(actions));
}

void GameScene::finishStep(int target, int groupSize) {
    BlockSprite* t = blocks.at(target).tile;
    bool exploded = false;
    if (t) {
        const int v = t->num;
        t->setLocalZOrder(0);
        comboPoints += rules::stepPoints(v, groupSize);
        if (t->addOne()) {
            if (t->num == 8) introForMaxBlock(t);
        } else {
            exploded = true;
            comboPoints += 8;
            blocks[target].tile = nullptr;
            for (int nb : blocks[target].neighbours) {
                BlockSprite* victim = blocks[nb].tile;
                if (!victim) continue;
                comboPoints += static_cast<unsigned long long>(victim->num);
                victim->runAction(Sequence::create(DelayTime::create(0.125f), ScaleTo::create(0.125f, 0.f),
                                                   RemoveSelf::create(), nullptr));
                blocks[nb].tile = nullptr;
            }
        }
    }

    const int before = comboCount;
    AudioEngine::getInstance()->playEffect(rules::comboSound(before), 1.f, false);
    comboCount = before + 1;

    const int banner = rules::comboBanner(comboCount, exploded);
    if (banner != rules::kNoBanner) showComboBanner(exploded);
}

void GameScene::showComboBanner(bool explosion) {
    char name[32];
    if (explosion)
        std::snprintf(name, sizeof name, "game-bomb.png");
    else
        std::snprintf(name, sizeof name, "game-combo%d.png", comboCount - 1);
    Sprite* banner = Sprite::createWithSpriteFrameName(name);
    if (!banner) banner = Sprite::create();
    banner->setPosition(getContentSize().width, currentScoreLabel->getPositionY() - 100);
    banner->setScale(1.5f, 0.1f);
    const float sixth = 1.f / 6.f;
    banner->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(sixth, 1.f), MoveBy::create(sixth, Vec2(-228, 0)), nullptr),
        MoveBy::create(sixth, Vec2(-156, 0)), DelayTime::create(sixth), MoveBy::create(sixth, Vec2(-156, 0)),
        Spawn::create(ScaleTo::create(sixth, 1.5f, 0.1f), MoveBy::create(sixth, Vec2(-228, 0)), nullptr),
        RemoveSelf::create(), nullptr));
    addChild(banner);
}

void GameScene::endMove() {
    const rules::Board board = currentBoard();
    maxNum = rules::raiseMaxNum(maxNum, board);
    if (!rules::isFull(board)) {
        changeScore(comboPoints * static_cast<unsigned long long>(comboCount));
        comboCount = 0;
        comboPoints = 0;
        moveResolving = false;
        createNextBlockSprites();
        return;
    }
    moveResolving = false;
    if (gameOver) return;
    gameOver = true;
    // The continue offer and the game-over window come with the end-of-game screens;
    // until then the full board simply stays as it is.
}
