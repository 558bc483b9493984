/*
 * Draws a one-line progress bar on standard error from a thread of its own, which polls the
 * study's counters. Draw takes a snapshot of them, ProgressWanted decides whether a bar is due and
 * ProgressLine lays it out. mutex_ guards line_ and stopping_; Draw holds it except while it waits
 * for the next tick, and in that gap WriteAbove can print and Stop can ask for the end.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/standard_output.h"
#include "platform/terminal.h"

namespace cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);  // ten times a second

// A count as a person reads it at a glance: whole below 10000, else three digits and k, M or G.
std::string Compact(double value) {
  char text[32] = "";
  // From 9999.5 on, "%.0f" would round to the five digits of 10000.
  if (value < 9999.5) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  const char* const units[] = {"k", "M", "G", "T"};
  double scaled = value;
  for (const char* unit : units) {
    scaled /= 1000;
    // From 999.5 on, "%.3g" would switch to 1e+03, so the next unit takes over: 999600 passes k as
    // 999.6 and comes out as "1 M". The last unit takes whatever is left.
    if (scaled < 999.5 || unit == units[3]) {
      std::snprintf(text, sizeof text, "%.3g %s", scaled, unit);
      return text;
    }
  }
  return text;
}

std::string Duration(double seconds) {
  // Rounded up, so that "0:00" does not appear while time remains: 0.2 s gives "0:01", 3661 s
  // gives "1:01:01".
  const auto whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

// The share of the work done, from the points where there are any, else from the runs.
double Fraction(const ProgressState& s) {
  double f = 0;
  if (s.points_total > 0) {
    f = static_cast<double>(s.points_done) / static_cast<double>(s.points_total);
  } else if (s.runs_total > 0) {
    f = static_cast<double>(s.runs_done) / static_cast<double>(s.runs_total);
  }
  // ProgressLine depends on this range: above 1 the unsigned width - filled would wrap round, and
  // the time left would be negative.
  return std::clamp(f, 0.0, 1.0);
}

}  // namespace

std::string ProgressLine(const ProgressState& s, int columns) {
  if (columns <= 0) columns = 80;
  const double f = Fraction(s);
  const bool runs = s.runs_total > 0;
  // Count and rate are in runs for a series, while the share f still comes from the points where
  // their total is known, so the bar also moves within a run.
  const std::int64_t done = runs ? s.runs_done : s.points_done;
  const double rate = s.seconds > 0 ? static_cast<double>(done) / s.seconds : 0;

  char percent[8];
  // Rounded down, so 100% appears only when all is done.
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(std::floor(f * 100)));
  char slow_rate[16];
  // Two digits for rates below 10, where Compact would round to a whole number and show 0.4 runs a
  // second as 0.
  std::snprintf(slow_rate, sizeof slow_rate, "%.2g", rate);
  const std::string count =
      runs ? std::to_string(done) + " of " + std::to_string(s.runs_total) + " runs"
           : Compact(static_cast<double>(done)) + " of " +
                 Compact(static_cast<double>(s.points_total)) + " points";
  const std::string speed = (rate < 10 ? std::string(slow_rate) : Compact(rate)) + "/s";
  // Assumes the pace so far holds: 10 s for a share of 0.25 leaves 10 * 0.75 / 0.25 = 30 s. With
  // nothing done there is no pace to go by.
  const std::string left = (f > 0 ? Duration(s.seconds * (1 - f) / f) : "-:--") + " left";

  // The line stays short of the last column, where a terminal would wrap it: the bar gives way
  // first, then the rate, then the time left.
  const std::size_t limit = static_cast<std::size_t>(std::max(columns - 1, 0));
  const std::string prefix = "mcarea-cli: ";
  const std::string figures[] = {std::string(percent) + "  " + count + "  " + speed + "  " + left,
                                 std::string(percent) + "  " + count + "  " + left,
                                 std::string(percent) + "  " + count, std::string(percent)};
  for (const std::string& text : figures) {
    const std::size_t used = prefix.size() + text.size();
    // The 3 are the two brackets and the space, the 10 the narrowest bar worth drawing. With 80
    // columns the limit is 79; prefix and figures of 57 characters leave a bar of 19, of which a
    // share of 0.35 fills 6.
    if (used + 3 + 10 <= limit) {
      const std::size_t width = std::min<std::size_t>(limit - used - 3, 30);
      const auto filled = static_cast<std::size_t>(std::floor(f * static_cast<double>(width)));
      std::string line = prefix;
      line += '[';
      line.append(filled, '#');
      line.append(width - filled, '.');
      line += "] ";
      line += text;
      return line;
    }
    if (used <= limit) return prefix + text;
  }
  return (prefix + figures[3]).substr(0, limit);
}

bool ProgressWanted(ProgressMode mode, bool terminal, const ProgressState& s) {
  if (mode != ProgressMode::kAuto) return mode == ProgressMode::kOn;
  if (!terminal) return false;
  if (s.seconds >= 2) return true;
  const double f = Fraction(s);
  // The time so far divided by the share estimates the whole: 0.5 s at a share of 0.2 means 2.5 s
  // and a bar, at 0.3 about 1.7 s and none yet.
  return s.seconds >= 0.5 && f > 0 && s.seconds / f > 2;
}

ProgressBar::ProgressBar(ProgressMode mode) : mode_(mode) {
  if (mode == ProgressMode::kOff) return;
  if (mode == ProgressMode::kAuto && !platform::StandardErrorIsTerminal()) return;
  output_on_terminal_ = platform::StandardOutputIsTerminal();
  try {
    thread_ = std::thread([this] { Draw(); });
  } catch (const std::system_error&) {  // no thread to be had: the work goes on without a bar
  }
}

ProgressBar::~ProgressBar() {
  Stop();
}

// May be called again, as the destructor does: the second call finds no thread to join. The flag
// is set under the mutex so that the wake-up cannot slip in between Draw's test of it and its
// wait.
void ProgressBar::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProgressBar::WriteAbove(const std::function<void()>& write) {
  if (!thread_.joinable() || !output_on_terminal_) {
    write();
    return;
  }
  // Held over the whole exchange, so Draw cannot redraw amid the output. For the same reason write
  // must not call WriteAbove or Stop, which would lock the mutex a second time.
  std::lock_guard lock(mutex_);
  if (line_.empty()) {
    write();
    return;
  }
  // Copied first, because Clear empties line_.
  const std::string line = line_;
  Clear();
  write();
  // Text still in the stdio buffer would otherwise reach the terminal after the bar and land on
  // its line.
  std::fflush(stdout);
  platform::WriteStandardError('\r' + line);
  line_ = line;
}

void ProgressBar::Clear() {
  if (!line_.empty()) platform::WriteStandardError('\r' + std::string(line_.size(), ' ') + '\r');
  line_.clear();
}

void ProgressBar::Draw() {
  const bool terminal = platform::StandardErrorIsTerminal();
  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  std::unique_lock lock(mutex_);
  for (bool stopping = false;;) {
    ProgressState state;
    state.points_total = progress_.points_total.load(std::memory_order_relaxed);
    state.points_done = progress_.points_done.load(std::memory_order_relaxed);
    state.runs_total = progress_.runs_total.load(std::memory_order_relaxed);
    state.runs_done = progress_.runs_done.load(std::memory_order_relaxed);
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool known = state.points_total > 0 || state.runs_total > 0;
    // A bar asked for is drawn at least once, also for work that ended before its first tick.
    const bool due = shown || ProgressWanted(mode_, terminal, state);
    // On the last pass, after Stop, a line is drawn only if the bar was asked for and has not been
    // shown yet. Until a total is known nothing is drawn.
    if (known && (stopping ? !shown && mode_ == ProgressMode::kOn : due)) {
      std::string line = ProgressLine(state, platform::StandardErrorColumns());
      const std::size_t width = line.size();
      if (width < line_.size()) line += std::string(line_.size() - width, ' ');  // over the old
      platform::WriteStandardError('\r' + line);
      // Stored with its padding, so that Clear blanks everything the earlier, longer lines
      // covered.
      line_ = std::move(line);
      shown = true;
    }
    if (stopping) break;
    // Releases the mutex while waiting. Gives false when the interval runs out and true once
    // stopping_ is set, which allows one more pass before the loop ends.
    stopping = wake_.wait_for(lock, kRedrawInterval, [this] { return stopping_; });
  }
  Clear();
}

}  // namespace cli
