/*
 * Feeds small texts to the readers of traces and estimates, and checks the values they return or
 * the failure message they give. The fixtures are JSON lines for a run, a summary, a failed run
 * and a trace row, and the tests combine them into valid and wrong inputs. Further tests check the
 * histogram and the spread on extreme numbers, then the limits on large inputs: a dense trace is
 * thinned, while too many estimates are refused.
 */
#include "plot/plot_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The largest and the smallest positive double: kMax - (-kMax) overflows to infinity, and half of
// kTiny rounds to 0.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// An empty result means that the text was accepted.
std::string TraceError(const std::string& text) {
  const auto trace = plot::ReadTrace(text);
  return trace ? "" : trace.Failure().message;
}

std::string EstimatesError(const std::string& text) {
  const auto estimates = plot::ReadEstimates(text);
  return estimates ? "" : estimates.Failure().message;
}

// S is text with a decimal comma, S_value the number 2 * 522 / 1000 = 1.044. The estimates tests
// expect that number and the N of 1000.
const char* const kRun =
    R"({"format":2,"N":"1000","N_value":1000,"M":522,"S":"1,044","S_value":1.044,"seed":1,)"
    R"("standard_error":0.0316,"ci95_low":0.982,"ci95_high":1.106,"deviation":0.0441,)"
    R"("cells_hit":972,"seconds":0.0006,"threads":1,"error":null,"picture_error":null,)"
    R"("study_error":null})";
const char* const kSummary =
    R"({"format":2,"summary":{"runs":2,"mean":1.041,"standard_deviation":0.0042,)"
    R"("minimum":1.038,"maximum":1.044,"coverage":1,"seconds":0.0008}})";
// N = 0 gives no estimate: S_value is null and the error object says why.
const char* const kFailedRun =
    R"({"format":2,"N":"0","N_value":0,"M":0,"S":null,"S_value":null,"seed":1,)"
    R"("error":{"class":"EInvalidOp","message":"Invalid floating point operation."}})";
// Has no "format" key, unlike the second row of the JSON trace below; both are accepted.
const char* const kRow =
    R"({"n":5,"M":1,"S":0.4,"standard_error":0.358,"ci95_low":0.0724,"ci95_high":1.249,)"
    R"("deviation":-0.5999})";

TEST(PlotTrace, ReadsBothFormatsWithTheExactDistance) {
  const std::string csv =
      "n,M,S,standard_error,ci95_low,ci95_high,deviation\r\n"
      "1,0,0,0,0,1.586901371245525,-0.9999\r\n"
      "5,1,0.4,0.357,0.0724,1.2489,-0.5999\r\n";
  const std::string jsonl =
      std::string(kRow) + "\n" + R"({"format":2,"n":10,"M":5,"S":1,)" +
      R"("standard_error":0.3,"ci95_low":0.5,"ci95_high":1.4,"deviation":1e-4})";
  const auto from_csv = plot::ReadTrace(csv);
  ASSERT_TRUE(from_csv) << from_csv.Failure().message;
  ASSERT_EQ(from_csv->size(), 2u);
  EXPECT_EQ((*from_csv)[1].n, 5);
  EXPECT_EQ((*from_csv)[1].high, 1.2489);
  EXPECT_EQ((*from_csv)[0].distance, 0.9999);
  // 2/5 - 0.9999 = -0.5999 exactly, not the double sum's -0.59989999999999999
  EXPECT_EQ((*from_csv)[1].distance, 0.5999);
  const auto from_jsonl = plot::ReadTrace(jsonl);
  ASSERT_TRUE(from_jsonl) << from_jsonl.Failure().message;
  ASSERT_EQ(from_jsonl->size(), 2u);
  // Here 2 * 5 / 10 - 0.9999 is 0.0001. Subtracting the doubles gives 0.00009999999999998899,
  // which this exact comparison would reject.
  EXPECT_EQ((*from_jsonl)[1].distance, 0.0001);
}

// --json --trace - writes the run's report after the rows: the rows are the trace.
TEST(PlotTrace, PassesOverTheReportAfterTheRows) {
  const auto trace = plot::ReadTrace(std::string(kRow) + "\n" + kRun + "\n");
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->size(), 1u);
}

TEST(PlotTrace, NamesWhatTheInputIsInstead) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "the trace has no rows"},
      {"n,M,S,standard_error,ci95_low,ci95_high,deviation\n", "the trace has no rows"},
      {"1.044\n1.038\n",
       "line 1 is an estimate, not a trace row (draw estimates with "
       "--histogram; mcarea-cli --trace FILE writes a trace)"},
      {std::string(kRun) + "\n", "line 1 is the report of a run (--json), not a trace row"},
      {std::string(kSummary), "line 1 is the summary of repeated runs (--repeat --json)"},
      {"1.044\nN: 1000\n", "line 1 is an estimate"},
      {std::string(kRow) + "\n\nhello\n", "line 3 is not a trace row"},
      {std::string(kRow) + "\n{\"n\":1,", "line 2 is not valid JSON"},
      {R"({"format":4,"n":1,"M":0,"S":0,"ci95_low":0,"ci95_high":1})",
       "line 1 has a format this mcarea-plot does not read"},
      {R"({"n":0,"M":0,"S":0,"ci95_low":0,"ci95_high":1})", "line 1 is a trace row with a count"},
      {"n,S,ci95_low,ci95_high\n1,0,0,inf\n", "line 2 is not a trace row"},
  };
  for (const auto& c : cases) {
    // rfind with position 0 can match only at the start, so this means "begins with". An accepted
    // text gives an empty message and fails as well.
    EXPECT_EQ(TraceError(c.text).rfind(c.error, 0), 0u) << c.text << "\n" << TraceError(c.text);
  }
}

