#pragma once
// Finding the copy of the program that already serves the user, and handing
// over to it or replacing it.

#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace kel::app {

// The instance file: the base address of the copy that serves, in the user's
// temporary folder.
std::filesystem::path portFile(platform::Host& host);
// Writes the base address; a failure is ignored (later starts then simply do
// not find this copy).
void writePortFile(platform::Host& host, const std::string& baseAddress);

// The base address of a running copy that answers as this program, or empty.
// A missing file, a refused connection, a time-out or a foreign answer all
// mean there is none.
std::string runningInstance(platform::Host& host);

// Decides what to do about the copy at `address`: false when this start should
// only open the browser on it (the same program, or the user chose to keep a
// busy older copy); true once the other copy has stopped answering. Ends the
// process with status 1 when the other copy cannot be closed.
bool replaceInstance(platform::Platform& platform, const std::string& address);

}  // namespace kel::app
