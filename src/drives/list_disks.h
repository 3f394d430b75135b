#pragma once
// The drive list: one record per drive Windows knows, read through the
// drive-list script and inspected drive by drive.

#include <string_view>
#include <vector>

#include "drives/disk.h"
#include "platform/platform.h"

namespace kel::drives {

// Reads the script's standard output: empty or "null" is no drive, one object
// is one drive, otherwise a list. Records are normalised.
Result<std::vector<Disk>> parseDriveList(std::string_view output);

// Runs the script (no time limit: it reads all drives in one run), then
// inspects every drive on a worker of its own, all at the same time, and
// returns the list in the script's order.
Result<std::vector<Disk>> listDisks(platform::Platform& platform);

}  // namespace kel::drives
