#pragma once
// What the end of a game settles: the coins a final score earns and the doubled score of
// the video reward.

#include <cstdint>

namespace rules {

constexpr int kMaxCoinReward = 50;
constexpr int kShareCoins = 5;

// floor(score / 100) + 1, at most 50.
int coinReward(uint64_t score);

// 2 x score in the score's own width; a score above 2^63 doubles to the largest unsigned
// 64-bit value instead of wrapping to a smaller number.
uint64_t doubledScore(uint64_t score);

}  // namespace rules
