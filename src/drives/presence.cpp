/*
 * Walks drive numbers 0 to 63, opens each for queries only and asks its geometry for the size. It
 * joins number and size of every drive that opened, e.g. "0:1000204886016,2:2000398934016".
 */
#include "drives/presence.h"

#include <vector>

#include "drives/bytes.h"
#include "drives/device_access.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {

std::string presence(platform::Devices& devices) {
  constexpr int kHighestDriveNumber = 63;
  const platform::OpenMode queryOnly{.access = 0,
                                     .share = ioctl::kShareReadWrite,
                                     .disposition = ioctl::kOpenExisting,
                                     .flags = 0};
  std::string signature;
  std::vector<std::byte> geometry(ioctl::kGeometryReplySize);
  for (int number = 0; number <= kHighestDriveNumber; ++number) {
    auto handle = devices.open(physicalDrivePath(number), queryOnly);
    if (!handle) continue;
    std::uint64_t size = 0;
    auto returned = (*handle)->control(ioctl::kDiskGetDriveGeometryEx, {}, geometry);
    // The geometry buffer is shared by all drives, so only a reply long enough to hold the size is
    // read; otherwise the size stays 0 rather than taking the previous drive's bytes.
    if (returned && *returned >= ioctl::kGeometryDiskSize + sizeof(std::uint64_t)) {
      size = le64(geometry, ioctl::kGeometryDiskSize);
    }
    if (!signature.empty()) signature += ',';
    signature += std::to_string(number) + ':' + std::to_string(size);
  }
  return signature;
}

}  // namespace kel::drives
