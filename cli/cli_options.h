#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/study_options.h"

namespace cli {

struct CliOptions {
  std::string n_text;
  std::optional<std::uint32_t> seed;
  std::optional<std::string> separator;
  std::optional<std::string> picture;
  std::optional<int> threads;  // sampling workers; every core when not given
  bool stats = false;
  bool json = false;
  bool help = false;     // --help or -h, which win over every other argument
  bool version = false;  // --version or -V
  StudyOptions study;
};

struct ParsedCommandLine {
  CliOptions options;
  std::string error;  // empty when the command line is usable
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;
extern const char* const kHelp;
extern const char* const kVersion;  // the one line --version prints

}  // namespace cli
