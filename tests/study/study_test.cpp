#include "study/study.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "estimation/random_source.h"
#include "picture/drawing_surface.h"

namespace study {
namespace {

Result Made(const Request& request, const RepeatSink& sink = nullptr) {
  base::Result<Result> made = RunStudy(request, sink);
  EXPECT_TRUE(made.Ok());
  return std::move(made).Value();
}

Request Seeded(std::string n_text, std::uint32_t seed) {
  Request request;
  request.n_text = std::move(n_text);
  request.seed = seed;
  return request;
}

// Every run of a series is the single run with its seed, and a sink receives them in seed order
// even when the workers finish out of order and the series is longer than the reorder window.
TEST(RunStudy, ASeriesIsItsSingleRunsInSeedOrder) {
  Request series = Seeded("300", 0xFFFFFFF0u);  // the seeds wrap past 2^32
  series.repeats = 3 * kReorderWindow + 7;
  series.threads = 4;
  std::vector<study::Run> received;
  const Result result = Made(series, [&](const study::Run& run) { received.push_back(run); });
  ASSERT_EQ(received.size(), static_cast<std::size_t>(series.repeats));
  EXPECT_TRUE(result.repeats.empty()) << "the sink took them";
  EXPECT_EQ(result.runs, series.repeats);
  for (std::size_t i = 0; i < received.size(); i += 97) {
    const std::uint32_t seed = 0xFFFFFFF0u + static_cast<std::uint32_t>(i);
    const Result single = Made(Seeded("300", seed));
    EXPECT_EQ(received[i].seed, seed);
    EXPECT_EQ(received[i].m, single.run.m) << i;
    EXPECT_EQ(received[i].s_text, single.run.s_text);
    EXPECT_EQ(received[i].cells_hit, single.run.cells_hit);
    EXPECT_EQ(result.hits[i], *single.run.m);
  }
  for (std::size_t i = 0; i < received.size(); ++i) {
    ASSERT_EQ(received[i].seed, static_cast<std::uint32_t>(0xFFFFFFF0u + i)) << i;
  }
  ASSERT_TRUE(result.summary);
  EXPECT_EQ(result.estimates.size(), received.size());

  series.repeats = 5;
  const Result kept = Made(series);
  ASSERT_EQ(kept.repeats.size(), 5u) << "without a sink the result keeps them";
  EXPECT_EQ(kept.repeats[4].m, received[4].m);
}

TEST(RunStudy, CheckpointsWithinNThenNItself) {
  Request request = Seeded("10", 5);
  request.checkpoints = {1, 2, 5, 10, 1000};
  const Result traced = Made(request);
  request.checkpoints = {1, 2, 5, 1000};
  const Result short_list = Made(request);
  ASSERT_EQ(traced.checkpoints.size(), 4u);
  EXPECT_EQ(traced.checkpoints.back().n, 10);
  EXPECT_EQ(traced.checkpoints.back().hits, *traced.run.m);
  ASSERT_EQ(short_list.checkpoints.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(short_list.checkpoints[k].n, traced.checkpoints[k].n);
    EXPECT_EQ(short_list.checkpoints[k].hits, traced.checkpoints[k].hits);
    const Result prefix = Made(Seeded(std::to_string(traced.checkpoints[k].n), 5));
    EXPECT_EQ(traced.checkpoints[k].hits, *prefix.run.m) << "the first n points are a run of n";
  }
  EXPECT_TRUE(Made(Seeded("10", 5)).checkpoints.empty()) << "none asked for";
}

// The dots are the run's own: one per cell hit, and with the classification as many hits among
// them as M counts once every cell is reached only once (a small run rarely repeats a cell).
TEST(RunStudy, TheDotsAreTheRunsOwn) {
  Request request = Seeded("3000", 11);
  request.classify_dots = true;
  const Result result = Made(request);
  EXPECT_EQ(static_cast<int>(result.dots.size()), *result.run.cells_hit);
  int hit_dots = 0;
  for (const Dot& dot : result.dots) {
    ASSERT_EQ(result.picture->Pixel(dot.column, dot.row), picture::kBlack);
    hit_dots += dot.hit;
  }
  EXPECT_LE(hit_dots, *result.run.m);
  EXPECT_GT(hit_dots, *result.run.m * 9 / 10);
}

TEST(RunStudy, ErrorsAreValuesAndTheProcessWideStateIsLeftAlone) {
  estimation::ResetRandomSource();
  const Result text = Made(Seeded("ten", 1));
  ASSERT_TRUE(text.run.error);
  EXPECT_EQ(text.run.error->class_name, "EConvertError");
  EXPECT_FALSE(text.run.n);
  EXPECT_FALSE(text.run.m);
  EXPECT_TRUE(text.picture) << "the cleared picture, for --picture after an error";

  Request zero = Seeded("0", 1);
  zero.repeats = 3;
  const Result divided = Made(zero);
  ASSERT_TRUE(divided.run.error);
  EXPECT_EQ(divided.run.error->class_name, "EInvalidOp");
  EXPECT_EQ(divided.run.m, 0);
  EXPECT_EQ(divided.runs, 0) << "a series stops at its first run's error";

  Request comma = Seeded("1000", 1);
  comma.separator = ",";
  EXPECT_EQ(Made(comma).run.s_text, "1,044");
  EXPECT_EQ(estimation::RandSeed, 0u);
  EXPECT_EQ(estimation::mti, estimation::kStateWords + 1);
}

// A stop flag set while a request runs ends it: a series of hours ends once the flag is set, the
// one that a front end sets on Ctrl-C. Set before, the request draws nothing.
TEST(RunStudy, AStopFlagEndsTheRequest) {
  std::atomic<bool> stop{false};
  Request series = Seeded("2147483647", 1);
  series.repeats = 1000000;
  series.stop = &stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  const Result stopped = Made(series);
  stopper.join();
  EXPECT_FALSE(stopped.run.error);

  Request single = Seeded("2147483647", 1);
  single.stop = &stop;
  EXPECT_EQ(Made(single).run.m, 0);
}

}  // namespace
}  // namespace study
