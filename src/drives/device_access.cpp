/*
 * Builds physical drive paths and opens them for device requests, falling back from read-write to
 * read-only access.
 */
#include "drives/device_access.h"

#include "drives/ioctl_layouts.h"

namespace kel::drives {

std::string physicalDrivePath(int number) {
  // Drive 0 gives \\.\PhysicalDrive0; the C++ literal doubles each backslash.
  return "\\\\.\\PhysicalDrive" + std::to_string(number);
}

Result<std::unique_ptr<platform::Handle>> openIoctl(platform::Devices& devices, int number) {
  const std::string path = physicalDrivePath(number);
  platform::OpenMode mode{.access = ioctl::kGenericRead | ioctl::kGenericWrite,
                          .share = ioctl::kShareReadWrite,
                          .disposition = ioctl::kOpenExisting,
                          .flags = 0};
  auto handle = devices.open(path, mode);
  if (handle) return handle;
  // Only the access is lowered; sharing and disposition stay the same for the retry.
  mode.access = ioctl::kGenericRead;
  return devices.open(path, mode);
}

}  // namespace kel::drives
