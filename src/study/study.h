#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "picture/bitmap.h"
#include "run/run.h"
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
  // CheckpointSeries(2^31 - 1); those within 1 .. N give the run's checkpoints. Empty: none.
  std::vector<std::int64_t> checkpoints;
  // 0: a single run. R >= 1: a series of R runs with the seeds seed, seed + 1, ... (modulo
  // 2^32), whose first is the single run.
  std::int64_t repeats = 0;
  // Whether the run lists its dots, told hit or miss, and the result holds the picture with its
  // hits in colour (ColourHits).
  bool hits_in_colour = false;
  // What each run of a series after the first reports beyond M: its text of S, and its cells
  // hit (a mark in a bitmap a point). A front end that shows only the series' summary needs
  // neither.
  bool repeat_texts = true;
  bool repeat_cells = true;
  // The decimal separator of S's text; without it, the process-wide one.
  std::optional<std::string> separator;
  // A caller that may have to end the request early (Ctrl-C in a script) points this at its
  // flag: once it is set, the runs stop within a millisecond or so and the result is incomplete;
  // the caller discards it.
  const std::atomic<bool>* stop = nullptr;
  // Where the study reports how far it has got, if anywhere; it must outlive the call.
  Progress* progress = nullptr;
};

// One run as a front end reports it: the run's outcome (its error's message with the full stop
// the user reads), with what the study says about it.
struct Run : run::Outcome {
  std::optional<double> s_value;  // S as a double
  // For N >= 1: 2M/N and what it says (standard error, 95% Wilson interval, and its deviation
  // from the expected value as --stats and the trace show it).
  std::optional<EstimateSummary> estimate;
};

using run::Checkpoint;
using run::Dot;

// What a single run gave: the run with its picture (also after an error; null when it never
// drew), its checkpoints (each asked for within 1 .. N, then N itself) and, when asked for, its
// dots told apart and the picture with its hits in colour.
struct SingleResult {
  Run run;
  std::shared_ptr<const picture::TBitmap> colour_picture;
};

// What a series gave. Its first run is made as a single run, and a series stops at its error.
struct SeriesResult {
  Run first;
  std::int64_t runs = 0;                 // runs made
  std::vector<Run> repeats;              // every run in seed order, unless a sink took them
  std::vector<std::int32_t> hits;        // M of every run, in seed order
  std::vector<double> estimates;         // 2M/N of every run, in seed order (for N >= 1)
  std::optional<RepeatSummary> summary;  // for N >= 1
  double seconds = 0;                    // the whole series' wall time
};

// Takes each run of a series as it completes, in seed order, from one thread at a time; the
// series then keeps none of them in SeriesResult::repeats. Memory stays bounded: a worker that
// gets ahead of the oldest unfinished run by kReorderWindow runs waits.
using RepeatSink = std::function<void(const Run&)>;
using run::kReorderWindow;
// The same for a front end that writes what it shows of each run, on every core: render (if
// any) adds a run's text (its line) on the worker that sampled it, runs of several workers at
// once; write (if any) takes that text in seed order, from one thread at a time, a batch of
// consecutive runs at once. Neither keeps the runs; with neither, only their hits are kept.
struct RepeatWriter {
  std::function<void(const Run&, std::string& text)> render;
  std::function<void(std::string_view text)> write;
  bool figures = true;  // whether render reads a run's s_value and estimate (else left empty)
};

// Makes what the request asks for: one run, or a series of request.repeats >= 1 runs. Each fails
// only when no seed could be drawn; a failed run is a result whose run's status says why. Does
// not touch the process-wide generator or the window's settings, so a process may make any
// number of studies, on any threads.
base::Result<SingleResult> RunStudy(const Request& request);
base::Result<SeriesResult> RunSeries(const Request& request, const RepeatSink& sink = nullptr);
base::Result<SeriesResult> RunSeries(const Request& request, const RepeatWriter& writer);

}  // namespace study
