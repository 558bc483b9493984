#pragma once

#include <string>
#include <utility>
#include <variant>

namespace base {

// Why something could not be done: the class of the error (the core's error classes, or one a
// front end names, such as "PictureWriteError") and the message the user reads.
struct Error {
  std::string class_name;
  std::string message;
  bool operator==(const Error&) const = default;
};

// The outcome of an operation that can fail: its value or the error that stopped it. Marked
// [[nodiscard]], so that a dropped problem does not compile silently.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : outcome_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool Ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  const T& Value() const& { return std::get<0>(outcome_); }
  T& Value() & { return std::get<0>(outcome_); }
  T&& Value() && { return std::get<0>(std::move(outcome_)); }
  const T* operator->() const { return &Value(); }
  const T& operator*() const { return Value(); }
  const Error& Failure() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, Error> outcome_;
};

// The outcome of an operation that gives nothing but can fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : outcome_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool Ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  void Value() const {}
  const Error& Failure() const { return std::get<1>(outcome_); }
  bool operator==(const Result&) const = default;

 private:
  std::variant<std::monostate, Error> outcome_;
};

using Status = Result<void>;

}  // namespace base

// The value of a Result, or a return of its error from the enclosing function (whose own result
// is a Result or Status): the one way a failure travels up.
//   const std::string text = MCAREA_TRY(ReadText(path));
//   MCAREA_TRY(WriteText(path, text));
#define MCAREA_TRY(expression)                                  \
  __extension__({                                               \
    auto&& mcarea_try_result = (expression);                    \
    if (!mcarea_try_result) return mcarea_try_result.Failure(); \
    std::move(mcarea_try_result).Value();                       \
  })
