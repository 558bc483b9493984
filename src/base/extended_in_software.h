#pragma once

#include "base/software_extended.h"

namespace base {
using Extended = SoftwareExtended;
}  // namespace base
