// The checks that hold a program's manual page and bash completion to its option table, for
// mcarea-cli's table and mcarea-plot's alike.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "cli/common/option_table.h"

namespace option_docs {

using Names = std::set<std::string>;

inline std::string Read(const std::string& relative) {
  std::ifstream in(std::string(MCAREA_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool NamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every word that looks like an option: "--name", "-X" or a bare "--".
inline Names OptionWords(const std::string& text) {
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

template <class Options>
Names TableNames(std::span<const options::Row<Options>> table, bool with_short) {
  Names names;
  for (const options::Row<Options>& option : table) {
    names.insert(std::string(option.name));
    if (with_short && !option.short_name.empty()) names.insert(std::string(option.short_name));
  }
  return names;
}

// The manual page's option entries: the line after each .TP that names one.
inline Names ManualPageOptions(const std::string& page_file) {
  std::istringstream page(Read(page_file));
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
  return described;
}

// The completion offers exactly the table's options (on its options= lines), names no other
// anywhere, and completes each value on its own (a case of its own or with the ones of the
// user's own).
template <class Options>
void ExpectCompletionHeldTo(const std::string& script_file,
                            std::span<const options::Row<Options>> table) {
  const std::string script = Read(script_file);
  std::istringstream lines(script);
  std::string offered;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("options=") != std::string::npos || line.find("options+=") != std::string::npos) {
      offered += line.substr(line.find('"')) + "\n";
    }
  }
  EXPECT_EQ(OptionWords(offered), TableNames(table, false)) << script_file;
  Names long_named;
  for (const std::string& word : OptionWords(script)) {
    if (word.rfind("--", 0) == 0) long_named.insert(word);
  }
  EXPECT_EQ(long_named, TableNames(table, false)) << script_file;
  for (const options::Row<Options>& option : table) {
    if (option.kind != options::Kind::kValue) continue;
    const std::string name(option.name);
    EXPECT_TRUE(script.find("    " + name + ")") != std::string::npos ||
                script.find("    " + name + " |") != std::string::npos ||
                script.find("| " + name + ")") != std::string::npos)
        << name << " has no case for its value in " << script_file;
  }
}

// The usage line lists the options of a usage rank; --help has a line for each option.
template <class Options>
void ExpectUsageAndHelpFrom(std::span<const options::Row<Options>> table, const std::string& usage,
                            const std::string& help) {
  for (const options::Row<Options>& option : table) {
    const std::string name(option.name);
    const bool in_usage = usage.find("[" + name) != std::string::npos;
    EXPECT_EQ(in_usage, option.usage_rank > 0) << name;
    EXPECT_NE(help.find(" " + name + " "), std::string::npos) << name;
  }
}

}  // namespace option_docs
