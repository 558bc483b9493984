#pragma once

#include <atomic>
#include <cstdint>

namespace study {

// How far a study has got, for a front end that shows it from another thread while RunStudy
// works: the totals are set before the work starts, the counts grow as it goes (the points a
// chunk of a few hundred microseconds at a time, the runs of a series one by one).
struct Progress {
  std::atomic<std::int64_t> points_total{0}, points_done{0};
  std::atomic<std::int64_t> runs_total{0}, runs_done{0};  // 0 and 0 for a single run
};

}  // namespace study
