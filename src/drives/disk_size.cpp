/*
 * Asks the driver for the extended drive geometry and reads the disk size field from its reply.
 */
#include "drives/disk_size.h"

#include <vector>

#include "drives/bytes.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {

std::int64_t diskSize(platform::Handle& handle) {
  std::vector<std::byte> geometry(ioctl::kGeometryReplySize);
  const auto returned = handle.control(ioctl::kDiskGetDriveGeometryEx, {}, geometry);
  // An answer that stops before the eight size bytes counts as failed, not as size 0.
  if (!returned || *returned < ioctl::kGeometryDiskSize + sizeof(std::uint64_t)) return -1;
  return static_cast<std::int64_t>(le64(geometry, ioctl::kGeometryDiskSize));
}

}  // namespace kel::drives
