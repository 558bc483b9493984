/*
 * Takes a path's extension in small letters, looking for separators only after the last dot:
 * "runs.v2/out" has none.
 */
#include "cli/file_names.h"

#include <algorithm>
#include <cctype>

namespace cli {

std::string LowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  // The parameter is unsigned because tolower is undefined for negative characters.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace cli
