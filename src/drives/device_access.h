#pragma once
// Opening physical drives.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace kel::drives {

// "\\.\PhysicalDriveN".
std::string physicalDrivePath(int number);

// A handle for device requests: read and write access, and read only when
// Windows refuses that (a write-protected or otherwise restricted drive); the
// second attempt's error is returned.
Result<std::unique_ptr<platform::Handle>> openIoctl(platform::Devices& devices, int number);

}  // namespace kel::drives
