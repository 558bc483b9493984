#include "study/study.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "estimation/random_source.h"
#include "picture/drawing_surface.h"
#include "study/hit_colours.h"

namespace study {
namespace {

SingleResult Made(const Request& request) {
  base::Result<SingleResult> made = RunStudy(request);
  EXPECT_TRUE(made.Ok());
  return std::move(made).Value();
}

SeriesResult MadeSeries(const Request& request, const RepeatSink& sink = nullptr) {
  base::Result<SeriesResult> made = RunSeries(request, sink);
  EXPECT_TRUE(made.Ok());
  return std::move(made).Value();
}

Request Seeded(std::string n_text, std::uint32_t seed) {
  Request request;
  request.n_text = std::move(n_text);
  request.seed = seed;
  return request;
}

// Every run of a series is the single run with its seed, handed to a sink in seed order, and
// its first is the single run itself.
TEST(RunStudy, ASeriesIsItsSingleRunsInSeedOrder) {
  Request series = Seeded("300", 0xFFFFFFF0u);  // the seeds wrap past 2^32
  series.repeats = kReorderWindow + 7;
  series.threads = 4;
  std::vector<study::Run> received;
  const SeriesResult result =
      MadeSeries(series, [&](const study::Run& run) { received.push_back(run); });
  ASSERT_EQ(received.size(), static_cast<std::size_t>(series.repeats));
  EXPECT_TRUE(result.repeats.empty()) << "the sink took them";
  EXPECT_EQ(result.runs, series.repeats);
  EXPECT_EQ(result.first.seed, 0xFFFFFFF0u);
  for (std::size_t i = 0; i < received.size(); i += 97) {
    const std::uint32_t seed = 0xFFFFFFF0u + static_cast<std::uint32_t>(i);
    const SingleResult single = Made(Seeded("300", seed));
    EXPECT_EQ(received[i].seed, seed);
    EXPECT_EQ(received[i].m, single.run.m) << i;
    EXPECT_EQ(received[i].s_text, single.run.s_text);
    EXPECT_EQ(received[i].cells_hit, single.run.cells_hit);
    EXPECT_EQ(received[i].estimate->s, single.run.estimate->s);
    EXPECT_EQ(result.hits[i], *single.run.m);
  }
  ASSERT_TRUE(result.summary);
  EXPECT_EQ(result.estimates.size(), received.size());

  series.repeats = 5;
  const SeriesResult kept = MadeSeries(series);
  ASSERT_EQ(kept.repeats.size(), 5u) << "without a sink the result keeps them";
  EXPECT_EQ(kept.repeats[4].m, received[4].m);
}

// A writer's texts, made on the workers, come in seed order, each run as the series keeps it;
// what the request leaves out (the texts of S, the cells) no run has.
TEST(RunStudy, AWriterTakesEachRunsTextInSeedOrder) {
  Request series = Seeded("300", 0xFFFFF000u);
  series.repeats = 3 * kReorderWindow + 11;
  series.threads = 4;
  const SeriesResult kept = MadeSeries(series);
  std::string want;
  for (const study::Run& run : kept.repeats)
    want += *run.s_text + ' ' + std::to_string(*run.seed) + '\n';

  for (const bool texts : {true, false}) {
    Request lean = series;
    lean.repeat_cells = false;
    lean.repeat_texts = texts;
    std::atomic<int> with_cells{0}, with_text{0};
    std::string written;
    RepeatWriter writer;
    writer.render = [&](const study::Run& run, std::string& text) {
      with_cells += run.cells_hit.has_value();
      with_text += run.s_text.has_value();
      text += (run.s_text ? *run.s_text : *kept.repeats[run.seed.value() - 0xFFFFF000u].s_text) +
              ' ' + std::to_string(*run.seed) + '\n';
    };
    writer.write = [&](std::string_view text) { written += text; };
    base::Result<SeriesResult> made = RunSeries(lean, writer);
    ASSERT_TRUE(made.Ok());
    EXPECT_EQ(written, want) << "texts " << texts;
    EXPECT_EQ(made.Value().hits, kept.hits);
    EXPECT_TRUE(made.Value().repeats.empty());
    EXPECT_EQ(with_cells, 1) << "only the first run, a single run, counts its cells";
    EXPECT_EQ(with_text, texts ? series.repeats : 1);
  }
}

// The checkpoints are the run's; the plain and the coloured picture its own, the coloured one
// with the hit dots blue and the others orange.
TEST(RunStudy, TheRunsCheckpointsAndPictures) {
  Request request = Seeded("3000", 11);
  request.checkpoints = {1, 2, 5, 10, 100000};
  request.hits_in_colour = true;
  const SingleResult result = Made(request);
  ASSERT_EQ(result.run.checkpoints.size(), 5u);
  EXPECT_EQ(result.run.checkpoints.back().n, 3000);
  EXPECT_EQ(result.run.checkpoints.back().hits, *result.run.m);
  ASSERT_TRUE(result.run.picture);
  ASSERT_TRUE(result.colour_picture);
  int blue = 0, orange = 0;
  for (const Dot& dot : result.run.dots) {
    const std::uint32_t colour = result.colour_picture->Pixel(dot.column, dot.row);
    if (colour == picture::kBlack) continue;  // on the outline
    EXPECT_EQ(colour, dot.hit ? kHitDotColour : kMissDotColour);
    (dot.hit ? blue : orange) += 1;
  }
  EXPECT_GT(blue, 1000);
  EXPECT_GT(orange, 1000);
  EXPECT_FALSE(Made(Seeded("3000", 11)).colour_picture) << "none asked for";
}

TEST(RunStudy, ErrorsAreValuesAndTheProcessWideStateIsLeftAlone) {
  estimation::ResetRandomSource();
  const SingleResult text = Made(Seeded("ten", 1));
  ASSERT_FALSE(text.run.status);
  EXPECT_EQ(text.run.status.Failure(),
            (base::Error{"EConvertError", "\"ten\" is an invalid integer."}));
  EXPECT_FALSE(text.run.n);
  EXPECT_FALSE(text.run.m);
  EXPECT_TRUE(text.run.picture) << "the cleared picture, for --picture after an error";

  Request zero = Seeded("0", 1);
  zero.repeats = 3;
  const SeriesResult divided = MadeSeries(zero);
  ASSERT_FALSE(divided.first.status);
  EXPECT_EQ(divided.first.status.Failure().class_name, "EInvalidOp");
  EXPECT_EQ(divided.first.m, 0);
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
  const SeriesResult stopped = MadeSeries(series);
  stopper.join();
  EXPECT_TRUE(stopped.first.status);

  Request single = Seeded("2147483647", 1);
  single.stop = &stop;
  EXPECT_EQ(Made(single).run.m, 0);
}

}  // namespace
}  // namespace study
