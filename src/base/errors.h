#pragma once

#include <stdexcept>
#include <string>

#include "base/result.h"

namespace base {

// The class names of the errors below, as reports and the front ends name them.
inline constexpr const char* kEConvertError = "EConvertError";
inline constexpr const char* kEInvalidOp = "EInvalidOp";
inline constexpr const char* kEInvalidOperation = "EInvalidOperation";

// The error classes every layer raises; each carries its fixed English message and its class
// name, which the error report and the batch front end show.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  // The whole message, even where the typed text held a NUL character that what() would cut.
  const std::string& Message() const { return message_; }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return kEConvertError; }
};

class EInvalidOp : public Exception {
 public:
  EInvalidOp() : Exception("Invalid floating point operation") {}
  const char* ClassName() const override { return kEInvalidOp; }
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return kEInvalidOperation; }
};

// An error of the core as a value: its class name and its message as raised.
inline Error ErrorOf(const Exception& e) {
  return {e.ClassName(), e.Message()};
}

// The error of that value raised again, of its own class, for a caller whose contract is to
// raise it (the window's handler, whose errors go to the error dialog).
[[noreturn]] void Raise(const Error& error);

// How a message is shown to the user: with a full stop at its end, unless it is empty or already
// ends in one.
inline std::string WithFullStop(const std::string& message) {
  if (message.empty() || message.back() == '.') return message;
  return message + ".";
}

}  // namespace base
