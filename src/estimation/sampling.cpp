#include "estimation/sampling.h"

#include <cfenv>
#include <cmath>

#include "base/errors.h"
#include "estimation/random_source.h"

namespace estimation {

namespace {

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
  const Extended kThreshold = 100.0L;
  const Extended sum = std::fabs(static_cast<Extended>(X)) + std::fabs(static_cast<Extended>(Y));
  return Y > 0 && sum <= kThreshold;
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
  const Extended twice = static_cast<Extended>(2 * static_cast<std::int64_t>(M));
  const Extended count = static_cast<Extended>(N);
  // The division is watched through the exception flags rather than by unmasking the trap, so
  // nothing about the floating-point environment outlives this function.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  volatile Extended dividend = twice;
  volatile Extended divisor = count;
  volatile Extended quotient = dividend / divisor;
  const bool invalid = std::fetestexcept(FE_INVALID) != 0;
  std::fesetenv(&saved);
  if (invalid) throw base::EInvalidOp();
  return quotient;
}

}  // namespace estimation
