#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "board/rules/Random.h"

namespace rules {
namespace {

// Hand arithmetic used below (M = 2147483647, R = M - 1 = 2147483646):
//  seed 1:     outputs 48271; 48271^2 = 2330089441 - M = 182605794;
//              48271 * 182605794 = 8814564282174 - 4104 M = 1291394886.
//  seed M - 1 (that is -1): outputs M - 48271 = 2147435376, M - 182605794 = 1964877853,
//              M - 1291394886 = 856088761.
//  U(seed 1)     = (182605793 R + 48270) / R^2      ~ 0.0850324 (just above 182605793 / R)
//  U(seed M - 1) = (1964877852 R + 2147435375) / R^2 ~ 0.9149676
constexpr uint32_t kMinusOne = 2147483646;

TEST(Random, EngineStepsAndSeedsLikeTheMinimalStandard) {
  MinStd fresh;
  EXPECT_EQ(fresh.state(), 1u);
  EXPECT_EQ(fresh.next(), 48271u);
  EXPECT_EQ(fresh.next(), 182605794u);
  EXPECT_EQ(fresh.next(), 1291394886u);

  MinStd minusOne(kMinusOne);
  EXPECT_EQ(minusOne.next(), 2147435376u);
  EXPECT_EQ(minusOne.next(), 1964877853u);
  EXPECT_EQ(minusOne.next(), 856088761u);

  // Seeds are taken mod M, and a remainder of 0 becomes 1.
  struct Seed { uint32_t r; uint64_t state; };
  for (Seed s : {Seed{0, 1}, Seed{2147483647u, 1}, Seed{2147483648u, 1}, Seed{4294967295u, 1},
                 Seed{4294967294u, 1}, Seed{kMinusOne, kMinusOne}, Seed{12345, 12345}}) {
    EXPECT_EQ(MinStd(s.r).state(), s.state) << s.r;
  }
  // 4294967294 = 2M exactly, so it too restarts from 1.

  // Long run against the standard library's engine of the same definition.
  std::minstd_rand reference(987654321u);
  MinStd ours(987654321u);
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(ours.next(), reference()) << "step " << i;
}

TEST(Random, UniformValueCombinesTwoOutputsFirstAsLowPart) {
  // Exact bits, the same on every processor: the product is rounded before the sum
  // (a fused multiply-add would round once and differ in the last bit).
  MinStd one(1);
  EXPECT_EQ(uniformReal(one), 0x1.5c4afc25715b1p-4);  // (182605793 R + 48270) / R^2
  EXPECT_EQ(one.state(), 182605794u);  // exactly two outputs used
  MinStd minusOne(kMinusOne);
  EXPECT_EQ(uniformReal(minusOne), 0x1.d476a07b51d4ap-1);  // ~0.9149676

  // About a quarter of the values would change their last bit if fused.
  MinStd e(20240601u), copy(20240601u);
  for (int i = 0; i < 20000; ++i) {
    const double first = copy.next() - 1.0;
    volatile double high = (copy.next() - 1.0) * 2147483646.0;  // stored: rounded on its own
    const double expected = (first + high) / (2147483646.0 * 2147483646.0);
    ASSERT_EQ(uniformReal(e), expected) << "value " << i;
  }
}

TEST(Random, BinomialBoundsLieExactlyOnMultiplesOfTheTrialProbability) {
  // The walk's order and the cumulative counts out of 2^t at which each draw ends.
  // Each bound itself already gives the next draw, one ulp below it the draw before:
  // only exact probabilities (C(t,k) / 2^t, no lgamma) put every bound in its place.
  struct Case { int t; std::vector<int> order; std::vector<int> bounds; };
  const Case cases[] = {
      {1, {1, 0}, {1}},
      {2, {1, 0, 2}, {2, 3}},
      {3, {2, 1, 3, 0}, {3, 6, 7}},
      {4, {2, 1, 3, 0, 4}, {6, 10, 14, 15}},
      {5, {3, 2, 4, 1, 5, 0}, {10, 20, 25, 30, 31}},
      {6, {3, 2, 4, 1, 5, 0, 6}, {20, 35, 50, 56, 62, 63}},
      {7, {4, 3, 5, 2, 6, 1, 7, 0}, {35, 70, 91, 112, 119, 126, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("t " + std::to_string(c.t));
    const double whole = std::ldexp(1.0, c.t);
    EXPECT_EQ(binomialFromUniform(c.t, 0.0), c.order.front());
    EXPECT_EQ(binomialFromUniform(c.t, std::nextafter(1.0, 0.0)), c.order.back());
    for (size_t i = 0; i < c.bounds.size(); ++i) {
      const double bound = c.bounds[i] / whole;
      EXPECT_EQ(binomialFromUniform(c.t, std::nextafter(bound, 0.0)), c.order[i]) << c.bounds[i];
      EXPECT_EQ(binomialFromUniform(c.t, bound), c.order[i + 1]) << c.bounds[i];
    }
  }
}

TEST(Random, BinomialWalkIntervalsForSevenTrials) {
  // t = 7: the mode is floor(8 * 0.5) = 4 with C(7,4)/128 = 35/128. The walk then takes, in
  // turn, 3 (35), 5 (21), 2 (21), 6 (7), 1 (7), 7 (1), 0 (1), each out of 128, so the
  // cumulative bounds are 35, 70, 91, 112, 119, 126, 127, 128 (/128).
  struct Case { double u; int draw; };
  const Case cases[] = {{0.0, 4},          {34.99 / 128, 4}, {35.01 / 128, 3}, {69.99 / 128, 3},
                        {70.01 / 128, 5},  {90.99 / 128, 5}, {91.01 / 128, 2}, {111.9 / 128, 2},
                        {112.1 / 128, 6},  {118.9 / 128, 6}, {119.1 / 128, 1}, {125.9 / 128, 1},
                        {126.1 / 128, 7},  {126.9 / 128, 7}, {127.1 / 128, 0}, {0.9999999, 0}};
  for (const Case& c : cases) EXPECT_EQ(binomialFromUniform(7, c.u), c.draw) << c.u;
  // One trial: the mode is 1 with probability 1/2; below it 1, above it 0.
  EXPECT_EQ(binomialFromUniform(1, 0.49), 1);
  EXPECT_EQ(binomialFromUniform(1, 0.51), 0);
  // The sliver left by rounding just below 1 still ends inside 0..t, up to the cap.
  const double top = std::nextafter(1.0, 0.0);
  for (int t = 1; t <= kMaxTrials; ++t) {
    const int d = binomialFromUniform(t, top);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, t);
  }
}

TEST(Random, BinomialWalkGivesTheBinomialLaw) {
  // An even grid of uniform values gives each count its probability C(t,k) / 2^t.
  const int grid = 128 * 1000;
  for (int t : {1, 4, 7}) {
    std::vector<int> counts(t + 1, 0);
    for (int i = 0; i < grid; ++i) ++counts[binomialFromUniform(t, (i + 0.5) / grid)];
    double choose = 1.0;
    for (int k = 0; k <= t; ++k) {
      EXPECT_NEAR(counts[k], grid * choose / std::ldexp(1.0, t), 1.0) << "t " << t << " k " << k;
      choose = choose * (t - k) / (k + 1);
    }
  }
}

TEST(Random, RandomNumPinnedForFixedSeeds) {
  struct Case { uint32_t seed; int n; int num; };
  const Case cases[] = {
      {1, 8, 5},          // U 0.085 < 35/128: the mode 4, plus 1
      {kMinusOne, 8, 7},  // U 0.915 in [112/128, 119/128): 6, plus 1
      {1, 2, 2},          // t = 1: U < 1/2 is the mode 1
      {kMinusOne, 2, 1},  // U > 1/2: 0
      {1, 3, 2},          // t = 2: U < 1/2 is the mode 1
      {kMinusOne, 3, 3},  // after the mode (1/2) the walk takes 0 (to 3/4), then 2 (to 1): 2
  };
  for (const Case& c : cases) {
    MinStd e(c.seed);
    EXPECT_EQ(randomNum(c.n, e), c.num) << "seed " << c.seed << " n " << c.n;
    EXPECT_EQ(e.state(), c.seed == 1 ? 182605794u : 1964877853u) << "two outputs per draw";
  }
  for (int n : {1, 0, -5}) {
    MinStd e(1);
    EXPECT_EQ(randomNum(n, e), 1);
    EXPECT_EQ(e.state(), 1u) << "no draw below 2";
  }
  // Past the cap the draw takes 63 trials: U 0.085 is below the mode's C(63,32) / 2^63
  // (about 0.0993), so 32, plus 1.
  MinStd e(1);
  EXPECT_EQ(randomNum(1000000, e), 33);
}

TEST(Random, WeightedDrawCountsCumulativeSumsAtOrBelowTheValue) {
  struct Case { std::vector<double> w; double u; int k; };
  const Case cases[] = {
      {{3, 7}, 0.299, 0},   {{3, 7}, 0.3, 1},     {{3, 0}, 0.9999, 0}, {{1, 1, 1}, 0.33, 0},
      {{1, 1, 1}, 0.34, 1}, {{1, 1, 1}, 0.67, 2}, {{1, 0, 1}, 0.49, 0}, {{1, 0, 1}, 0.5, 2},
      {{0, 1, 1}, 0.0, 1},  {{0, 1, 1}, 0.5, 2},  {{0, 0, 1}, 0.0, 2},  {{0, 0, 0}, 0.7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(weightedIndex(c.w.data(), int(c.w.size()), c.u), c.k) << c.u;

  // A forced answer still takes its two outputs.
  MinStd e(1);
  EXPECT_EQ(weightedDraw(e, {3.0, 0.0}), 0);
  EXPECT_EQ(e.state(), 182605794u);
  MinStd low(1), high(kMinusOne);
  EXPECT_EQ(weightedDraw(low, {3.0, 7.0}), 0);   // U 0.085 < 0.3
  EXPECT_EQ(weightedDraw(high, {3.0, 7.0}), 1);  // U 0.915
}

TEST(Random, UniformIntBucketsAndRejection) {
  // 12 values: buckets of floor(R / 12) = 178956970; r = output - 1.
  MinStd a(1), b(kMinusOne);
  EXPECT_EQ(uniformInt(a, 0, 11), 0);   // 48270 / 178956970
  EXPECT_EQ(uniformInt(b, 0, 11), 11);  // 2147435375 / 178956970 = 11.9997
  EXPECT_EQ(uniformInt(b, 5, 5), 5);
  // 2^30 values: buckets of 1 and everything from 2^30 up is redrawn. Seed -1 rejects
  // 2147435375 and 1964877852 and accepts 856088760.
  MinStd c(kMinusOne);
  EXPECT_EQ(uniformInt(c, 0, 1073741823), 856088760);
  EXPECT_EQ(c.state(), 856088761u);
  MinStd d(1);
  EXPECT_EQ(uniformInt(d, 10, 10 + 1073741823), 10 + 48270);
}

TEST(Random, SharedEngineSeedsOnceFromItsSource) {
  int reads = 0;
  setSharedSeedSource([&reads] {
    ++reads;
    return kMinusOne;
  });
  resetSharedEngine();
  EXPECT_EQ(randomNum(1), 1);
  EXPECT_EQ(reads, 0) << "randomNum below 2 does not touch the engine";
  EXPECT_EQ(randomNum(8), 7);  // the seed -1 draw pinned above
  EXPECT_EQ(sharedEngine().state(), 1964877853u);
  EXPECT_EQ(reads, 1);
  resetSharedEngine();
  setSharedSeedSource(nullptr);
  EXPECT_EQ(sharedEngine().state(), 1u) << "without a source the engine starts from 1";
}

}  // namespace
}  // namespace rules
