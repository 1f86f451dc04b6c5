#include "board/rules/GameEnd.h"

#include <limits>

namespace rules {

int coinReward(uint64_t score) {
  // Compared before the +1, so no score can overflow the sum.
  const uint64_t hundreds = score / 100;
  return hundreds >= static_cast<uint64_t>(kMaxCoinReward - 1) ? kMaxCoinReward : static_cast<int>(hundreds) + 1;
}

uint64_t doubledScore(uint64_t score) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  return score > kMax / 2 ? kMax : score * 2;
}

}  // namespace rules