TEST(PlotEstimates, ReadsEveryListOfEstimatesTheBatchFrontEndPrints) {
  // points is the N behind the estimates, and stays empty unless every estimate comes with it: one
  // bare number after a run report is enough to lose it.
  const struct {
    std::string text;
    std::vector<double> values;
    std::optional<std::int64_t> points;
  } cases[] = {
      {"1.044\n1.038\n", {1.044, 1.038}, std::nullopt},
      {"1,044\r\n1,038\r\n", {1.044, 1.038}, std::nullopt},  // the locale's separator
      {"1.044\n1.038\nruns: 2\nmean: 1.041\nstandard deviation: 0.00424264\nminimum: 1.038\n"
       "maximum: 1.044\ncoverage: 1\ntime: 0.0012 s\n",
       {1.044, 1.038},
       std::nullopt},
      {std::string(kRun) + "\n" + kRun + "\n" + kSummary + "\n", {1.044, 1.044}, 1000},
      {std::string(kRun), {1.044}, 1000},
      {std::string(kRun) + "\n1.5\n", {1.044, 1.5}, std::nullopt},  // not every N known
      {"1e308\n-1e308\n4.9e-324\n", {1e308, -1e308, 4.9e-324}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = plot::ReadEstimates(c.text);
    ASSERT_TRUE(read) << c.text << "\n" << read.Failure().message;
    // Exact comparison: each number must be read to the nearest double, down to the subnormal
    // 4.9e-324.
    EXPECT_EQ(read->values, c.values) << c.text;
    EXPECT_EQ(read->points, c.points) << c.text;
  }
}

TEST(PlotEstimates, RefusesWithTheLineAndTheReason) {
  // A summary alone is passed over and so leaves no estimates. 1e999 is a well-formed number but
  // too large for a double, and a leading space already makes a line invalid.
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "there are no estimates"},
      {std::string(kSummary), "there are no estimates"},
      {"1\ninf\n", "line 2 holds inf, not a finite number"},
      {"1\n\n-nan\n", "line 3 holds -nan, not a finite number"},
      {"1e999\n", "line 1 holds 1e999, not a finite number"},
      {"1\nabc\n", "line 2 is not an estimate"},
      {"1\n 1\n", "line 2 is not an estimate"},
      {std::string(kFailedRun), "line 1 is a run without an estimate: Invalid floating point"},
      {"n,M,S,standard_error,ci95_low,ci95_high,deviation\n1,0,0,0,0,1.5,-0.9999\n",
       "line 1 is the header of a trace, not an estimate (draw a trace without --histogram)"},
      {std::string(kRow), "line 1 is a trace row, not an estimate"},
      {R"({"S_value":1,"N_value":10,"format":"2"})", "line 1 has a format"},
      {"{1,2}", "line 1 is not valid JSON"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EstimatesError(c.text).rfind(c.error, 0), 0u) << c.text << "\n"
                                                            << EstimatesError(c.text);
  }
}

std::int64_t Total(const plot::Histogram& h) {
  // The int64 start value sets the type of the sum; a plain 0 would add up in int.
  return std::accumulate(h.counts.begin(), h.counts.end(), std::int64_t{0});
}

// Any finite values give finite bins that hold every value, under the sanitizers too.
TEST(PlotHistogram, HoldsEveryValueOfAnyFiniteInput) {
  // Single and equal values have no range to divide into bins, 1e308 and -1e308 have one that
  // overflows, and 1 ± 1e-15 are only a few doubles apart.
  const std::vector<std::vector<double>> cases = {
      {1.0},
      {0.0, 0.0},
      {1e308, -1e308},
      {kMax, -kMax, kMax},
      {kTiny, 0},
      {-kTiny, kTiny},
      {kMax},
      {-kMax, -kMax},
      {1, 1 + 1e-15, 1 - 1e-15},
      {0.99, 1.01, 1.0, 0.995},
  };
  for (const auto& values : cases) {
    const plot::Histogram h = plot::MakeHistogram(values);
    ASSERT_FALSE(h.counts.empty());
    // A width of 0 would leave equal values without a usable bin, so it must be positive even
    // then.
    EXPECT_TRUE(std::isfinite(h.low) && std::isfinite(h.width) && h.width > 0) << values[0];
    EXPECT_EQ(Total(h), static_cast<std::int64_t>(values.size())) << values[0];
    // A plain sum of two values of kMax is already infinite, though their mean is finite.
    const plot::Spread s = plot::SpreadOf(values);
    EXPECT_TRUE(std::isfinite(s.mean) && std::isfinite(s.sd) && s.sd >= 0) << values[0];
  }
}

