/*
 * Turns an error value back into an exception of the class its name selects, or plain Exception.
 */
#include "base/errors.h"

#include <string_view>

namespace base {

void Raise(const Error& error) {
  const std::string_view name = error.class_name;
  if (name == kEConvertError) throw EConvertError(error.message);
  // The value's message is not used: this class has its own fixed text.
  if (name == kEInvalidOp) throw EInvalidOp();
  if (name == kEInvalidOperation) throw EInvalidOperation(error.message);
  throw Exception(error.message);
}

}  // namespace base
