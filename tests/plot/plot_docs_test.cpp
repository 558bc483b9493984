// mcarea-plot's option table is the one list of its options: its manual page and bash
// completion name exactly them, and --help and the usage line come from it.
#include "plot/plot_options.h"
#include "tests/cli/option_docs.h"

namespace {

using namespace option_docs;

TEST(PlotOptionTable, TheManualPageDescribesExactlyItsOptions) {
  EXPECT_EQ(ManualPageOptions("docs/man/mcarea-plot.1"), TableNames(plot::OptionTable(), true));
}

TEST(PlotOptionTable, TheCompletionOffersExactlyItsOptions) {
  ExpectCompletionHeldTo("resources/shell/mcarea-plot.bash", plot::OptionTable());
}

TEST(PlotOptionTable, UsageAndHelpComeFromIt) {
  ExpectUsageAndHelpFrom(plot::OptionTable(), plot::Usage(), plot::Help());
}

}  // namespace
