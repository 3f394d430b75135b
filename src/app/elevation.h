#pragma once
// Administrator rights: raw drive access needs them.

#include "platform/platform.h"

namespace kel::app {

// True when "net session" runs and exits with 0, which it does only in an
// elevated process.
bool isAdmin(platform::Processes& processes);

// Returns only when the process is elevated. Otherwise starts an elevated copy
// of the program and ends this one with 0, or, when that is refused, says so
// and ends with 1.
void ensureAdmin(platform::Platform& platform);

}  // namespace kel::app
