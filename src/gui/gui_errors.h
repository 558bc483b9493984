#pragma once

#include "base/errors.h"

namespace gui {

// A stored window definition that cannot be read: bad signature, truncated or oversized data, an
// unknown tag, property or method, a value of the wrong kind.
class EReadError : public base::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EReadError"; }
};

// A stored definition names a control class this layer does not have.
class EClassNotFound : public base::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EClassNotFound"; }
};

// The silent error: reported by no dialog.
class EAbort : public base::Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  const char* ClassName() const override { return "EAbort"; }
};

}  // namespace gui
