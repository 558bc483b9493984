// The batch entry's two sides: what the workers make of each batch, handed on in seed order
// within a bounded window, and the texts of S each made once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "run/estimate_texts.h"
#include "run/run.h"
#include "texts/number_texts.h"

namespace run {
namespace {

SeriesRequest Series(std::int64_t count, std::int32_t n) {
  SeriesRequest series;
  series.first_seed = 77;
  series.count = count;
  series.n = n;
  series.separator = ".";
  series.threads = 4;
  return series;
}

// Lines far larger than the window's bytes: the oldest batch always gets in, so the series goes
// on, and every line comes in seed order. The outcomes are the worker's: deliver sees none.
TEST(SeriesSink, LargeLinesComeInSeedOrderThroughTheWindow) {
  const SeriesRequest series = Series(300, 50);
  const std::string padding(kReorderTextBytes / 64, '.');
  std::vector<std::string> want;
  RunSeries(series, [&](std::int64_t, const Outcome& outcome) {
    want.push_back(*outcome.s_text + ' ' + std::to_string(*outcome.seed));
  });
  ASSERT_EQ(want.size(), 300u);

  std::atomic<std::int64_t> prepared{0};
  std::string got;
  std::size_t outcomes_delivered = 0;
  SeriesSink sink;
  sink.prepare = [&](SeriesBatch& batch) {
    prepared += static_cast<std::int64_t>(batch.outcomes.size());
    for (const Outcome& outcome : batch.outcomes) {
      batch.text += *outcome.s_text + ' ' + std::to_string(*outcome.seed) + padding + '\n';
    }
  };
  sink.deliver = [&](SeriesBatch& batch) {
    outcomes_delivered += batch.outcomes.size();
    got += batch.text;
  };
  RunSeries(series, sink);
  EXPECT_EQ(prepared, 300);
  EXPECT_EQ(outcomes_delivered, 0u);
  std::string expected;
  for (const std::string& line : want) expected += line + padding + '\n';
  EXPECT_TRUE(got == expected) << "lines missing or out of order";
}

// A run's cells and its text of S only where they are asked for; the same M and S either way.
TEST(SeriesSink, LeavesOutWhatIsNotAskedFor) {
  SeriesRequest series = Series(40, 1000);
  std::vector<Outcome> full, lean;
  RunSeries(series, [&](std::int64_t, const Outcome& o) { full.push_back(o); });
  series.cells_hit = false;
  series.s_texts = false;
  RunSeries(series, [&](std::int64_t, const Outcome& o) { lean.push_back(o); });
  ASSERT_EQ(lean.size(), full.size());
  for (std::size_t i = 0; i < full.size(); ++i) {
    EXPECT_TRUE(full[i].cells_hit && full[i].s_text);
    EXPECT_FALSE(lean[i].cells_hit || lean[i].s_text);
    EXPECT_EQ(lean[i].m, full[i].m);
    EXPECT_TRUE(lean[i].s && full[i].s && *lean[i].s == *full[i].s);
  }
}

// Kept texts are FloatToStr's, also after another M has taken the place of an earlier one.
TEST(EstimateTexts, AreThoseOfTheConversion) {
  for (const std::int32_t n : {3, 1000, 99991}) {
    EstimateTexts texts(n, std::string(","));
    for (const std::int32_t m : {0, 1, n / 2, n / 2 + 1024, 1, n, n / 2}) {
      EXPECT_EQ(texts.Text(m), texts::FloatToStr(texts.Value(m), ",")) << m << " of " << n;
    }
  }
}

}  // namespace
}  // namespace run
