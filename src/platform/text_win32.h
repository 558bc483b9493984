#pragma once

#include <string>

namespace platform {

// Our texts are UTF-8; the system's wide functions take UTF-16.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace platform
