/*
 * Finds which physical drive holds the system volume by opening the volume named in SystemDrive
 * and asking it for its storage device number.
 */
#include "drives/system_drive.h"

#include <array>
#include <string>

#include "drives/bytes.h"
#include "drives/ioctl_layouts.h"

namespace kel::drives {

int windowsDiskNumber(platform::Devices& devices, platform::Host& host) {
  // Trailing backslashes are dropped, so "D:\" opens as "\\.\D:". A longer path such as
  // "D:\Windows" is not a volume, and its open fails.
  std::string volume = host.environment("SystemDrive").value_or("");
  while (!volume.empty() && volume.back() == '\\') volume.pop_back();
  if (volume.empty()) volume = "C:";
  // Queries need no access rights, so this works while the volume is in use.
  auto handle = devices.open("\\\\.\\" + volume, {.access = 0,
                                                  .share = ioctl::kShareReadWrite,
                                                  .disposition = ioctl::kOpenExisting,
                                                  .flags = 0});
  if (!handle) return -1;
  std::array<std::byte, ioctl::kDeviceNumberSize> number{};
  const auto returned = (*handle)->control(ioctl::kStorageGetDeviceNumber, {}, number);
  if (!returned || *returned < ioctl::kDeviceNumberSize) return -1;
  return static_cast<int>(le32(number, ioctl::kDeviceNumberDeviceNumber));
}

}  // namespace kel::drives
