#pragma once

#include <string>

namespace platform {

// The user's decimal separator as one whole character in UTF-8 (it may be more than one byte),
// or "." when the locale gives none. Reads the environment each call: call it once at start-up.
std::string LocaleDecimalSeparator();

}  // namespace platform
