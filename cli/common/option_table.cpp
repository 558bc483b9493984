/*
 * Holds the parts of command-line reading and help text that need no program's option type. The
 * header's templates flatten a table of rows into arrays in the same order, so one index means the
 * same option in each of them. Parse runs FindHelpAndVersion over the whole line first and reads
 * the options one by one only if it found neither.
 */
#include "cli/common/option_table.h"

#include <algorithm>
#include <utility>

namespace options {

base::Error Refuse(std::string reason) {
  return {kUsageError, std::move(reason)};
}

base::Result<std::uint64_t> ReadDecimal(std::string_view text, std::uint64_t low,
                                        std::uint64_t high) {
  std::string range = "(";
  range += std::to_string(low);
  range += " ... ";
  range += std::to_string(high);
  range += ')';
  // The digit test comes before the loop, which subtracts '0' from each character unchecked.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return Refuse("not a decimal number " + range);
  }
  if (text.size() > 1 && text[0] == '0') return Refuse("leading zeros are not allowed");
  std::uint64_t value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    // With high 86400, a long row of nines stops at 99999, after five digits.
    if (value > high) break;  // stops before the value could wrap
  }
  if (value < low || value > high) return Refuse("out of range " + range);
  return value;
}

// Built piece by piece: GCC 12 warns (-Wrestrict) about the one long sum.
std::string HelpEntry(std::string_view label, std::string_view help) {
  constexpr std::size_t kColumn = 16;
  std::string text = "  ";
  text += label;
  // "--seed S" has 8 characters and gets 8 blanks; a label of 16 or more still gets two, so it
  // never touches its help.
  text.append(label.size() < kColumn ? kColumn - label.size() : 2, ' ');
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = help.find('\n', start);
    if (start > 0) text.append(kColumn + 2, ' ');
    text += help.substr(start, end == std::string_view::npos ? end : end - start);
    text += '\n';
    if (end == std::string_view::npos) return text;
    start = end + 1;
  }
}

namespace detail {

const Entry* Find(std::span<const Entry> entries, std::string_view arg) {
  for (const Entry& entry : entries) {
    // Without the test for an empty short name, an empty argument would match the first option
    // that has none.
    if (entry.name == arg || (!entry.short_name.empty() && entry.short_name == arg)) {
      // Parse subtracts the array's start from this pointer to find the table row, so it must
      // point into the caller's entries, not to a copy.
      return &entry;
    }
  }
  return nullptr;
}

void FindHelpAndVersion(std::span<const Entry> entries, const std::vector<std::string>& args,
                        Words& words) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Entry* entry = Find(entries, args[i]);
    if (!entry) continue;
    if (entry->kind == Kind::kEndOfOptions) return;
    if (entry->kind == Kind::kHelp) words.help = true;
    if (entry->kind == Kind::kVersion) words.version = true;
    // Skips the option's value, so in "--seed --help" the second word is not a request for help.
    // "--seed=5" matches no entry here and skips nothing.
    if (entry->kind == Kind::kValue) ++i;
  }
}

std::string UsageLine(std::string_view program, std::span<const Entry> entries,
                      std::span<const std::string_view> value_names,
                      std::span<const int> usage_ranks, std::string_view operands) {
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (usage_ranks[i] > 0) listed.push_back(i);
  }
  // Sorts indices rather than entries, so that value_names can still be looked up by them; equal
  // ranks keep the table's order.
  std::stable_sort(listed.begin(), listed.end(),
                   [&](std::size_t a, std::size_t b) { return usage_ranks[a] < usage_ranks[b]; });
  std::string line = "usage: ";
  line += program;
  for (const std::size_t i : listed) {
    line += " [";
    line += entries[i].name;
    if (!value_names[i].empty()) {
      line += ' ';
      line += value_names[i];
    }
    line += ']';
  }
  line += ' ';
  line += operands;
  return line;
}

}  // namespace detail

}  // namespace options
