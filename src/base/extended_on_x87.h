#pragma once

#include "base/hardware_extended.h"

namespace base {
using Extended = HardwareExtended;
}  // namespace base
