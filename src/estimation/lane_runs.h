// Runs side by side: each lane of a vector is one seeded run, word k of lane l's generator at
// state[k * lanes + l], so that seeding, regeneration, tempering and the test are the very steps
// of one run applied to all lanes at once. Included by the kernels only, each giving its
// instruction set's primitives as a struct (see SampleLanes) and compiling these loops for it.
// An x86 kernel includes this under its `#pragma GCC target`, after every other header, so that
// nothing but these loops is compiled for its instruction set: they use no library template.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "estimation/sampling_kernels.h"

namespace estimation::lane_runs {

// The primitives, on vectors V of Ops::kLanes words:
//   Set(u), Load(p), Store(p, v) (p aligned to the vector), Add, Sub, Xor, Mul (low 32 bits);
//   SeedNext(x, i): 1812433253 * (x ^ (x >> 30)) + i;
//   Twist(a, b, op): the regeneration of one word (a the word, b the next, op the one 397 on);
//   Temper(y); Column(word), Row(word): ScaleWord by 200 and by 100;
//   Hits(column, row): all ones in the lanes whose point is a hit, else zero.

// Two vectors of Ops for every word: twice the lanes, and two independent chains for each step
// (the seeding's multiplies above all), where the machine has the registers for them.
template <typename Ops>
struct Doubled {
  using Half = typename Ops::V;
  struct V {
    Half a, b;
  };
  static constexpr int kLanes = 2 * Ops::kLanes;
  static V Set(std::uint32_t u) { return {Ops::Set(u), Ops::Set(u)}; }
  static V Load(const std::uint32_t* p) { return {Ops::Load(p), Ops::Load(p + Ops::kLanes)}; }
  static void Store(std::uint32_t* p, V v) {
    Ops::Store(p, v.a);
    Ops::Store(p + Ops::kLanes, v.b);
  }
  static V Add(V x, V y) { return {Ops::Add(x.a, y.a), Ops::Add(x.b, y.b)}; }
  static V Sub(V x, V y) { return {Ops::Sub(x.a, y.a), Ops::Sub(x.b, y.b)}; }
  static V Mul(V x, V y) { return {Ops::Mul(x.a, y.a), Ops::Mul(x.b, y.b)}; }
  static V SeedNext(V x, V i) { return {Ops::SeedNext(x.a, i.a), Ops::SeedNext(x.b, i.b)}; }
  static V Twist(V x, V y, V op) {
    return {Ops::Twist(x.a, y.a, op.a), Ops::Twist(x.b, y.b, op.b)};
  }
  static V Temper(V y) { return {Ops::Temper(y.a), Ops::Temper(y.b)}; }
  static V Column(V w) { return {Ops::Column(w.a), Ops::Column(w.b)}; }
  static V Row(V w) { return {Ops::Row(w.a), Ops::Row(w.b)}; }
  static V Hits(V column, V row) {
    return {Ops::Hits(column.a, row.a), Ops::Hits(column.b, row.b)};
  }
};

// Regenerates word k of the block in place, from its next word and the word `op` (397 on, or the
// new word 227 back), as RegenerateBlock does; gives the new word.
template <typename Ops>
inline typename Ops::V Regenerated(std::uint32_t* s, int k, int next, int op) {
  constexpr int L = Ops::kLanes;
  const typename Ops::V fresh =
      Ops::Twist(Ops::Load(s + k * L), Ops::Load(s + next * L), Ops::Load(s + op * L));
  Ops::Store(s + k * L, fresh);
  return fresh;
}

// Tests one point of each lane from its two untempered words; marks its cell in the lane's
// bitmap when there are bitmaps.
template <typename Ops>
inline typename Ops::V Visit(typename Ops::V column_word, typename Ops::V row_word,
                             typename Ops::V counts, LaneCells* cells) {
  constexpr int L = Ops::kLanes;
  const typename Ops::V column = Ops::Column(Ops::Temper(column_word));
  const typename Ops::V row = Ops::Row(Ops::Temper(row_word));
  if (cells != nullptr) {
    alignas(64) std::uint32_t index[L];
    Ops::Store(index, Ops::Add(Ops::Mul(row, Ops::Set(200u)), column));
    for (int l = 0; l < L; ++l) {
      cells->bits[l][index[l] >> 6] |= std::uint64_t{1} << (index[l] & 63u);
    }
  }
  return Ops::Sub(counts, Ops::Hits(column, row));
}

// Regenerates the block and tests its first `points` points (all 312, or those the run still
// has), each pair of words as soon as it is new (the column word first: the row word's
// regeneration must not come before it). Ascending, in place: word k < 227 takes its
// operand 397 on (old), a later one the new word 227 back, the last the new first word as its
// next. The rest of a block the run does not reach is never regenerated.
template <typename Ops>
inline typename Ops::V SampleBlock(std::uint32_t* s, int points, typename Ops::V counts,
                                   LaneCells* cells) {
  int p = 0;
  for (const int end = points < 113 ? points : 113; p < end; ++p) {
    const int k = 2 * p;
    const typename Ops::V column = Regenerated<Ops>(s, k, k + 1, k + 397);
    counts = Visit<Ops>(column, Regenerated<Ops>(s, k + 1, k + 2, k + 398), counts, cells);
  }
  if (p == 113 && p < points) {
    const typename Ops::V column = Regenerated<Ops>(s, 226, 227, 623);
    counts = Visit<Ops>(column, Regenerated<Ops>(s, 227, 228, 0), counts, cells);
    ++p;
  }
  for (const int end = points < 311 ? points : 311; p < end; ++p) {
    const int k = 2 * p;
    const typename Ops::V column = Regenerated<Ops>(s, k, k + 1, k - 227);
    counts = Visit<Ops>(column, Regenerated<Ops>(s, k + 1, k + 2, k - 226), counts, cells);
  }
  if (p == 311 && p < points) {
    const typename Ops::V column = Regenerated<Ops>(s, 622, 623, 395);
    counts = Visit<Ops>(column, Regenerated<Ops>(s, 623, 0, 396), counts, cells);
  }
  return counts;
}

// Adds the points sampled since the last report to the caller's counter.
inline void Report(LaneWorkspace& work, std::int64_t& points) {
  if (work.points_done != nullptr && points > 0) {
    work.points_done->fetch_add(points * work.counted_lanes, std::memory_order_relaxed);
  }
  points = 0;
}

// The runs with the seeds first_seed, first_seed + 1, ... (modulo 2^32) in the lanes, n >= 1
// points each, as a fresh process's run with that seed draws them.
template <typename Ops>
inline void SampleLanes(std::uint32_t first_seed, std::int32_t n, LaneWorkspace& work,
                        LaneCounts& out, bool count_cells) {
  constexpr int L = Ops::kLanes;
  static_assert(L <= kMaxLanes);
  using V = typename Ops::V;
  std::uint32_t* s = work.state;
  alignas(64) std::uint32_t lane_values[L];
  for (int l = 0; l < L; ++l) lane_values[l] = first_seed + static_cast<std::uint32_t>(l);
  V x = Ops::Load(lane_values);
  Ops::Store(s, x);
  for (int i = 1; i < kStateWords; ++i) {
    x = Ops::SeedNext(x, Ops::Set(static_cast<std::uint32_t>(i)));
    Ops::Store(s + i * L, x);
  }
  LaneCells* cells = count_cells ? &work.cells : nullptr;
  if (cells != nullptr) std::memset(cells->bits, 0, sizeof cells->bits[0] * L);

  V counts = Ops::Set(0u);
  constexpr int kBlockPoints = kStateWords / 2;
  std::int64_t unreported = 0;
  for (std::int32_t left = n, blocks = 1; left > 0; ++blocks) {
    const int points = left < kBlockPoints ? static_cast<int>(left) : kBlockPoints;
    counts = SampleBlock<Ops>(s, points, counts, cells);
    left -= points;
    unreported += points;
    if (blocks % kWatchBlocks != 0) continue;
    Report(work, unreported);
    if (work.stop != nullptr && work.stop->load(std::memory_order_relaxed)) break;
  }
  Report(work, unreported);
  Ops::Store(lane_values, counts);
  for (int l = 0; l < L; ++l) {
    out.hits[l] = lane_values[l];
    if (cells == nullptr) continue;
    int marked = 0;
    for (const std::uint64_t bits : cells->bits[l]) marked += __builtin_popcountll(bits);
    out.cells_hit[l] = marked;
  }
}

}  // namespace estimation::lane_runs
