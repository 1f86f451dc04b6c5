// The saved game: written on the background event, read while the scene is built.

#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/rules/SavedGame.h"
#include "services/InfoUtils.h"

rules::SavedGame GameScene::savedGame() const {
    rules::SavedGame game;
    game.carried1 = carriedValue1;
    game.carried2 = carriedValue2;
    if (moveResolving) {
        // The move is already decided: save where it ends, so that a restore deals the next
        // piece exactly as the uninterrupted game would, and nothing is replayed.
        game.score = move.full ? score : rules::saturatingAdd(score, move.payout);
        game.board.assign(move.board.begin(), move.board.end());
        return game;
    }
    game.score = score;
    game.comboCount = comboCount;
    game.comboPoints = comboPoints;
    game.nextTag = dealt.nums.empty() ? 0 : dealt.orientation;
    game.nextNums = dealt.nums;
    game.board.assign(board.begin(), board.end());
    return game;
}

void GameScene::save() {
    if (gameOver) return;
    InfoUtils::getInstance()->setStringForKey(kSaveRecord, kSaveKey, rules::formatSavedGame(savedGame()));
}

void GameScene::restoreSavedGame() {
    // A damaged record is no saved game at all: the scene starts empty.
    const auto game = rules::parseSavedGame(InfoUtils::getInstance()->stringForKey(kSaveRecord, kSaveKey));
    if (!game) return;
    savedNextTag = game->nextTag;
    savedNextNums = game->nextNums;
    if (game->board.size() != static_cast<size_t>(rules::kCellCount)) return;
    score = game->score;
    carriedValue1 = game->carried1;
    carriedValue2 = game->carried2;
    // Move counters only mean something for a record written while a move resolved.
    if (savedNextNums.empty()) {
        comboCount = game->comboCount;
        comboPoints = game->comboPoints;
    }
    board = rules::savedBoard(*game);
}
