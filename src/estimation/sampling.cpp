#include "estimation/sampling.h"

#include <cmath>

#include "base/errors.h"
#include "estimation/random_source.h"

namespace estimation {

namespace {

// The quotient rounded once; not inlined into Estimate, so that it is made after the precision is
// set there.
[[gnu::noinline]] Extended Quotient(Extended dividend, Extended divisor) {
  return dividend / divisor;
}

// X first, then Y: the two draws of one sample point.
void DrawSamplePoint(double& X, double& Y) {
  X = static_cast<double>(Random(200) - 100);
  Y = static_cast<double>(Random(100));
}

}  // namespace

int DotColumn(double X) {
  return static_cast<int>(std::nearbyint(X)) + 100;
}
int DotRow(double Y) {
  return static_cast<int>(std::nearbyint(Y)) + 100;
}

bool IsHit(double X, double Y) {
  const Extended threshold = Extended::FromInteger(100);
  const Extended sum = Abs(Extended::FromDouble(X)) + Abs(Extended::FromDouble(Y));
  return Y > 0 && sum <= threshold;
}

void SampleReference(RunVariables& v, DotField& dots) {
  v.I = 1;
  const std::int32_t bound = v.N;
  for (std::int32_t i = 1; i <= bound; ++i) {
    v.I = i;
    DrawSamplePoint(v.X, v.Y);
    dots.Mark(DotColumn(v.X), DotRow(v.Y));
    if (IsHit(v.X, v.Y)) ++v.M;
  }
}

Extended Estimate(std::int32_t M, std::int32_t N) {
  // 2M leaves the 32-bit range once M reaches 2^30, so it is formed in 64 bits; both operands
  // then convert exactly to extended precision and the quotient is rounded once.
  const Extended twice = Extended::FromInteger(2 * static_cast<std::int64_t>(M));
  const Extended count = Extended::FromInteger(N);
  // Both operands are exact whole numbers, so the one invalid division they can make is 0/0: it
  // is told from them, not from the floating-point flags, which not every target has (and which
  // the software type never sets).
  if (M == 0 && N == 0) throw base::EInvalidOp();
  [[maybe_unused]] const Extended::PrecisionScope precision;
  return Quotient(twice, count);
}

}  // namespace estimation
