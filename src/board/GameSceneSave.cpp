// The saved game: written on the background event, read while the scene is built.
// While the continue offer is up the game is written as it stands (the full board and the
// move's pending points), so that a relaunch ends it again; once the game-over window has
// settled it, nothing is written.

#include <algorithm>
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
        game.board.assign(move.board.begin(), move.board.end());
        if (move.full) {
            // A full board ends the game with the move's points still pending, as the
            // scene holds them once the move has ended.
            game.score = score;
            game.comboCount = move.comboCount;
            game.comboPoints = move.comboPoints;
        } else {
            game.score = rules::saturatingAdd(score, move.payout);
        }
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

std::string GameScene::savedText() const { return rules::formatSavedGame(savedGame()); }

void GameScene::save() {
    if (finished) return;
    InfoUtils::getInstance()->setStringForKey(kSaveRecord, kSaveKey, savedText());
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
    restoredFull = std::find(board.begin(), board.end(), 0) == board.end();
}
