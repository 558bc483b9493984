#pragma once

// `base::Extended`, the one 80-bit extended type the program computes S and its digits in: the
// x87's own where the target has it, the software type of the same bits elsewhere. The build
// chooses (src/base/CMakeLists.txt) and names the header that says which.
#include MCAREA_EXTENDED_CHOICE  // IWYU pragma: export
