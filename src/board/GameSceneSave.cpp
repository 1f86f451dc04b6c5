// The saved game: written on the background event, read while the scene is built.

#include <string>
#include <vector>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/SavedGame.h"
#include "services/InfoUtils.h"

void GameScene::save() {
    if (gameOver) return;
    rules::SavedGame game;
    game.score = score;
    game.comboCount = comboCount;
    game.comboPoints = comboPoints;
    game.carried1 = carriedValue1;
    game.carried2 = carriedValue2;
    game.nextTag = nextBlockNode ? nextBlockNode->getTag() : 0;
    for (BlockSprite* tile : nextBlockSprites) game.nextNums.push_back(tile->num);
    const rules::Board board = currentBoard();
    game.board.assign(board.begin(), board.end());
    InfoUtils::getInstance()->setStringForKey(kSaveRecord, kSaveKey, rules::formatSavedGame(game));
}

void GameScene::restoreSavedGame(std::vector<int>& boardList) {
    boardList.clear();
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
    boardList = game->board;
}
