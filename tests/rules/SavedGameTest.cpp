/*
 * Checks the text form of a saved game in both directions. A record has eight fields split by
 * seven bars: score, step count, pending points, two carried values, the tray tag, the tray
 * numbers and the board, the last two being comma lists. Parsing either rejects the whole record
 * or returns a game whose values have been brought into range, and a parsed game must survive
 * being written and read again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rules/SavedGame.h"

namespace rules {
namespace {

// Writes the board field, with a comma after the last cell as well. The count can differ from 37
// to build boards of the wrong size; tile indexes must stay below it.
std::string cells(const std::vector<std::pair<int, int>>& tiles, int count = 37) {
  std::vector<int> b(count, 0);
  for (auto [c, n] : tiles) b[c] = n;
  std::string s;
  for (int n : b) s += std::to_string(n) + ",";
  return s;
}

// The same tiles as the number list that a parsed game holds, fixed at 37 entries so that it
// matches a full board.
std::vector<int> boardList(const std::vector<std::pair<int, int>>& tiles) {
  std::vector<int> b(37, 0);
  for (auto [c, n] : tiles) b[c] = n;
  return b;
}

TEST(SavedGame, TheDocumentedExampleBothWays) {
  const std::string text =
      "30|0|0|10|10|0|3,|2,1,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,8,";
  // The 18 characters up to the seventh bar plus 37 cells of two characters each make 92.
  EXPECT_EQ(text.size(), 92u);
  SavedGame g;
  g.score = 30;
  g.nextNums = {3};
  g.board = boardList({{0, 2}, {1, 1}, {5, 2}, {18, 3}, {36, 8}});
  EXPECT_EQ(formatSavedGame(g), text);
  const std::optional<SavedGame> parsed = parseSavedGame(text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, g);
  EXPECT_EQ(savedBoard(*parsed)[36], 8);
  EXPECT_EQ(savedBoard(*parsed)[18], 3);
  // A game without any board list must still convert, and gives an empty board.
  EXPECT_EQ(savedBoard(SavedGame{}), Board{});
}

TEST(SavedGame, RoundTripsBetweenAndDuringMoves) {
  SavedGame between;
  between.score = 18446744073709551615ull;
  between.carried1 = 10;
  between.carried2 = 800;
  between.nextTag = 120;
  between.nextNums = {4, 7};
  between.board = boardList({{3, 8}, {17, 1}, {35, 6}});
  SavedGame during = between;
  // An empty tray marks a record taken during a move. The counters survive reading only in that
  // state, so the tray is cleared before they are set.
  during.nextTag = 0;
  during.nextNums.clear();
  during.comboCount = 3;
  during.comboPoints = 42;
  for (const SavedGame& g : {between, during, SavedGame{}}) {
    const std::optional<SavedGame> back = parseSavedGame(formatSavedGame(g));
    ASSERT_TRUE(back.has_value()) << formatSavedGame(g);
    EXPECT_EQ(*back, g) << formatSavedGame(g);
  }
}

TEST(SavedGame, RestoreRulesOfValidRecords) {
  struct Case {
    const char* name;
    std::string text;
    SavedGame expected;
  };
  // Takes its arguments in the order of the record's fields, so an expected game can be read
  // against its text from left to right.
  auto game = [](uint64_t score, int count, uint64_t points, int c1, int c2, int tag,
                 std::vector<int> nums, std::vector<int> board) {
    SavedGame g;
    g.score = score;
    g.comboCount = count;
    g.comboPoints = points;
    g.carried1 = c1;
    g.carried2 = c2;
    g.nextTag = tag;
    g.nextNums = std::move(nums);
    g.board = std::move(board);
    return g;
  };
  // A valid board with no tiles is a list of 37 zeros, which differs from the empty list left when
  // the cell count is wrong.
  const std::vector<int> empty37(37, 0);
  // Values that parse but lie outside the game's range are repaired: carried values are held to
  // 10..800, so 0 becomes 10 and 5000 becomes 800. A board of 36 or 38 cells drops the score,
  // counters and carried values, and keeps only the tray numbers and their tag.
  const Case cases[] = {
      {"counters of a record taken between moves are dropped",
       "50|2|15|10|10|60|1,2,|" + cells({{4, 3}}), game(50, 0, 0, 10, 10, 60, {1, 2}, boardList({{4, 3}}))},
      {"counters of a record taken during a move are kept",
       "50|2|15|10|10|0||" + cells({{4, 3}}), game(50, 2, 15, 10, 10, 0, {}, boardList({{4, 3}}))},
      {"carried values are clamped", "0|0|0|0|5000|0|1,|" + cells({}),
       game(0, 0, 0, 10, 800, 0, {1}, empty37)},
      {"board numbers above 8 give 8, zero and below leave the cell empty",
       "0|0|0|10|10|0|2,|" + cells({{0, 9}, {1, -3}, {2, 123}}),
       game(0, 0, 0, 10, 10, 0, {2}, boardList({{0, 8}, {2, 8}}))},
      {"tray numbers of 1 or less give 1s, above 8 give 8s", "0|0|0|10|10|0|0,99,|" + cells({}),
       game(0, 0, 0, 10, 10, 0, {1, 8}, empty37)},
      {"36 cells: nothing but the tray piece", "70|1|9|20|30|120|3,4,|" + cells({{0, 5}}, 36),
       game(0, 0, 0, 10, 10, 120, {3, 4}, {})},
      {"38 cells: the same", "70|1|9|20|30|0||" + cells({}, 38), game(0, 0, 0, 10, 10, 0, {}, {})},
      {"empty pieces of the lists are skipped and the last comma is optional",
       "5|0|0|10|10|0|,3,,|" + cells({{36, 2}}).substr(0, cells({{36, 2}}).size() - 1) + ",,",
       game(5, 0, 0, 10, 10, 0, {3}, boardList({{36, 2}}))},
      {"the tutorial's hand-over", "0|0|0|0|0|0||" + cells({{11, 3}}),
       game(0, 0, 0, 10, 10, 0, {}, boardList({{11, 3}}))},
      {"leading zeros are still decimal", "007|0|0|0100|10|0|03,|" + cells({}),
       game(7, 0, 0, 100, 10, 0, {3}, empty37)},
      {"the largest values that fit", "18446744073709551615|18|18446744073709551615|"
       "-2147483648|2147483647|0||" + cells({}),
       game(18446744073709551615ull, 18, 18446744073709551615ull, 10, 800, 0, {}, empty37)},
  };
  for (const Case& c : cases) {
    const std::optional<SavedGame> g = parseSavedGame(c.text);
    // Has to stop the test on a rejected record, because the next line dereferences the result.
    ASSERT_TRUE(g.has_value()) << c.name;
    EXPECT_EQ(*g, c.expected) << c.name;
    // Whatever was read writes back to a record that reads the same.
    EXPECT_EQ(parseSavedGame(formatSavedGame(*g)), g) << c.name;
  }
}

TEST(SavedGame, DamagedRecordsAreNoSavedGame) {
  // A good board is appended to most of the records, so that only the named fault can be the
  // reason for rejecting them.
  const std::string board = cells({{0, 2}});
  // A number too large for its type rejects the record, while one that fits the type but not the
  // game is clamped. A bad list piece rejects it even when the cell count is wrong too, as in the
  // three-cell board. The NUL case passes its length, 15 characters of fields plus 2, because a
  // string built from the bare literal would end at the NUL.
  const std::string cases[] = {
      "",
      "garbage",
      "1|2|3|4|5|6|",                          // cut short: six bars
      "0|0|0|10|10|0",                         // no bar after field 6 or 7
      "|0|0|10|10|0||" + board,                // empty score
      "0||0|10|10|0||" + board,                // empty count
      "0|0|0|10|10|||" + board,                // empty tag
      "x|0|0|10|10|0||" + board,               // not a number
      "1.5|0|0|10|10|0||" + board,             // not an integer
      " 1|0|0|10|10|0||" + board,              // space
      "+1|0|0|10|10|0||" + board,              // sign on an unsigned field
      "-1|0|0|10|10|0||" + board,              // negative score
      "18446744073709551616|0|0|10|10|0||" + board,  // one past uint64
      "0|0|99999999999999999999|10|10|0||" + board,  // points too large
      "0|-1|0|10|10|0||" + board,              // negative move counter
      "0|2147483648|0|10|10|0||" + board,      // count past int
      "0|2147483647|0|10|10|0||" + board,      // count no move reaches (would overflow)
      "0|19|0|10|10|0||" + board,              // one step more than a move can have
      "0|0|0|2147483648|10|0||" + board,       // carried past int
      "0|0|0|10|-2147483649|0||" + board,      // carried below int
      "0|0|0|10|10|-|" + board,                // lone minus
      "0|0|0|10|10|0|1,2,3,|" + board,         // three tray tiles
      "0|0|0|10|10|0|a,|" + board,             // tray piece not a number
      "0|0|0|10|10|0|1;2,|" + board,           // wrong separator
      "0|0|0|10|10|0||" + board + "x,",        // board piece not a number
      "0|0|0|10|10|0||" + board + "|",         // an eighth bar
      "0|0|0|10|10|0||1 ,0,0,",                // space inside a piece
      std::string("0|0|0|10|10|0||\0,", 17),   // NUL byte
  };
  for (const std::string& text : cases)
    EXPECT_FALSE(parseSavedGame(text).has_value()) << "'" << text << "'";
}

}  // namespace
}  // namespace rules
