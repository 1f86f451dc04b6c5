#pragma once
// Random draws that deal the same game from the same seeds on every standard library: the
// standard's minimal-standard engine, and the few distributions the game uses written out
// by hand (the library's own distributions differ between libraries).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>

namespace rules {

// Park-Miller minimal standard (std::minstd_rand): state <- 48271 * state mod 2147483647;
// output is the new state. State 1 until seeded.
class MinStd {
 public:
  MinStd() = default;
  explicit MinStd(uint32_t seedValue) { seed(seedValue); }

  // state <- r mod 2147483647, or 1 when that is 0 (so every 32-bit value is a valid seed).
  void seed(uint32_t r) { engine_.seed(r); }
  // Advances and returns the new state, a value in 1..2147483646.
  uint32_t next() { return static_cast<uint32_t>(engine_()); }
  uint64_t state() const;

 private:
  std::minstd_rand engine_;
};

// ((second - 1) * 2147483646 + (first - 1)) / 2147483646^2 from two successive outputs,
// in [0, 1) (a sum that rounds up to 1 is returned as the largest double below 1).
double uniformReal(MinStd& engine);

// The most trials a binomial draw takes: C(63, k) is exact in 64 bits. Tile numbers only
// go to 8, so the cap never shows in a game.
constexpr int kMaxTrials = 63;

// 1 + a binomial draw of n - 1 fair trials (at most kMaxTrials), by the walk outward
// from the mode, whose probability is computed exactly. n < 2 returns 1 without
// touching the engine. Result always in 1..max(n, 1).
int randomNum(int n, MinStd& engine);
// The same draw from the process-wide tile engine.
int randomNum(int n);

// randomNum's walk for a given uniform value u in [0, 1): a count of t fair trials, 0..t
// (t above kMaxTrials counts as kMaxTrials).
int binomialFromUniform(int t, double u);
// weightedDraw's search for a given uniform value u.
int weightedIndex(const double* weights, int count, double u);

// Index drawn from non-negative weights: the number of leading cumulative normalised
// sums (over all weights but the last) that are <= one uniformReal. Always draws, even
// when the answer is forced; all-zero weights give 0.
int weightedDraw(MinStd& engine, const double* weights, int count);
int weightedDraw(MinStd& engine, std::initializer_list<double> weights);

// Uniform integer in lo..hi (lo <= hi) by rejection: the engine's 2147483646 outputs are
// cut into hi - lo + 1 equal buckets and outputs past the last whole bucket are redrawn.
int uniformInt(MinStd& engine, int lo, int hi);

// The process-wide engine for tile numbers. On first use it is seeded from the seed source
// (state 1 when none is set). The application touches it once at launch, before any scene
// seeds its own engine, so that the random source is read in that order.
MinStd& sharedEngine();
// Where the shared engine's seed comes from (the scene side passes the platform's random
// source). Takes effect at the next first use.
void setSharedSeedSource(std::function<uint32_t()> source);
// Forgets the shared engine's seeding so its next use seeds again (tests, new process state).
void resetSharedEngine();

}  // namespace rules
