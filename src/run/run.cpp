/*
 * Makes one estimation from a Request and returns it as an Outcome. EstimationRun settles which
 * canvas is used, if any, and times the run; Steps does the work in order and writes each result
 * into the outcome as soon as it has it. An error raised in Steps is caught in EstimationRun and
 * becomes the status, beside the results already there. The kind of seed source decides both
 * whether the process-wide generator is re-seeded and which sampler runs.
 */
#include "run/run.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/errors.h"
#include "estimation/random_source.h"
#include "estimation/sampling.h"
#include "estimation/sampling_engine.h"
#include "picture/image_picture.h"
#include "picture/sample_field.h"
#include "texts/number_texts.h"

namespace run {

namespace {

using Clock = std::chrono::steady_clock;
using estimation::DotField;
using estimation::kFieldColumns;
using estimation::kFieldRows;
using estimation::kFieldTopRow;

// A steady clock, so a change of the system's time during the run does not distort the duration.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

estimation::EngineOptions EngineFor(int threads, const std::atomic<bool>* stop,
                                    std::atomic<std::int64_t>* points_done) {
  estimation::EngineOptions engine;
  engine.threads = threads;
  engine.stop = stop;
  engine.points_done = points_done;
  return engine;
}

// The last steps of every run, once M is counted: S, then its text.
void Estimate(Outcome& outcome, std::int32_t M, std::int32_t N, bool text,
              const std::optional<std::string>& separator) {
  outcome.s = estimation::Estimate(M, N);
  if (!text) return;
  outcome.s_text =
      separator ? texts::FloatToStr(*outcome.s, *separator) : texts::FloatToStr(*outcome.s);
}

// The text is stored before it is converted, so an outcome that failed here still shows what was
// read.
std::int32_t ReadN(const PointsInput& n, Outcome& outcome) {
  if (const auto* number = std::get_if<std::int32_t>(&n)) {
    outcome.n_text = std::to_string(*number);
    return *number;
  }
  outcome.n_text = std::get<std::string>(n);
  return texts::StrToInt(outcome.n_text);
}

// The seed the source gives, with the process-wide generator re-seeded under the window's rule.
std::uint32_t Reseed(const SeedSource& source) {
  if (const auto* fixed = std::get_if<FixedSeed>(&source)) return fixed->seed;
  const auto& rule = std::get<TickCountSeed>(source);
  // Read once: the same value seeds the generator and is reported as the run's seed.
  const std::uint32_t tick =
      rule.read_tick_count ? rule.read_tick_count() : estimation::ReadTickCount();
  estimation::Randomize(tick);
  return tick;
}

void ListDots(const DotField& dots, std::vector<Dot>& list) {
  for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
    for (int column = 0; column < kFieldColumns; ++column) {
      if (!dots.Marked(column, row)) continue;
      // The cell is tested, not the points that fell in it, with column 100 as x = 0 and the
      // field's top row as y = 0. Several points can share a cell, so the hits listed need not add
      // up to M.
      list.push_back({column, row, estimation::IsHit(column - 100, row - kFieldTopRow)});
    }
  }
}

// The steps of the run in their order; an error leaves the outcome as far as it got.
void Steps(const Request& request, picture::DrawingSurface* canvas, Outcome& outcome) {
  Variables& v = outcome.variables;
  // Tied to the fields of v: the N read below reaches SamplePoints through it, and the M counted
  // there is read back from v.
  estimation::RunVariables variables{v.N, v.M, v.I, v.X, v.Y};
  if (canvas) picture::ClearSampleField(*canvas);
  v.M = 0;
  v.N = ReadN(request.n, outcome);
  outcome.n = v.N;
  // Set only now, so an m without a value means that N was never read, while 0 can be a run that
  // ended before sampling.
  outcome.m = 0;
  if (request.n_read) request.n_read(v.N);
  if (canvas) picture::OutlineSampleField(*canvas);
  const std::uint32_t seed = Reseed(request.seed);
  outcome.seed = seed;

  const std::span<const std::int64_t> asked = request.checkpoints;
  // Checkpoints beyond N are dropped: of 10, 100 and 1000 with N = 500, two remain and hits gets
  // two places. The list must be ascending for this search.
  const auto within = std::upper_bound(asked.begin(), asked.end(), v.N);
  std::vector<std::int64_t> hits(static_cast<std::size_t>(within - asked.begin()));
  const estimation::HitCheckpoints counted{asked.first(hits.size()), hits};
  const estimation::EngineOptions engine =
      EngineFor(request.threads, request.stop, request.points_done);
  DotField dots;
  if (std::holds_alternative<FixedSeed>(request.seed)) {
    const estimation::SeededRunResult sampled =
        estimation::SampleSeededRun(seed, v.N, dots, engine, counted);
    // The seeded sampler is not given v, so M is copied from its result, while I, X and Y stay as
    // the request handed them in.
    v.M = static_cast<std::int32_t>(sampled.hits);
    outcome.workers = sampled.workers;
  } else {
    outcome.workers = estimation::SamplePoints(variables, dots, engine, counted);
  }
  outcome.m = v.M;
  outcome.cells_hit = static_cast<int>(dots.Count());
  // Nothing shows the picture before the run ends, so the dots go onto it in one pass.
  if (canvas) {
    for (int row = kFieldTopRow; row < kFieldTopRow + kFieldRows; ++row) {
      for (int column = 0; column < kFieldColumns; ++column) {
        if (dots.Marked(column, row)) canvas->SetPixel(column, row, picture::kBlack);
      }
    }
  }
  if (request.dots) ListDots(dots, outcome.dots);
  // With N below 1 no point is drawn, so even the closing entry for N is left out.
  if (!asked.empty() && v.N >= 1) {
    for (std::size_t k = 0; k < hits.size(); ++k)
      outcome.checkpoints.push_back({asked[k], hits[k]});
    // Ends the list at N without doubling it: 10 and 100 asked with N = 50 give entries for 10 and
    // 50, with N = 100 for 10 and 100.
    if (outcome.checkpoints.empty() || outcome.checkpoints.back().n != v.N) {
      outcome.checkpoints.push_back({v.N, v.M});
    }
  }
  // Comes last because it raises for N = 0; the seed, M, cells, dots and picture are already in
  // place by then.
  Estimate(outcome, v.M, v.N, true, request.separator);
}

}  // namespace

Outcome EstimationRun(const Request& request) {
  const auto start = Clock::now();
  Outcome outcome;
  outcome.variables = request.variables;
  std::unique_ptr<picture::ImagePicture> own;
  picture::DrawingSurface* canvas = request.canvas;
  // A caller's canvas takes precedence: with both given, the drawing goes there and the outcome's
  // picture stays empty.
  if (!canvas && request.picture) {
    own = std::make_unique<picture::ImagePicture>(200, 200);
    canvas = &own->Canvas();
  }
  try {
    Steps(request, canvas, outcome);
  } catch (const base::Exception& e) {
    // Only the core's own exceptions become a status; others leave this function, and the outcome
    // is lost with them.
    outcome.status = base::ErrorOf(e);
  }
  // Placed after the catch, so that a run ended by an error hands over its bitmap too.
  if (own) outcome.picture = own->TakeBitmap();
  outcome.seconds = SecondsSince(start);
  return outcome;
}

}  // namespace run
