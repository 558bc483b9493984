#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/extended.h"
#include "base/result.h"
#include "picture/bitmap.h"
#include "picture/drawing_surface.h"

namespace run {

// N as the edit box holds it, read by the window's rules (an unreadable text is the run's
// EConvertError), or as a number a caller has read already.
using PointsInput = std::variant<std::string, std::int32_t>;

// The window's rule of seeding: Randomize with a tick count, on the process-wide generator, so
// that the one tick count that continues the last run's sequence still does. The tick count is
// read from read_tick_count where one is given (the page's seed from its address stands in
// there), else from the system's clock.
struct TickCountSeed {
  std::function<std::uint32_t()> read_tick_count;
};
// A fixed seed: the run a fresh process makes with it as its tick count, on a generator of the
// run's own; the process-wide one is untouched, so any number of such runs may go on at once.
struct FixedSeed {
  std::uint32_t seed = 0;
};
using SeedSource = std::variant<TickCountSeed, FixedSeed>;

// The run's state variables as values: handed in as they stand, handed back as the run leaves
// them (M reset, N once read; I, X and Y those of the last point drawn, followed only under the
// window's rule of seeding).
struct Variables {
  std::int32_t N = 0;
  std::int32_t M = 0;
  std::int32_t I = 0;
  double X = 0;
  double Y = 0;
};

// The hits among the run's first n points.
struct Checkpoint {
  std::int64_t n = 0;
  std::int64_t hits = 0;
};

// A dot of the picture: its pixel, and whether its cell counts as a hit.
struct Dot {
  int column = 0;
  int row = 0;
  bool hit = false;
};

// What a run is handed. The defaults are the window's run, except where the picture goes.
struct Request {
  PointsInput n = std::string();
  SeedSource seed = TickCountSeed{};
  Variables variables;
  // Where the picture is drawn, step by step as the window draws it: a canvas of the caller's
  // (the window's picture control), or, with picture, a 200 x 200 bitmap of the run's own that
  // the outcome holds. With neither, no picture is made.
  picture::DrawingSurface* canvas = nullptr;
  bool picture = false;
  bool dots = false;  // the outcome lists the dots, each told hit or miss
  // Points (ascending) at which the hits so far are counted as the run passes them; those
  // within 1 .. N, then N itself, give the outcome's checkpoints.
  std::span<const std::int64_t> checkpoints;
  std::optional<std::string> separator;  // of S's text; without it, the process-wide one
  int threads = 0;                       // sampling workers; 0: one per core
  // Once set, the run stops within a millisecond or so, its outcome incomplete (to discard).
  const std::atomic<bool>* stop = nullptr;
  // The points sampled so far are added here as the workers go, for a progress display.
  std::atomic<std::int64_t>* points_done = nullptr;
  // Called once N is read, before any point is drawn (a progress display's totals).
  std::function<void(std::int32_t)> n_read;
};

// What one run did, as far as it got: what it did not reach stays empty, and status says why
// it ended early (EConvertError at reading N, EInvalidOp at 0/0, with the message as raised).
struct Outcome {
  std::string n_text;                 // the text read for N (a handed N's decimal text)
  std::optional<std::int32_t> n;      // N, once read
  std::optional<std::int32_t> m;      // M, from the moment N was read
  std::optional<base::Extended> s;    // S = 2M / N, once computed
  std::optional<std::string> s_text;  // S as the caption shows it
  std::optional<std::uint32_t> seed;  // the seed read on re-seeding
  int workers = 1;                    // the threads that sampled (1 when none did)
  std::optional<int> cells_hit;       // the distinct cells that hold a dot, once sampled
  double seconds = 0;                 // the run's wall time
  std::vector<Checkpoint> checkpoints;
  std::vector<Dot> dots;  // row by row, when asked for
  // The picture of the run's own, when asked for: also after an error, as far as it was drawn.
  std::shared_ptr<const picture::TBitmap> picture;
  Variables variables;
  base::Status status;
};

// One whole estimation: clear, read N, outline, re-seed, sample, estimate, make S's text. It
// touches no window; the window shows the outcome. The core's errors end it where they arise
// and come back in the outcome; only a want of memory is raised.
[[nodiscard]] Outcome EstimationRun(const Request& request);

// Runs with the seeds first_seed, first_seed + 1, ... (modulo 2^32), each the run a fixed seed
// makes, with N already read: a series' runs after its first. The engine's workers sample them
// side by side, in batches of consecutive runs.
struct SeriesRequest {
  std::uint32_t first_seed = 0;
  std::int64_t count = 0;
  std::int32_t n = 0;
  std::string n_text;   // the text N was read from, for each outcome; empty: N's decimal text
  bool s_texts = true;  // each outcome's text of S (a summary of M alone needs none)
  // Each outcome's cells hit, which costs the runs a mark in a bitmap a point (a front end that
  // shows no run's cells needs none).
  bool cells_hit = true;
  std::optional<std::string> separator;
  int threads = 0;
  const std::atomic<bool>* stop = nullptr;
  std::atomic<std::int64_t>* points_done = nullptr;
};
// Memory stays bounded: a worker that gets this many runs ahead of the oldest unfinished one
// waits for it (a few megabytes of outcomes; every worker's batch fits at once).
inline constexpr std::int64_t kReorderWindow = 8192;
// Where only the text of the runs waits for an earlier one (see SeriesSink), the window is of
// this many runs, or of as many as fill kReorderTextBytes: enough for the other workers to go on
// while one is held up for a few milliseconds by a busy machine.
inline constexpr std::int64_t kReorderTextWindow = std::int64_t{1} << 18;
inline constexpr std::int64_t kReorderTextBytes = std::int64_t{4} << 20;

// Consecutive runs of a series, from first_index (0 for first_seed), and what a caller made of
// them.
struct SeriesBatch {
  std::int64_t first_index = 0;
  std::vector<Outcome> outcomes;
  std::string text;  // for the caller's own use: the lines its prepare made, say
};
// The two sides of a caller. prepare (if any) takes each batch on the worker that sampled it,
// several batches at once in any order: a front end's work on each run (its report, its line)
// goes there, on every core. deliver (if any) then takes the batches in seed order, one at a
// time: their text, and their outcomes only when deliver_outcomes says it reads them (else they
// are left empty, and only the text waits its turn). An exception from either stops the series
// and is raised by RunSeries.
struct SeriesSink {
  std::function<void(SeriesBatch&)> prepare;
  std::function<void(SeriesBatch&)> deliver;
  bool deliver_outcomes = false;
};
void RunSeries(const SeriesRequest& request, const SeriesSink& sink);

// Takes each run's outcome in seed order, from one thread at a time.
using OutcomeSink = std::function<void(std::int64_t index, const Outcome&)>;
void RunSeries(const SeriesRequest& request, const OutcomeSink& sink);

}  // namespace run
