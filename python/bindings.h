#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace mcarea_python {

// Each part of the compiled module adds its functions to it.
void AddTextBindings(pybind11::module_& module);
void AddRunBindings(pybind11::module_& module);

// The dtype of a run's checkpoint rows: n and M as 64-bit integers, then S and its figures.
pybind11::dtype CheckpointDtype();

// A run's error (a class of base/errors.h) as the Python exception of that class, which the
// package's _errors module defines: raised with the message as the window shows it.
[[noreturn]] void RaiseRunError(const std::string& class_name, const std::string& message,
                                const pybind11::object& result = pybind11::none());

// Text from and to Python: UTF-8, and bytes that are not UTF-8 (from os.fsdecode and the like)
// kept as surrogates, so that a message quotes the text exactly as given.
std::string TextFromPython(const pybind11::str& text);
pybind11::str TextToPython(const std::string& text);

}  // namespace mcarea_python
