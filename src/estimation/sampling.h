#pragma once

#include <bitset>
#include <cstdint>

#include "base/extended.h"

namespace estimation {

using base::Extended;

// The run's state variables. They are owned by whoever runs estimations (the window module keeps
// them at module level, as the run has always had them); the run reaches them through this.
struct RunVariables {
  std::int32_t& N;
  std::int32_t& M;
  std::int32_t& I;
  double& X;
  double& Y;
};

// The field the dots can fall on: columns 0..199, rows 100..199 of the picture. Marking is
// idempotent and nothing looks at the picture during a run, so a run may collect its dots here
// and hand them to the picture once, at the end.
inline constexpr int kFieldColumns = 200;
inline constexpr int kFieldRows = 100;
inline constexpr int kFieldTopRow = 100;

class DotField {
 public:
  void Mark(int column, int row) { bits_.set(Index(column, row)); }
  bool Marked(int column, int row) const { return bits_.test(Index(column, row)); }
  bool Full() const { return bits_.all(); }
  std::size_t Count() const { return bits_.count(); }
  bool operator==(const DotField&) const = default;

 private:
  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - kFieldTopRow) * kFieldColumns + column);
  }
  std::bitset<kFieldColumns * kFieldRows> bits_;
};

// Picture column and row of a point's dot.
int DotColumn(double X);
int DotRow(double Y);

// Y > 0 and |X| + |Y| <= 100, the sum formed and compared in extended precision.
bool IsHit(double X, double Y);

// The plain sampling loop, one Random call per coordinate. It is the reference that every faster
// engine must match exactly: M, I, X, Y, the dots and the generator state it leaves.
void SampleReference(RunVariables& v, DotField& dots);

// S = 2M / N in extended precision. 0/0 raises EInvalidOp; a negative N gives a negative zero.
Extended Estimate(std::int32_t M, std::int32_t N);

}  // namespace estimation
