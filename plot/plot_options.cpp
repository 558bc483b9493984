#include "plot/plot_options.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace plot {

namespace {

constexpr int kLargestPng = 10000;  // pixels a side

base::Error Wrong(const std::string& why) {
  return {kUsageError, why};
}

// A whole decimal number without sign or leading zeros, in [low, high].
std::optional<std::int64_t> Whole(std::string_view text, std::int64_t low, std::int64_t high) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

}  // namespace

base::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::set<std::string> seen;
  std::vector<std::string> files;
  bool scale_given = false, only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg == "-" || arg.empty() || arg.front() != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name != "--histogram" && name != "--title" && name != "--size" && name != "--scale" &&
        name != "--points") {
      return Wrong("unknown option " + arg);
    }
    if (!seen.insert(name).second) return Wrong(name + " is given twice");
    if (name == "--histogram") {
      if (equals != std::string::npos) return Wrong("--histogram takes no value");
      options.histogram = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Wrong(name + " needs a value");
    }
    if (name == "--title") {
      options.title = value;
    } else if (name == "--size") {
      const std::string_view text = value;
      const std::size_t x = text.find('x');
      const auto w = Whole(text.substr(0, x), 200, 4000);
      const auto h =
          x == std::string_view::npos ? std::nullopt : Whole(text.substr(x + 1), 200, 4000);
      if (!w || !h) {
        return Wrong("--size " + value + " is not a size WxH with W and H from 200 to 4000");
      }
      options.size = QSize(static_cast<int>(*w), static_cast<int>(*h));
    } else if (name == "--scale") {
      const auto k = Whole(value, 1, 8);
      if (!k) return Wrong("--scale " + value + " is not a whole number from 1 to 8");
      options.scale = static_cast<int>(*k);
      scale_given = true;
    } else {
      const auto n = Whole(value, 1, 2147483647);
      if (!n) return Wrong("--points " + value + " is not a whole number from 1 to 2147483647");
      options.points = *n;
    }
  }
  if (files.size() != 2) {
    return Wrong(files.size() < 2 ? "INPUT and OUTPUT are both needed"
                                  : "one INPUT and one OUTPUT only, not " +
                                        std::to_string(files.size()) + " files");
  }
  options.input = files[0];
  options.output = files[1];
  options.png = EndsWith(options.output, ".png");
  if (!options.png && !EndsWith(options.output, ".svg")) {
    return Wrong("OUTPUT " + options.output + " does not end in .svg or .png");
  }
  if (options.points && !options.histogram) return Wrong("--points needs --histogram");
  if (scale_given && !options.png)
    return Wrong("--scale is for a PNG; an SVG is drawn at any scale");
  const int largest = std::max(options.size.width(), options.size.height()) * options.scale;
  if (options.png && largest > kLargestPng) {
    return Wrong("--size and --scale make a PNG " + std::to_string(largest) +
                 " pixels wide or high; at most " + std::to_string(kLargestPng));
  }
  return options;
}

}  // namespace plot
