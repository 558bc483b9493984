#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name, in UTF-8 where the system gives text: on Windows read
// as the UTF-16 the user typed (main's argv there has passed through the ANSI code page, which
// loses every character outside it); elsewhere argv's bytes as they are.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace platform
