#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "study/progress.h"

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

// The bar on standard error for the while it lives: a thread of its own reads the counters the
// study adds to, redraws the line at most ten times a second once the totals are known, and
// clears it when stopped.
class ProgressBar {
 public:
  explicit ProgressBar(ProgressMode mode);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // For the study's request.
  study::Progress& Progress() { return progress_; }

  // Writes output (lines on standard output) while the bar may be drawn: where both go to the
  // terminal, the bar is taken away first and drawn again below the lines.
  void WriteAbove(const std::function<void()>& write);

  // Ends the drawing and clears the line, before anything else is written.
  void Stop();

 private:
  void Draw();
  void Clear();  // with mutex_ held

  ProgressMode mode_;
  study::Progress progress_;
  bool output_on_terminal_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string line_;  // the line on the screen, empty while there is none; under mutex_
  std::thread thread_;
};

}  // namespace cli
