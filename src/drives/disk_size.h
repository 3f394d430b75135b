#pragma once
// The size of a drive as its driver reports it now.

#include <cstdint>

#include "platform/platform.h"

namespace kel::drives {

// The size in bytes of the drive behind `handle` (IOCTL_DISK_GET_DRIVE_GEOMETRY_EX),
// or -1 when the query fails or its answer is too short to hold the size. A
// handle opened without data access suffices.
std::int64_t diskSize(platform::Handle& handle);

}  // namespace kel::drives
