#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The command lines of mcarea-cli and mcarea-plot: each program lists its options once, in a
// table, and the reading of the arguments, the usage line and --help come from that table alike.
namespace options {

enum class Kind {
  kFlag,   // set by its name alone
  kValue,  // a value follows as the next argument or after '='
  kHelp,   // --help and --version: they win over every other argument
  kVersion,
  kEndOfOptions,  // "--"
};

// One option as the command line, the usage line and --help know it.
template <class Options>
struct Row {
  using Kind = options::Kind;
  std::string_view name;        // "--seed"
  std::string_view short_name;  // "-h", or empty
  Kind kind;
  std::string_view value_name;  // "S" for --seed S; empty for the others
  // Reads the option (and its value) into the options, or says what is wrong with the value.
  base::Status (*apply)(const std::string& value, Options& options);
  std::string_view help;  // its lines in --help, each after the first indented
  int usage_rank;         // its place in the usage line; 0: not in it
};

// The error class of a wrong command line (exit status 2).
inline constexpr const char* kUsageError = "UsageError";
[[nodiscard]] base::Error Refuse(std::string reason);

// A decimal number as a user writes one: digits only (no sign, blank or prefix) and no leading
// zero, so that 010 cannot be taken for octal; any length, checked against low ... high.
[[nodiscard]] base::Result<std::uint64_t> ReadDecimal(std::string_view text, std::uint64_t low,
                                                      std::uint64_t high);

// "  --seed S        seed the run ...", the lines after the first indented as far.
[[nodiscard]] std::string HelpEntry(std::string_view label, std::string_view help);

// What the command line holds besides its options.
struct Words {
  bool help = false;
  bool version = false;
  std::vector<std::string> positional;  // in their order; after "--" all are
};

// The parts of the reading that know no program's options.
namespace detail {
struct Entry {
  std::string_view name, short_name;
  Kind kind;
};
// Where arg is an option: its entry among entries, or nullptr.
const Entry* Find(std::span<const Entry> entries, std::string_view arg);
// --help and -h win over everything else on the line (a wrong option included), then --version
// and -V; both count only before "--" and not as the value of an option.
void FindHelpAndVersion(std::span<const Entry> entries, const std::vector<std::string>& args,
                        Words& words);
std::string UsageLine(std::string_view program, std::span<const Entry> entries,
                      std::span<const std::string_view> value_names,
                      std::span<const int> usage_ranks, std::string_view operands);
}  // namespace detail

// How a program refuses a word beginning with a single '-' that is none of its options: nullptr
// for "unknown option -x", or a reason of its own (mcarea-cli: a negative N).
using DashWordRefusal = const char* (*)(const std::string& arg);

template <class Options>
std::vector<detail::Entry> EntriesOf(std::span<const Row<Options>> table) {
  std::vector<detail::Entry> entries;
  for (const Row<Options>& option : table) {
    entries.push_back({option.name, option.short_name, option.kind});
  }
  return entries;
}

// Reads the arguments into options: each option at most once, a value as the next argument or
// after '=', the words that are not options returned in their order. Only --help and --version
// are looked for where either is given; the rest is then not read.
template <class Options>
[[nodiscard]] base::Result<Words> Parse(std::span<const Row<Options>> table,
                                        const std::vector<std::string>& args, Options& options,
                                        DashWordRefusal dash_word = nullptr) {
  const std::vector<detail::Entry> entries = EntriesOf(table);
  Words words;
  detail::FindHelpAndVersion(entries, args, words);
  if (words.help || words.version) return words;
  std::set<std::string_view> seen;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      words.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const bool long_form = arg[1] == '-';
    const std::size_t eq = long_form ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, eq);
    const detail::Entry* entry = detail::Find(entries, name);
    // --help and --version were looked for above: here only with '=', which they do not take.
    if (!entry || (entry->kind != Kind::kFlag && entry->kind != Kind::kValue)) {
      const char* own = !long_form && dash_word ? dash_word(arg) : nullptr;
      return Refuse(own ? std::string(own) : "unknown option " + name);
    }
    const Row<Options>& option = table[static_cast<std::size_t>(entry - entries.data())];
    std::string value;
    if (option.kind == Kind::kFlag) {
      if (eq != std::string::npos) return Refuse(name + " takes no value");
      if (!seen.insert(option.name).second) return Refuse(name + " is given twice");
    } else {
      if (!seen.insert(option.name).second) return Refuse(name + " is given twice");
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Refuse(name + " needs a value");
      }
    }
    if (const base::Status applied = option.apply(value, options); !applied) {
      std::string reason = name;
      reason += " '";
      reason += value;
      reason += "': ";
      reason += applied.Failure().message;
      return Refuse(std::move(reason));
    }
  }
  return words;
}

// "usage: PROGRAM [--seed S] ... OPERANDS", the options by their usage rank.
template <class Options>
std::string UsageLine(std::string_view program, std::span<const Row<Options>> table,
                      std::string_view operands) {
  std::vector<std::string_view> value_names;
  std::vector<int> ranks;
  for (const Row<Options>& option : table) {
    value_names.push_back(option.value_name);
    ranks.push_back(option.usage_rank);
  }
  return detail::UsageLine(program, EntriesOf(table), value_names, ranks, operands);
}

// An option as --help names it: "-h, --help", "--seed S".
template <class Options>
std::string Label(const Row<Options>& option) {
  std::string label;
  if (!option.short_name.empty()) {
    label += option.short_name;
    label += ", ";
  }
  label += option.name;
  if (!option.value_name.empty()) {
    label += ' ';
    label += option.value_name;
  }
  return label;
}

// The entries of --help for every option, in the table's order.
template <class Options>
std::string HelpEntries(std::span<const Row<Options>> table) {
  std::string text;
  for (const Row<Options>& option : table) text += HelpEntry(Label(option), option.help);
  return text;
}

}  // namespace options
