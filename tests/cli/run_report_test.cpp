/*
 * Checks how a run's record becomes a report, for a run stopped at reading N, a finished run and a
 * run of zero points, and how the standard error is put into words. Each record is filled by hand
 * only as far as such a run would get.
 */
#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// M and the standard error belong to a run that read N; S only to one that showed it.
TEST(MakeReport, ReportsWhatTheRecordReached) {
  run::RunRecord stopped;
  stopped.n_text = "ten";
  const cli::RunReport at_n = cli::MakeReport(stopped, 0.5, cli::RunError{"EConvertError", "x."});
  EXPECT_EQ(at_n.n_text, "ten");
  EXPECT_FALSE(at_n.n_value);
  EXPECT_FALSE(at_n.m);
  EXPECT_FALSE(at_n.seed);
  EXPECT_FALSE(at_n.standard_error);
  EXPECT_EQ(at_n.threads, 1u);
  ASSERT_TRUE(at_n.error);
  EXPECT_EQ(at_n.error->class_name, "EConvertError");

  run::RunRecord done;
  done.n_text = "4";
  done.n = 4;
  done.m = 1;
  // One half is exact in binary, so s_value can be compared with 0.5 without a tolerance.
  done.s = base::Extended::FromInteger(1) / base::Extended::FromInteger(2);
  done.s_text = "0,5";
  done.seed = 9;
  done.workers = 2;
  const cli::RunReport full = cli::MakeReport(done, 0.25, std::nullopt);
  EXPECT_EQ(full.n_value, 4);
  EXPECT_EQ(full.m, 1);
  EXPECT_EQ(full.s_text, "0,5");
  EXPECT_EQ(full.s_value, 0.5);
  EXPECT_EQ(full.seed, 9u);
  EXPECT_EQ(full.threads, 2u);
  // With p = M/N = 1/4 this is 2 * sqrt(0.1875 / 4), about 0.433013, the figure
  // StandardErrorText(1, 4) prints below.
  EXPECT_DOUBLE_EQ(*full.standard_error, 2.0 * std::sqrt(0.25 * 0.75 / 4));
  EXPECT_EQ(full.seconds, 0.25);
  EXPECT_FALSE(full.error);

  run::RunRecord zero;
  zero.n_text = "0";
  zero.n = 0;
  zero.seed = 9;
  const cli::RunReport divided = cli::MakeReport(zero, 0, cli::RunError{"EInvalidOp", "y."});
  // m was not assigned in this record, yet it is reported as 0 and not as absent, because n is
  // set.
  EXPECT_EQ(divided.m, 0);
  EXPECT_FALSE(divided.s_text);
  EXPECT_FALSE(divided.s_value);
  EXPECT_FALSE(divided.standard_error) << "undefined for N < 1";
}

TEST(StandardErrorText, SixDigitsOrUndefined) {
  EXPECT_EQ(cli::StandardErrorText(1, 4), "0.433013");
  EXPECT_EQ(cli::StandardErrorText(0, 0), "undefined");
  EXPECT_EQ(cli::StandardErrorText(0, -3), "undefined");
}

}  // namespace
