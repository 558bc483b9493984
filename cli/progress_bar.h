#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace cli {

// --progress, --no-progress, or neither: a bar only where it helps.
enum class ProgressMode { kAuto, kOn, kOff };

// How far the work is: points sampled of all the runs' points, and for repeated runs the runs
// finished of their number (runs_total 0 for a single run).
struct ProgressState {
  std::int64_t points_done = 0;
  std::int64_t points_total = 0;
  std::int64_t runs_done = 0;
  std::int64_t runs_total = 0;
  double seconds = 0;  // since the work began
};

// The bar's one line, narrower than `columns` (80 when 0): the share done, what is done of the
// total, the rate and the time left, e.g.
// "mcarea-cli: [#######.............]  35%  350 M of 1 G points  171 M/s  0:03 left".
std::string ProgressLine(const ProgressState& state, int columns);

// Whether the bar is to be drawn now, once not yet drawn: always for kOn, never for kOff; for
// kAuto only on a terminal and only for work that will take more than about two seconds, as
// judged from the share done so far.
bool ProgressWanted(ProgressMode mode, bool terminal, const ProgressState& state);

// What the work tells the bar as it goes, from any thread: the totals once they are known (N is
// read by the run itself), and the counts so far.
struct WorkProgress {
  std::atomic<std::int64_t> points_total{0}, points_done{0};
  std::atomic<std::int64_t> runs_total{0}, runs_done{0};  // 0 and 0 for a single run
};

// The bar on standard error for the while it lives: a thread of its own reads the counters the
// work adds to, redraws the line at most ten times a second once the totals are known, and
// clears it when stopped.
class ProgressBar {
 public:
  explicit ProgressBar(ProgressMode mode);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  WorkProgress& Progress() { return progress_; }

  // Ends the drawing and clears the line, before anything else is written.
  void Stop();

 private:
  void Draw();

  ProgressMode mode_;
  WorkProgress progress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace cli
