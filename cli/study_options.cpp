/*
 * Checks the study options in two stages: ParseStudyFile judges one file name and stores it only
 * once it has passed, and CheckStudyOptions judges the options together. Both return the text of
 * the first problem they meet.
 */
#include "cli/study_options.h"

#include "cli/file_names.h"
#include "cli/picture_file.h"
#include "cli/trace.h"

namespace cli {

namespace {

// A plot's file: a name, then .svg or .png.
bool IsPlotFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  // The name needs at least one character before the dot: ".svg" has 4 characters, not more than 3
  // + 1, and is refused.
  return (ext == "svg" || ext == "png") && path.size() > ext.size() + 1;
}

}  // namespace

bool StudyOptionTakesValue(std::string_view name) {
  return name == "--trace" || name == "--repeat" || name == "--plot";
}

std::string ParseStudyFile(std::string_view name, const std::string& value, StudyOptions& study) {
  if (name == "--trace") {
    if (value != "-" && !TraceFormatForFile(value)) {
      return "the file name must end in .csv or .jsonl, or be - for standard output";
    }
    study.trace = value;
  } else if (name == "--plot") {
    if (!IsPlotFile(value)) {
      return "the file name must end in .svg or .png";
    }
    study.plot = value;
  }
  // Any other name, --repeat included, gets here with study unchanged.
  return {};
}

std::string CheckStudyOptions(const StudyOptions& study, const std::optional<std::string>& picture,
                              bool stats) {
  if (study.hits_in_colour && !picture) return "--hits-in-colour needs --picture";
  // The check above has already returned if picture is empty, so it can be dereferenced here.
  if (study.hits_in_colour && FormatForFile(*picture) == PictureFormat::kPbm) {
    return "--hits-in-colour needs a .png or .ppm picture (a .pbm has no colours)";
  }
  if (study.repeat && picture) return "--picture cannot be used with --repeat";
  if (study.repeat && study.trace) return "--trace cannot be used with --repeat";
  if (study.trace == "-" && stats) return "--trace - cannot be used with --stats";
  return {};
}

}  // namespace cli
