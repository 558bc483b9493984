// The option table is the one list of mcarea-cli's options: the manual page, the bash completion
// and the JSON Schema name exactly its options, and --help and the usage line come from it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace {

using Names = std::set<std::string>;

std::string Read(const std::string& relative) {
  std::ifstream in(std::string(MCAREA_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool NamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every word that looks like an option: "--name", "-X" or a bare "--".
Names OptionWords(const std::string& text) {
  Names words;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-' || (i > 0 && (NamePart(text[i - 1]) || text[i - 1] == '_'))) continue;
    std::size_t end = i + 1;
    while (end < text.size() && NamePart(text[end])) ++end;
    const std::string word = text.substr(i, end - i);
    const bool long_form = word.rfind("--", 0) == 0 && word.find("--", 2) == std::string::npos;
    if (long_form || (word.size() == 2 && word[1] != '-')) words.insert(word);
    i = end;
  }
  return words;
}

Names TableNames(bool with_short) {
  Names names;
  for (const cli::OptionSpec& option : cli::Options()) {
    names.insert(std::string(option.name));
    if (with_short && !option.short_name.empty()) names.insert(std::string(option.short_name));
  }
  return names;
}

// The manual page's option entries: the line after each .TP that names one.
TEST(OptionTable, TheManualPageDescribesExactlyItsOptions) {
  std::istringstream page(Read("docs/man/mcarea-cli.1"));
  Names described;
  bool entry = false;
  for (std::string line; std::getline(page, line);) {
    if (entry) {
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;  // "\-"
        plain += line[i];
      }
      if (plain.rfind(".B", 0) == 0 && plain.find(" -") != std::string::npos) {
        const Names words = OptionWords(plain);
        described.insert(words.begin(), words.end());
      }
    }
    entry = line == ".TP";
  }
  EXPECT_EQ(described, TableNames(true));
}

TEST(OptionTable, TheCompletionOffersExactlyItsOptions) {
  const std::string script = Read("resources/shell/mcarea-cli.bash");
  std::istringstream lines(script);
  std::string offered;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("options=") != std::string::npos || line.find("options+=") != std::string::npos) {
      offered += line.substr(line.find('"')) + "\n";
    }
  }
  EXPECT_EQ(OptionWords(offered), TableNames(false));
  // Every option it names anywhere is one of the table's, and each value is completed on its
  // own (a case of its own or with the ones of the user's own).
  const Names named = OptionWords(script);
  Names long_named;
  for (const std::string& word : named) {
    if (word.rfind("--", 0) == 0) long_named.insert(word);
  }
  EXPECT_EQ(long_named, TableNames(false));
  for (const cli::OptionSpec& option : cli::Options()) {
    if (option.kind != cli::OptionSpec::Kind::kValue) continue;
    const std::string name(option.name);
    EXPECT_TRUE(script.find("    " + name + ")") != std::string::npos ||
                script.find("    " + name + " |") != std::string::npos ||
                script.find("| " + name + ")") != std::string::npos)
        << name << " has no case for its value";
  }
}

TEST(OptionTable, TheSchemaNamesOnlyItsOptions) {
  Names named;
  for (const std::string& word : OptionWords(Read("docs/mcarea-cli.schema.json"))) {
    if (word.rfind("--", 0) == 0) named.insert(word);
  }
  const Names table = TableNames(false);
  for (const std::string& word : named) EXPECT_TRUE(table.count(word)) << word;
  EXPECT_FALSE(named.empty());
}

// The usage line lists every option but --help and --version; --help has a line for each.
TEST(OptionTable, UsageAndHelpComeFromIt) {
  for (const cli::OptionSpec& option : cli::Options()) {
    const std::string name(option.name);
    const bool in_usage = cli::Usage().find("[" + name) != std::string::npos;
    EXPECT_EQ(in_usage, option.usage_rank > 0) << name;
    EXPECT_NE(cli::Help().find(" " + name + " "), std::string::npos) << name;
  }
}

}  // namespace
