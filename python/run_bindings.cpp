// The run, repeated runs and their summary: requests to the study layer, its results as Python
// values and NumPy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture/bitmap.h"
#include "picture/drawing_surface.h"
#include "python/bindings.h"
#include "python/interruptible.h"
#include "study/facts.h"
#include "study/study.h"
#include "study/summaries.h"
#include "texts/number_texts.h"

namespace py = pybind11;

namespace mcarea_python {

namespace {

// A request's work in points sampled, each run counting besides for its set-up and result (about
// as long as a thousand points); below kLongWork it ends within a millisecond or so and runs on
// the calling thread, without the watch for Ctrl-C that a thread of its own costs (some tens of
// microseconds). Whatever its size, a request above it is watched: a series of a million runs
// of one point takes seconds.
constexpr std::int64_t kRunWork = 1024;
constexpr std::int64_t kLongWork = std::int64_t{1} << 20;

// The work of a request; a text that is not a number samples no point.
std::int64_t WorkOf(const std::string& n_text, std::int64_t runs) {
  std::int64_t points = 0;
  try {
    points = std::max<std::int64_t>(texts::StrToInt(n_text), 0);
  } catch (const std::exception&) {
  }
  return (points + kRunWork) * runs;
}

// Makes the request with the GIL released; Ctrl-C stops it.
template <class Made>
auto Study(study::Request& request, const Made& make) {
  std::atomic<bool> stop{false};
  request.stop = &stop;
  std::optional<decltype(make(request))> made;
  RunReleased([&] { made.emplace(make(request)); }, stop,
              WorkOf(request.n_text, std::max<std::int64_t>(request.repeats, 1)) >= kLongWork);
  if (!made->Ok()) RaiseRunError(made->Failure().class_name, made->Failure().message);
  return std::move(*made).Value();
}

py::object Optional(const auto& value) {
  return value ? py::cast(*value) : py::none();
}

py::object PlainPicture(const picture::TBitmap& bitmap) {
  py::array_t<std::uint8_t> array({bitmap.Height(), bitmap.Width()});
  std::uint8_t* out = array.mutable_data();
  for (const std::uint32_t colour : bitmap.Pixels()) *out++ = colour == picture::kBlack ? 0 : 255;
  return array;
}

py::object RgbPicture(const picture::TBitmap& bitmap) {
  py::array_t<std::uint8_t> array({bitmap.Height(), bitmap.Width(), 3});
  std::uint8_t* out = array.mutable_data();
  for (const std::uint32_t colour : bitmap.Pixels()) {
    *out++ = static_cast<std::uint8_t>(colour >> 16);
    *out++ = static_cast<std::uint8_t>(colour >> 8);
    *out++ = static_cast<std::uint8_t>(colour);
  }
  return array;
}

// A checkpoint row: the columns of study::kCheckpointColumns, the two counts then the figures.
struct CheckpointRow {
  std::int64_t n, hits;
  double s, standard_error, ci95_low, ci95_high, deviation;
};
static_assert(sizeof(CheckpointRow) == 2 * sizeof(std::int64_t) + 5 * sizeof(double));
static_assert(std::size(study::kCheckpointColumns) == 7);

py::object Checkpoints(const std::vector<study::Checkpoint>& checkpoints) {
  py::array rows(CheckpointDtype(),
                 std::vector<py::ssize_t>{static_cast<py::ssize_t>(checkpoints.size())});
  auto* out = static_cast<CheckpointRow*>(rows.mutable_data());
  for (const study::Checkpoint& c : checkpoints) {
    const study::EstimateSummary e = study::Summarize(c.hits, c.n);
    *out++ = {c.n, c.hits, e.s, e.standard_error, e.ci95_low, e.ci95_high, e.deviation};
  }
  return rows;
}

py::dict RunFields(const study::SingleResult& result, bool checkpoints, bool colour) {
  const study::Run& run = result.run;
  py::dict fields;
  fields["n_text"] = TextToPython(run.n_text);
  fields["n"] = Optional(run.n);
  fields["m"] = Optional(run.m);
  fields["s"] = Optional(run.s_value);
  fields["s_text"] = run.s_text ? py::object(TextToPython(*run.s_text)) : py::none();
  fields["seed"] = Optional(run.seed);
  fields["threads"] = run.workers;
  fields["cells_hit"] = Optional(run.cells_hit);
  fields["standard_error"] = run.estimate ? py::cast(run.estimate->standard_error) : py::none();
  fields["ci95"] = run.estimate
                       ? py::cast(std::pair(run.estimate->ci95_low, run.estimate->ci95_high))
                       : py::none();
  fields["deviation"] = run.estimate ? py::cast(run.estimate->deviation) : py::none();
  fields["picture"] = run.picture ? PlainPicture(*run.picture) : py::none();
  fields["checkpoints"] = checkpoints && run.status ? Checkpoints(run.checkpoints) : py::none();
  fields["colour_picture"] =
      colour && result.colour_picture ? RgbPicture(*result.colour_picture) : py::none();
  fields["seconds"] = run.seconds;
  fields["error"] =
      run.status ? py::none()
                 : py::cast(std::pair(run.status.Failure().class_name,
                                      py::object(TextToPython(run.status.Failure().message))));
  return fields;
}

py::dict Run(const py::str& n_text, std::optional<std::uint32_t> seed, int threads,
             bool checkpoints, bool colour, const std::optional<py::str>& separator) {
  study::Request request;
  request.n_text = TextFromPython(n_text);
  request.seed = seed;
  request.threads = threads;
  if (checkpoints)
    request.checkpoints = study::CheckpointSeries(std::numeric_limits<std::int32_t>::max());
  request.hits_in_colour = colour;
  // Bytes that are not UTF-8 (surrogates) pass as they do for float_to_str.
  if (separator) request.separator = TextFromPython(*separator);
  return RunFields(Study(request, [](const study::Request& r) { return study::RunStudy(r); }),
                   checkpoints, colour);
}

py::tuple Repeat(std::int64_t runs, const py::str& n_text, std::uint32_t seed, int threads) {
  study::Request request;
  request.n_text = TextFromPython(n_text);
  request.seed = seed;
  request.threads = threads;
  request.repeats = runs;
  // The runs themselves are not kept, nor their texts or cells: only their hits.
  request.repeat_texts = false;
  request.repeat_cells = false;
  const study::SeriesResult result = Study(
      request, [](const study::Request& r) { return study::RunSeries(r, study::RepeatWriter{}); });
  const study::Run& first = result.first;
  if (!first.status) {
    const base::Error& error = first.status.Failure();
    return py::make_tuple(py::none(),
                          py::make_tuple(error.class_name, TextToPython(error.message)));
  }
  py::array_t<double> estimates(static_cast<py::ssize_t>(runs));
  double* out = estimates.mutable_data();
  if (*first.n >= 1) {
    for (std::size_t i = 0; i < result.estimates.size(); ++i) out[i] = result.estimates[i];
  } else {
    for (py::ssize_t i = 0; i < estimates.size(); ++i) out[i] = *first.s_value;  // -0 for N < 0
  }
  return py::make_tuple(std::move(estimates), py::none());
}

// The hits M of runs of n points from their estimates 2M/n; a value that is no such estimate is
// refused, so that a summary never rests on a wrong n.
py::array_t<std::int32_t> HitsOf(const py::array_t<double, py::array::c_style>& estimates,
                                 std::int32_t n) {
  py::array_t<std::int32_t> hits(estimates.size());
  const double* in = estimates.data();
  std::int32_t* out = hits.mutable_data();
  for (py::ssize_t i = 0; i < estimates.size(); ++i) {
    // A billion estimates take seconds: Ctrl-C is heard every million.
    if (i % (1 << 20) == 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    const double M = std::nearbyint(in[i] * n / 2);
    if (!(M >= 0 && M <= n) || study::Summarize(static_cast<std::int64_t>(M), n).s != in[i]) {
      throw py::value_error("estimate " + py::repr(py::float_(in[i])).cast<std::string>() +
                            " is not 2M/n for any M of a run of n = " + std::to_string(n) +
                            " points");
    }
    out[i] = static_cast<std::int32_t>(M);
  }
  return hits;
}

py::tuple Summary(const py::array_t<std::int32_t, py::array::c_style>& hits, std::int32_t n) {
  const std::vector<std::int32_t> values(hits.data(), hits.data() + hits.size());
  const study::RepeatSummary s = study::SummarizeRuns(values, n);
  return py::make_tuple(s.runs, s.mean, s.standard_deviation, s.expected_sd, s.minimum, s.maximum,
                        s.coverage);
}

}  // namespace

py::dtype CheckpointDtype() {
  py::list fields;
  for (std::size_t k = 0; k < std::size(study::kCheckpointColumns); ++k) {
    fields.append(py::make_tuple(study::kCheckpointColumns[k],
                                 k < 2 ? py::dtype::of<std::int64_t>() : py::dtype::of<double>()));
  }
  return py::dtype::from_args(fields);
}

void AddRunBindings(py::module_& module) {
  // The package's own functions check every argument first, and their documentation is the
  // user's; these are what the compiled part takes, named as in _mcarea.pyi.
  module.def("_run", &Run, py::arg("n_text"), py::arg("seed"), py::arg("threads"),
             py::arg("checkpoints"), py::arg("colour"), py::arg("separator"),
             "One run of the text n_text (mcarea.run): its fields as a dict, the error as "
             "(class name, message) under 'error'. threads 0: one per core; seed and separator "
             "None: the system's random source, the full stop.");
  module.def("_repeat", &Repeat, py::arg("runs"), py::arg("n_text"), py::arg("seed"),
             py::arg("threads"),
             "The estimates of runs runs with the seeds seed, seed + 1, ... (mcarea.repeat): "
             "(float64 array, None), or (None, (class name, message)).");
  module.def("_hits_of", &HitsOf, py::arg("estimates"), py::arg("n"),
             "The hits M of runs of n points from their estimates 2M/n; ValueError for a value "
             "that is no such estimate.");
  module.def("_summary", &Summary, py::arg("hits"), py::arg("n"),
             "The summary of runs of n points from their hits (mcarea.summary): (runs, mean, "
             "standard deviation, expected sd, minimum, maximum, coverage).");
}

}  // namespace mcarea_python
