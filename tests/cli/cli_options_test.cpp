/*
 * Checks cli::ParseCommandLine from both sides: argument lists it must refuse, with the exact
 * message, and lists it must accept, with the fields they fill. ErrorOf and OptionsOf each parse a
 * list afresh and unpack one side of the Result, so most checks are a single comparison. The lists
 * hold no program name: their first element is already an option or N.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Gives "" when parsing succeeds, so a line accepted by mistake shows up as a mismatch with its
// reason.
std::string ErrorOf(const Args& args) {
  const base::Result<cli::CliOptions> parsed = cli::ParseCommandLine(args);
  return parsed ? "" : parsed.Failure().message;
}

// EXPECT_TRUE records a failed parse but does not stop the test, so default options are returned
// instead of asking a failed Result for its value.
cli::CliOptions OptionsOf(const Args& args) {
  const base::Result<cli::CliOptions> parsed = cli::ParseCommandLine(args);
  EXPECT_TRUE(parsed.Ok()) << (parsed ? "" : parsed.Failure().message);
  return parsed ? parsed.Value() : cli::CliOptions{};
}

struct Refused {
  Args args;
  std::string reason;
};

// Every command line a user could mistype is refused with its reason, and nothing is half-read.
TEST(ParseCommandLine, RefusesWithTheReason) {
  // Several cases sit just past a limit: seed 4294967296, threads 0 and 257. "\xc0\x80" (overlong)
  // and "\xed\xa0\x80" (a surrogate) are malformed UTF-8, while "\xc2\x85" is well formed but a
  // control character. The last case needs the two paths normalised before they are compared.
  const Refused cases[] = {
      {{}, "N is missing"},
      {{"1", "2"}, "only one N may be given"},
      {{"-5"}, "a negative N must follow --"},
      {{"-$1F"}, "a negative N must follow --"},
      {{"-x", "5"}, "unknown option -x"},
      {{"--bogus", "5"}, "unknown option --bogus"},
      {{"--se", "1", "5"}, "unknown option --se"},
      {{"--stats=1", "5"}, "--stats takes no value"},
      {{"5", "--seed"}, "--seed needs a value"},
      {{"--seed", "1", "--seed=2", "5"}, "--seed is given twice"},
      {{"--json", "--json", "5"}, "--json is given twice"},
      {{"--stats", "--seed", "1", "--stats", "5"}, "--stats is given twice"},
      {{"--hits-in-colour", "--picture", "a.png", "--hits-in-colour", "5"},
       "--hits-in-colour is given twice"},
      {{"--seed", "", "5"}, "--seed '': not a decimal number (0 ... 4294967295)"},
      {{"--seed", "+5", "5"}, "--seed '+5': not a decimal number (0 ... 4294967295)"},
      {{"--seed", " 5", "5"}, "--seed ' 5': not a decimal number (0 ... 4294967295)"},
      {{"--seed", "007", "5"}, "--seed '007': leading zeros are not allowed"},
      {{"--seed", "00000000001", "5"}, "--seed '00000000001': leading zeros are not allowed"},
      {{"--seed", "4294967296", "5"}, "--seed '4294967296': out of range (0 ... 4294967295)"},
      {{"--seed=99999999999999999999999", "5"},
       "--seed '99999999999999999999999': out of range (0 ... 4294967295)"},
      {{"--threads", "0", "5"}, "--threads '0': out of range (1 ... 256)"},
      {{"--threads", "257", "5"}, "--threads '257': out of range (1 ... 256)"},
      {{"--threads", "001", "5"}, "--threads '001': leading zeros are not allowed"},
      {{"--threads", "1.5", "5"}, "--threads '1.5': not a decimal number (1 ... 256)"},
      {{"--separator", "", "5"}, "--separator '': one character is needed, in UTF-8"},
      {{"--separator", ",,", "5"}, "--separator ',,': one character is needed, in UTF-8"},
      {{"--separator", "\xc0\x80", "5"},
       "--separator '\xc0\x80': one character is needed, in UTF-8"},
      {{"--separator", "\xed\xa0\x80", "5"},
       "--separator '\xed\xa0\x80': one character is needed, in UTF-8"},
      {{"--separator", "\xc3", "5"}, "--separator '\xc3': one character is needed, in UTF-8"},
      {{"--separator", "\n", "5"}, "--separator '\n': a control character cannot be the separator"},
      {{"--separator", "\x7f", "5"},
       "--separator '\x7f': a control character cannot be the separator"},
      {{"--separator", "\xc2\x85", "5"},
       "--separator '\xc2\x85': a control character cannot be the separator"},
      {{"--picture", "run.gif", "5"},
       "--picture 'run.gif': the file name must end in .png, .ppm or .pbm"},
      {{"--picture", "", "5"}, "--picture '': the file name must end in .png, .ppm or .pbm"},
      {{"--picture", "a.png", "--plot", "a.png", "5"}, "--picture and --plot name the same file"},
      {{"--plot", "d/../a.png", "--picture", "./a.png", "5"},
       "--picture and --plot name the same file"},
  };
  for (const Refused& c : cases) {
    // Brackets keep empty and blank arguments visible on failure: {"--seed", "", "5"} prints as
    // [--seed][][5].
    std::string line;
    for (const std::string& a : c.args) line += "[" + a + "]";
    EXPECT_EQ(ErrorOf(c.args), c.reason) << line;
  }
}

TEST(ParseCommandLine, ReadsEveryOptionInBothForms) {
  // Seed and threads take the = form at their upper limits, separator and picture the two-argument
  // form. "-odd.PNG" shows that a value may begin with a dash and that the case of the ending is
  // ignored.
  const cli::CliOptions o =
      OptionsOf({"--seed=4294967295", "--separator", "\xe2\x82\xac", "--threads=256", "--picture",
                 "-odd.PNG", "--stats", "--json", "--", "-5"});
  EXPECT_EQ(o.seed, 4294967295u);
  // Three bytes but one character: the length rule counts UTF-8 characters.
  EXPECT_EQ(o.separator, "\xe2\x82\xac");
  EXPECT_EQ(o.threads, 256);
  EXPECT_EQ(o.picture, "-odd.PNG");
  EXPECT_TRUE(o.stats && o.json && !o.help && !o.version);
  EXPECT_EQ(o.n_text, "-5");

  // The lower limits; a single 0 does not count as a leading zero.
  EXPECT_EQ(OptionsOf({"--seed", "0", "--threads", "1", "0"}).seed, 0u);
  EXPECT_EQ(OptionsOf({" -5"}).n_text, " -5");  // not an option: read as N
  EXPECT_EQ(OptionsOf({"-"}).n_text, "-");
  EXPECT_EQ(OptionsOf({"--", "--help"}).n_text, "--help");
}

// --help wins over anything else on the line, wrong options included; --version over all but
// --help. After "--", or as an option's value, they are no options.
TEST(ParseCommandLine, HelpWinsThenVersion) {
  // Help also follows a bad seed, an unknown option and a negative N, so an earlier error must not
  // end the search for it.
  const Args helps[] = {{"--help"},
                        {"-h"},
                        {"--seed", "x", "--help"},
                        {"--bogus", "-h", "1", "2"},
                        {"-5", "--help"},
                        {"--version", "--help"}};
  for (const Args& args : helps) EXPECT_TRUE(OptionsOf(args).help) << args.front();
  for (const Args& args : {Args{"--version"}, Args{"-V", "--bogus"}}) {
    const cli::CliOptions o = OptionsOf(args);
    EXPECT_TRUE(o.version && !o.help);
  }
  EXPECT_FALSE(OptionsOf({"--", "-h"}).help);
  // --picture takes the next argument whatever it looks like, so the error concerns the file
  // name's ending.
  EXPECT_EQ(ErrorOf({"--picture", "--help", "1"}),
            "--picture '--help': the file name must end in .png, .ppm or .pbm");
  EXPECT_STREQ(cli::kVersion, "mcarea-cli (mcarea) 1.0.0");
}

}  // namespace
