#include "board/rules/Random.h"

#include <sstream>
#include <string>
#include <utility>

namespace rules {
namespace {

constexpr double kOutputs = 2147483646.0;  // number of distinct engine outputs
constexpr double kBelowOne = 0x1.fffffffffffffp-1;  // the largest double below 1

// C(t, k) / 2^t for t <= kMaxTrials: the integer is exact in 64 bits, its conversion is
// correctly rounded (exact while its odd part fits 53 bits, so for every t the game
// reaches) and the power of two divides exactly. No lgamma, exp or log, whose last bits
// differ between C libraries.
double binomialProbability(int t, int k) {
  uint64_t c = 1;  // C(t - k + i, i), split so that the product never overflows
  for (uint64_t i = 1; i <= static_cast<uint64_t>(k); ++i) {
    const uint64_t n = static_cast<uint64_t>(t - k) + i;
    c = c / i * n + c % i * n / i;
  }
  return static_cast<double>(c) / static_cast<double>(uint64_t{1} << t);
}

struct Shared {
  MinStd engine;
  bool seeded = false;
  std::function<uint32_t()> source;
};

Shared& shared() {
  static Shared instance;
  return instance;
}

}  // namespace

uint64_t MinStd::state() const {
  // The standard engine shows its state only as text.
  std::ostringstream text;
  text << engine_;
  return std::stoull(text.str());
}

double uniformReal(MinStd& engine) {
  const double first = static_cast<double>(engine.next() - 1u);
  const double second = static_cast<double>(engine.next() - 1u);
  double u = (first + second * kOutputs) / (kOutputs * kOutputs);
  if (u >= 1.0) u = kBelowOne;
  return u;
}

int binomialFromUniform(int t, double uniform) {
  if (t < 1) return 0;
  if (t > kMaxTrials) t = kMaxTrials;
  const int r0 = (t + 1) / 2;
  const double pr = binomialProbability(t, r0);
  double u = uniform - pr;
  if (u < 0) return r0;
  double pd = pr, pu = pr;
  int rd = r0, ru = r0;
  for (;;) {
    bool walked = false;
    if (rd >= 1) {
      walked = true;
      pd = pd * rd / (t - rd + 1);
      u -= pd;
      if (u < 0) return rd - 1;
    }
    if (rd > 0) --rd;
    ++ru;
    if (ru <= t) {
      walked = true;
      pu = pu * (t - ru + 1) / ru;
      u -= pu;
      if (u < 0) return ru;
    }
    // Rounding can leave a sliver of u once both tails are spent; the mode is as good as any.
    if (!walked) return r0;
  }
}

int randomNum(int n, MinStd& engine) {
  if (n < 2) return 1;
  return 1 + binomialFromUniform(n - 1, uniformReal(engine));
}

int randomNum(int n) {
  if (n < 2) return 1;
  return randomNum(n, sharedEngine());
}

int weightedIndex(const double* weights, int count, double u) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += weights[i];
  if (count <= 0 || !(sum > 0.0)) return 0;
  int result = 0;
  double cumulative = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    cumulative += weights[i] / sum;
    if (cumulative <= u) ++result;
  }
  return result;
}

int weightedDraw(MinStd& engine, const double* weights, int count) {
  return weightedIndex(weights, count, uniformReal(engine));
}

int weightedDraw(MinStd& engine, std::initializer_list<double> weights) {
  return weightedDraw(engine, weights.begin(), static_cast<int>(weights.size()));
}

int uniformInt(MinStd& engine, int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  const uint64_t outputs = static_cast<uint64_t>(kOutputs);
  if (range >= outputs) return static_cast<int>(lo + static_cast<int64_t>(engine.next() - 1u));
  const uint64_t bucket = outputs / range;
  const uint64_t past = range * bucket;
  uint64_t r;
  do {
    r = engine.next() - 1u;
  } while (r >= past);
  return static_cast<int>(lo + static_cast<int64_t>(r / bucket));
}

MinStd& sharedEngine() {
  Shared& s = shared();
  if (!s.seeded) {
    s.seeded = true;
    if (s.source) s.engine.seed(s.source());
  }
  return s.engine;
}

void setSharedSeedSource(std::function<uint32_t()> source) { shared().source = std::move(source); }

void resetSharedEngine() {
  Shared& s = shared();
  s.seeded = false;
  s.engine = MinStd();
}

}  // namespace rules
