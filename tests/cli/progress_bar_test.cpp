// The progress bar's line and when it is drawn; the drawing itself is tried on a pseudo-terminal
// by cli_progress_test.py.
#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cli::ProgressLine;
using cli::ProgressMode;
using cli::ProgressState;
using cli::ProgressWanted;

struct LineCase {
  ProgressState state;
  int columns;
  std::string line;
};

TEST(ProgressLine, SaysWhatIsDoneOfTheTotalTheRateAndTheTimeLeft) {
  const LineCase cases[] = {
      // One run: points, in k, M and G; the share is never rounded up to 100%.
      {{350'000'000, 1'000'000'000, 0, 0, 2.0},
       80,
       "mcarea-cli: [######.............]  35%  350 M of 1 G points  175 M/s  0:04 left"},
      {{2'147'483'646, 2'147'483'647, 0, 0, 9.5},
       80,
       "mcarea-cli: [##############.]  99%  2.15 G of 2.15 G points  226 M/s  0:01 left"},
      // Repeated runs: the runs counted, the share and the time left from the points.
      {{500, 4000, 1, 4, 3.0},
       80,
       "mcarea-cli: [###.........................]  12%  1 of 4 runs  0.33/s  0:21 left"},
      {{12'000, 1'000'000, 4200, 10'000, 4000.0},
       120,
       "mcarea-cli: [..............................]   1%  4200 of 10000 runs  1.1/s  91:28:54 "
       "left"},
      // Nothing done yet: no time left can be told.
      {{0, 100, 0, 0, 0.0},
       80,
       "mcarea-cli: [...........................]   0%  0 of 100 points  0/s  -:-- left"},
      // A narrow terminal: the bar gives way, then the rate and the time left.
      {{350, 1000, 0, 0, 2.0}, 50, "mcarea-cli:  35%  350 of 1000 points  0:04 left"},
      {{350, 1000, 0, 0, 2.0}, 20, "mcarea-cli:  35%"},
      // Unknown width: 80 columns.
      {{350, 1000, 0, 0, 2.0},
       0,
       "mcarea-cli: [#######...............]  35%  350 of 1000 points  175/s  0:04 left"},
  };
  for (const LineCase& c : cases) {
    const std::string line = ProgressLine(c.state, c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns > 0 ? c.columns : 80));
  }
}

struct WantedCase {
  ProgressMode mode;
  bool terminal;
  double seconds;
  double share_done;
  bool wanted;
};

// Forced either way, or on a terminal for work that will take more than about two seconds.
TEST(ProgressWanted, OnlyOnATerminalForLongWorkUnlessForced) {
  const WantedCase cases[] = {
      {ProgressMode::kOn, false, 0.0, 0.0, true},     {ProgressMode::kOff, true, 60.0, 0.1, false},
      {ProgressMode::kAuto, false, 60.0, 0.1, false}, {ProgressMode::kAuto, true, 0.3, 0.01, false},
      {ProgressMode::kAuto, true, 0.6, 0.1, true},    {ProgressMode::kAuto, true, 0.6, 0.5, false},
      {ProgressMode::kAuto, true, 1.0, 0.0, false},   {ProgressMode::kAuto, true, 2.1, 0.99, true},
  };
  for (const WantedCase& c : cases) {
    ProgressState state;
    state.points_total = 1000;
    state.points_done = static_cast<std::int64_t>(c.share_done * 1000);
    state.seconds = c.seconds;
    EXPECT_EQ(ProgressWanted(c.mode, c.terminal, state), c.wanted)
        << static_cast<int>(c.mode) << " " << c.terminal << " " << c.seconds << " s, "
        << c.share_done;
  }
}

}  // namespace
