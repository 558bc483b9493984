// The compiled part of the Python module: the run, repeats and number texts over the library.
#include <pybind11/pybind11.h>

#include <string>

#include "base/errors.h"
#include "python/bindings.h"
#include "python/interruptible.h"
#include "study/facts.h"

namespace py = pybind11;

namespace mcarea_python {

std::string TextFromPython(const py::str& text) {
  const py::object encoded = text.attr("encode")("utf-8", "surrogateescape");
  return std::string(encoded.cast<py::bytes>());
}

py::str TextToPython(const std::string& text) {
  const py::bytes bytes(text);
  return bytes.attr("decode")("utf-8", "surrogateescape");
}

void RaiseRunError(const std::string& class_name, const std::string& message,
                   const py::object& result) {
  const py::module_ errors = py::module_::import("mcarea._errors");
  const py::object error = errors.attr("error_class")(class_name)(TextToPython(message), result);
  PyErr_SetObject(error.get_type().ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace mcarea_python

PYBIND11_MODULE(_mcarea, module) {
  module.doc() = "The compiled part of mcarea; use the package mcarea itself.";
  module.attr("__version__") = MCAREA_VERSION;
  // NOLINTNEXTLINE(performance-unnecessary-value-param): the translator type takes it by value
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const base::Exception& e) {
      mcarea_python::RaiseRunError(e.ClassName(), base::WithFullStop(e.Message()));
    }
  });
  // The study's facts, for the Python side to read rather than write again.
  module.attr("EXPECTED_ESTIMATE") = study::kExpectedEstimate;
  module.attr("MAX_POINTS") = study::kMaxPoints;
  module.attr("MAX_THREADS") = study::kMaxThreads;
  module.attr("MAX_REPEATS") = study::kMaxRepeats;
  module.attr("CHECKPOINT_DTYPE") = mcarea_python::CheckpointDtype();
  mcarea_python::AddTextBindings(module);
  mcarea_python::AddRunBindings(module);
  mcarea_python::StopCallsAtExit();
}
