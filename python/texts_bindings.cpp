// Reading N and showing S, as the window does them.
#include <pybind11/pybind11.h>

#include <cmath>
#include <string>

#include "base/extended.h"
#include "python/bindings.h"
#include "texts/number_texts.h"

namespace py = pybind11;

namespace mcarea_python {

void AddTextBindings(py::module_& module) {
  // Surrogates that stand for non-UTF-8 bytes become those bytes again before parsing. A
  // base::Exception thrown by the parser reaches Python through the translator that the module
  // registers at import.
  module.def(
      "str_to_int", [](const py::str& text) { return texts::StrToInt(TextFromPython(text)); },
      py::arg("text"),
      "N from a text as the window's edit box reads it (mcarea.str_to_int); EConvertError for "
      "any other text.");
  module.def(
      "float_to_str",
      [](double value, const py::str& separator) {
        // The separator goes in as bytes and the whole result is decoded the same way, so a
        // separator holding surrogates comes back as it was given.
        return TextToPython(
            texts::FloatToStr(base::Extended::FromDouble(value), TextFromPython(separator)));
      },
      py::arg("value"), py::arg("separator"),
      "The text of a finite value below 10**15 in magnitude as the window shows S, with the "
      "decimal separator given (mcarea.float_to_str).");
}

}  // namespace mcarea_python