// With N known the bins follow the grid of the values 2M/N: a bin of k steps holds k of them,
// so that no bin is favoured.
TEST(PlotHistogram, BinsWholeStepsOfTheGridWhereNIsKnown) {
  std::vector<double> values;
  for (int m = 490; m <= 510; ++m) values.push_back(2.0 * m / 1000);  // 21 values of N = 1000
  // The middle 11 values once more, which makes 21 + 11 = 32.
  for (int m = 495; m <= 505; ++m) values.push_back(2.0 * m / 1000);
  const plot::Histogram h = plot::MakeHistogram(values, 1000);
  // The grid step is 2 / 1000 = 0.002, so the width must be a whole multiple of it.
  EXPECT_NEAR(h.width / 0.002, std::round(h.width / 0.002), 1e-9);
  // The lowest value is 2 * 490 / 1000 = 0.98; half a step below it is 0.979, so no grid value
  // falls on a bin's edge, where rounding would decide its bin.
  EXPECT_NEAR(h.low, 0.98 - 0.001, 1e-12);  // halfway between grid values
  EXPECT_EQ(Total(h), 32);
  const plot::Histogram plain = plot::MakeHistogram(values);
  EXPECT_EQ(Total(plain), 32);
}

TEST(PlotSpread, GivesTheMeanAndSampleDeviation) {
  const plot::Spread s = plot::SpreadOf({1, 2, 3, 4});
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  // The squared distances from 2.5 add up to 2.25 + 0.25 + 0.25 + 2.25 = 5, divided by n - 1 = 3.
  EXPECT_DOUBLE_EQ(s.sd, std::sqrt(5.0 / 3));
  // With one value n - 1 is 0; the deviation is defined as 0 and not 0 / 0.
  EXPECT_EQ(plot::SpreadOf({7}).sd, 0);
}

// Rows closer in n than a plot can show are reduced as they are read to those that shape the
// curve: the first and last n and the extremes of S stay.
TEST(PlotData, ADenseTraceIsReducedToWhatAPlotCanShow) {
  std::string text = "n,M,S,standard_error,ci95_low,ci95_high,deviation\n";
  constexpr int kRows = 300000;
  double highest = 0, lowest = 2;  // of S where many rows share a bucket
  for (int n = 1; n <= kRows; ++n) {
    // S stays near 1 except for lone spikes: at n = 101101 the extra 300 hits lift it to about
    // 1.0059, and at n = 109989 the missing 200 lower it to about 0.9964. Keeping every k-th row
    // would miss them.
    const int m = n / 2 + (n % 7777 == 0 ? 300 : 0) - (n % 9999 == 0 ? 200 : 0);
    const std::string s = std::to_string(2.0 * m / n);
    if (n > 100000)
      highest = std::max(highest, std::stod(s)), lowest = std::min(lowest, std::stod(s));
    text += std::to_string(n) + "," + std::to_string(m) + "," + s + ",0.01,0.9,1.1,0\n";
  }
  const auto trace = plot::ReadTrace(text);
  ASSERT_TRUE(trace) << trace.Failure().message;
  EXPECT_LT(trace->size(), std::size_t{kRows} / 4);
  EXPECT_EQ(trace->front().n, 1);
  EXPECT_EQ(trace->back().n, kRows);
  // Strictly rising n also shows that no row was kept twice, for instance as both the first and an
  // extreme.
  for (std::size_t i = 1; i < trace->size(); ++i) EXPECT_LT((*trace)[i - 1].n, (*trace)[i].n);
  const auto has = [&](double s) {
    return std::any_of(trace->begin(), trace->end(),
                       [&](const plot::TracePoint& p) { return p.s == s; });
  };
  EXPECT_TRUE(has(highest)) << highest;
  EXPECT_TRUE(has(lowest)) << lowest;
}

// Estimates past the most a histogram reads are refused at the first one too many, before their
// memory grows further.
TEST(PlotData, EstimatesHaveABound) {
  // Makes its lines on demand, so that millions of them need no text in memory.
  class Ones : public plot::LineSource {
   public:
    explicit Ones(std::size_t count) : left_(count) {}
    std::optional<plot::Line> Next() override {
      if (left_ == 0) return std::nullopt;
      --left_;
      // The number is raised first, so lines count from 1 as in a file.
      return plot::Line{++number_, "1"};
    }

   private:
    std::size_t left_, number_ = 0;
  };
  // Exactly the bound is still accepted. A source is used up by reading, so the refused case needs
  // a new one.
  Ones most(plot::kMostEstimates);
  const auto read = plot::ReadEstimates(most);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->values.size(), plot::kMostEstimates);
  Ones more(plot::kMostEstimates + 1);
  const auto refused = plot::ReadEstimates(more);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Failure().message,
            "line 8000001 is one estimate more than the 8000000 a histogram reads (a series of "
            "mcarea-cli has at most 1000000)");
}

}  // namespace
