/*
 * Turns a saved game into text and back. Reading goes in two stages: the text is cut into eight
 * fields, and each is parsed into a local; only when all have passed is a SavedGame filled, with
 * values clamped and some dropped depending on the board list and the tray. The number parsers
 * report failure through their result, so one bad piece rejects the whole text.
 */
#include "board/rules/SavedGame.h"

#include <algorithm>
#include <limits>

namespace rules {
namespace {

// The fields closed by a bar. The board list is whatever follows the seventh, so an eighth bar
// ends up inside a list piece and parseInt refuses it.
constexpr int kFieldsBeforeBoard = 7;
constexpr std::size_t kMaxTrayTiles = 2;

bool parseUnsigned(std::string_view s, uint64_t& out) {
  if (s.empty()) return false;
  uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as a wrapped value would pass for a smaller number: after
    // 1844674407370955161 a 5 is accepted and gives the largest uint64_t, a 6 is refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // Written only on success; a refused text leaves out alone.
  out = value;
  return true;
}

bool parseInt(std::string_view s, int& out) {
  const bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  uint64_t magnitude = 0;
  if (!parseUnsigned(s, magnitude)) return false;
  // The negative side reaches one further: -2147483648 is accepted and 2147483648 is not. The sign
  // is applied in 64 bits because that magnitude has no positive int.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return false;
  out = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

// Splits at every ","; empty pieces are skipped, every other piece must be an int.
bool parseList(std::string_view s, std::vector<int>& out) {
  while (true) {
    const std::size_t comma = s.find(',');
    const std::string_view piece = s.substr(0, comma);
    if (!piece.empty()) {
      int value = 0;
      if (!parseInt(piece, value)) return false;
      out.push_back(value);
    }
    // A list written with its closing comma ends here on an empty piece, so "7,8," gives 7 and 8,
    // and an empty field gives an empty list.
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string formatSavedGame(const SavedGame& game) {
  std::string text;
  text.reserve(128);
  text += std::to_string(game.score) + '|';
  text += std::to_string(game.comboCount) + '|';
  text += std::to_string(game.comboPoints) + '|';
  text += std::to_string(game.carried1) + '|';
  text += std::to_string(game.carried2) + '|';
  text += std::to_string(game.nextTag) + '|';
  for (int n : game.nextNums) text += std::to_string(n) + ',';
  text += '|';
  for (int n : game.board) text += std::to_string(n) + ',';
  return text;
}

std::optional<SavedGame> parseSavedGame(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view fields[kFieldsBeforeBoard + 1];
  for (int i = 0; i < kFieldsBeforeBoard; ++i) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    fields[i] = text.substr(0, bar);
    text.remove_prefix(bar + 1);
  }
  fields[kFieldsBeforeBoard] = text;

  uint64_t score = 0, comboPoints = 0;
  int comboCount = 0, carried1 = 0, carried2 = 0, tag = 0;
  std::vector<int> nums, board;
  // A move counter beyond what a move can reach is forged or damaged (and would overflow
  // as the move goes on).
  if (!parseUnsigned(fields[0], score) || !parseInt(fields[1], comboCount) || comboCount < 0 ||
      comboCount > kMaxMoveSteps ||
      !parseUnsigned(fields[2], comboPoints) || !parseInt(fields[3], carried1) ||
      !parseInt(fields[4], carried2) || !parseInt(fields[5], tag) || !parseList(fields[6], nums) ||
      nums.size() > kMaxTrayTiles || !parseList(fields[7], board))
    return std::nullopt;

  SavedGame game;
  game.nextTag = tag;
  for (int n : nums) game.nextNums.push_back(std::clamp(n, 1, 8));
  if (board.size() == static_cast<std::size_t>(kCellCount)) {
    game.score = score;
    game.carried1 = std::clamp(carried1, kCarriedMin, kCarriedMax);
    game.carried2 = std::clamp(carried2, kCarriedMin, kCarriedMax);
    // The move counters matter only for a record written while a move was resolving.
    if (game.nextNums.empty()) {
      game.comboCount = comboCount;
      game.comboPoints = comboPoints;
    }
    for (int n : board) game.board.push_back(std::clamp(n, 0, 8));
  }
  return game;
}

Board savedBoard(const SavedGame& game) {
  Board board{};
  if (game.board.size() == board.size())
    for (std::size_t i = 0; i < board.size(); ++i) board[i] = game.board[i];
  return board;
}

}  // namespace rules
