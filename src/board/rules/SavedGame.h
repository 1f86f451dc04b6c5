#pragma once
// The saved game as one "|"-separated line:
//   score|comboCount|comboPoints|carried1|carried2|tag|n,n,|c0,c1,...,c36,
// Parsing validates the whole text before anything is used; a damaged text is no saved game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/rules/Merge.h"

namespace rules {

// Where the play scene keeps its saved game in the protected store.
constexpr const char* kSaveRecord = "Game";
constexpr const char* kSaveKey = "B623EC36-9B7F-48E7-B191-FAEDFA71F722";

constexpr int kCarriedDefault = 10;
constexpr int kCarriedMin = 10;
constexpr int kCarriedMax = 800;

// The play scene's state as a saved game restores it.
struct SavedGame {
  uint64_t score = 0;
  int comboCount = 0;        // move in progress; restored only when the tray was empty
  uint64_t comboPoints = 0;
  int carried1 = kCarriedDefault;
  int carried2 = kCarriedDefault;
  int nextTag = 0;           // orientation of the saved tray piece, 0 when none
  std::vector<int> nextNums; // the tray piece's numbers (1..8), empty during a move
  std::vector<int> board;    // 37 numbers (0..8) in cell order, or empty: start an empty board

  bool operator==(const SavedGame& o) const {
    return score == o.score && comboCount == o.comboCount && comboPoints == o.comboPoints &&
           carried1 == o.carried1 && carried2 == o.carried2 && nextTag == o.nextTag &&
           nextNums == o.nextNums && board == o.board;
  }
  bool operator!=(const SavedGame& o) const { return !(*this == o); }
};

// Writes the record exactly as the game stores it (numbers in plain decimal).
std::string formatSavedGame(const SavedGame& game);

// Reads a record into the values a new scene takes. nullopt (start a new game) for the empty
// text, a text cut short before its seventh "|", a field or piece that is not a decimal number
// or does not fit its type, a move counter below 0 or above kMaxMoveSteps, or more than two
// tray numbers.
// A board list of other than 37 numbers keeps only the tray piece (everything else default).
// Carried values are clamped into 10..800, board numbers into 0..8, tray numbers into 1..8.
std::optional<SavedGame> parseSavedGame(std::string_view text);

// The saved board list as a board; all cells empty when the list is not 37 long.
Board savedBoard(const SavedGame& game);

}  // namespace rules
