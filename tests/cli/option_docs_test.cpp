// The option table is the one list of mcarea-cli's options: the manual page, the bash completion
// and the JSON Schema name exactly its options, and --help and the usage line come from it.
#include "tests/cli/option_docs.h"

#include "cli/cli_options.h"

namespace {

using namespace option_docs;

TEST(OptionTable, TheManualPageDescribesExactlyItsOptions) {
  EXPECT_EQ(ManualPageOptions("docs/man/mcarea-cli.1"), TableNames(cli::Options(), true));
}

TEST(OptionTable, TheCompletionOffersExactlyItsOptions) {
  ExpectCompletionHeldTo("resources/shell/mcarea-cli.bash", cli::Options());
}

TEST(OptionTable, TheSchemaNamesOnlyItsOptions) {
  Names named;
  for (const std::string& word : OptionWords(Read("docs/mcarea-cli.schema.json"))) {
    if (word.rfind("--", 0) == 0) named.insert(word);
  }
  const Names table = TableNames(cli::Options(), false);
  for (const std::string& word : named) EXPECT_TRUE(table.count(word)) << word;
  EXPECT_FALSE(named.empty());
}

// The usage line lists every option but --help and --version; --help has a line for each.
TEST(OptionTable, UsageAndHelpComeFromIt) {
  ExpectUsageAndHelpFrom(cli::Options(), cli::Usage(), cli::Help());
}

}  // namespace
