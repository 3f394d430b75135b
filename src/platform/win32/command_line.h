#pragma once
// A Windows command line from separate arguments. Windows hands a program one
// string; the program splits it again (CommandLineToArgvW and the C runtimes
// split alike), so each argument is quoted such that it comes back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace kel::platform::win32 {

// The program's own name is split by simpler rules (up to the closing quote,
// with no escapes), so it is only put in quotes; a file name cannot contain one.
std::string commandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace kel::platform::win32
