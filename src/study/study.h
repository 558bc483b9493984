#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "picture/bitmap.h"
#include "study/progress.h"
#include "study/summaries.h"

namespace study {

// What a front end asks for: one run of the window's estimation, or a series of them, made
// exactly as the window makes its run, with a seed instead of the tick count.
struct Request {
  std::string n_text;                 // the text of N, read as the window reads its edit box
  std::optional<std::uint32_t> seed;  // without it, a seed from the system's random source
  int threads = 0;                    // sampling workers; 0: one per core
  // The points (ascending) at which the hits so far are counted as the run passes them, such as
  // CheckpointSeries(2^31 - 1); those within 1 .. N give Result::checkpoints. Empty: no trace.
  std::vector<std::int64_t> checkpoints;
  // 0: a single run. R >= 1: a series of R runs with the seeds seed, seed + 1, ... (modulo
  // 2^32), whose first is the single run.
  std::int64_t repeats = 0;
  bool classify_dots = false;  // whether Result::dots tells hits from misses
  // The decimal separator of S's text; without it, the process-wide one.
  std::optional<std::string> separator;
  // A caller that may have to end the request early (Ctrl-C in a script) points this at its
  // flag: once it is set, the runs stop within a millisecond or so and the result is incomplete;
  // the caller discards it.
  const std::atomic<bool>* stop = nullptr;
  // Where the study reports how far it has got, if anywhere; it must outlive the call.
  Progress* progress = nullptr;
};

// One run as a front end reports it. What the run did not reach is empty.
struct Run {
  std::string n_text;                 // the text given for N
  std::optional<std::int32_t> n;      // N, once that text converted
  std::optional<std::int32_t> m;      // the hits, once N was read
  std::optional<std::string> s_text;  // S exactly as the window shows it
  std::optional<double> s_value;      // S as a double
  std::optional<std::uint32_t> seed;  // the seed the run drew from
  int workers = 1;                    // threads that sampled (1 when none did)
  std::optional<int> cells_hit;       // distinct cells of the 20000 that hold a dot
  // For N >= 1: 2M/N and what it says (standard error, 95% Wilson interval, and its deviation
  // from 0.9999 as --stats and the trace show it).
  std::optional<EstimateSummary> estimate;
  std::optional<double> deviation;   // S - 0.9999 exactly (Deviation), for N >= 1
  double seconds = 0;                // the run's wall time
  std::optional<base::Error> error;  // why the run failed (EConvertError, EInvalidOp)
};

// The hits among the run's first n points.
struct Checkpoint {
  std::int64_t n = 0;
  std::int64_t hits = 0;
};

// A dot the run placed: its pixel in the 200 x 200 picture, and whether its cell counts as a
// hit (only when Request::classify_dots; else false).
struct Dot {
  int column = 0;
  int row = 0;
  bool hit = false;
};

// Everything a request gave, as one value.
struct Result {
  Run run;  // the single run, or the first of the series
  // Each checkpoint asked for within 1 .. N, then N itself; empty when none was asked for, or
  // the run failed or had no points.
  std::vector<Checkpoint> checkpoints;
  std::vector<Dot> dots;  // row by row, of the single run
  // The picture the single run left, also after an error; null when it never drew.
  std::shared_ptr<const picture::TBitmap> picture;

  // A series (Request::repeats >= 1) that did not fail in its first run:
  std::int64_t runs = 0;                 // runs made
  std::vector<Run> repeats;              // every run in seed order, unless a sink took them
  std::vector<std::int32_t> hits;        // M of every run, in seed order
  std::vector<double> estimates;         // 2M/N of every run, in seed order (for N >= 1)
  std::optional<RepeatSummary> summary;  // for N >= 1
  double seconds = 0;                    // the whole series' wall time, or the single run's
};

// Takes each run of a series as it completes, in seed order, from one thread at a time; the
// series then keeps none of them in Result::repeats. Memory stays bounded: a worker that gets
// ahead of the oldest unfinished run by kReorderWindow runs waits.
using RepeatSink = std::function<void(const Run&)>;
inline constexpr std::int64_t kReorderWindow = 1024;

// Makes what the request asks for. Fails only when no seed could be drawn; a failed run is a
// Result whose run.error says why. Does not touch the process-wide generator or the window's
// settings, so a process may make any number of studies, on any threads.
base::Result<Result> RunStudy(const Request& request, const RepeatSink& sink = nullptr);

}  // namespace study
