// The saved-game reader on arbitrary text: never crashes, and whatever it accepts writes
// back to a record that reads the same and is written the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/rules/SavedGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<rules::SavedGame> game = rules::parseSavedGame(text);
  if (!game) return 0;
  const bool shapeOk = (game->board.empty() || game->board.size() == 37) &&
                       game->nextNums.size() <= 2 && game->carried1 >= 10 &&
                       game->carried1 <= 800 && game->carried2 >= 10 && game->carried2 <= 800;
  if (!shapeOk) std::abort();
  for (int n : game->board)
    if (n < 0 || n > 8) std::abort();
  for (int n : game->nextNums)
    if (n < 1 || n > 8) std::abort();
  const std::string written = rules::formatSavedGame(*game);
  const std::optional<rules::SavedGame> again = rules::parseSavedGame(written);
  if (!again || *again != *game) std::abort();
  if (rules::formatSavedGame(*again) != written) std::abort();
  return 0;
}
