#include "drives/read_drive_info.h"

#include "drives/device_access.h"
#include "drives/device_descriptor.h"

namespace kel::drives {

void readDriveInfo(platform::Devices& devices, Disk& disk) {
  disk.smart = health::SmartInfo{};
  auto handle = openIoctl(devices, disk.number);
  if (!handle) {
    disk.smart->error = "Could not open drive: " + handle.error().message;
    return;
  }
  // A refused descriptor only leaves the device texts empty.
  if (auto descriptor = deviceDescriptor(**handle)) {
    disk.devVendor = descriptor->vendor;
    disk.devProduct = descriptor->product;
    disk.devSerial = descriptor->serial;
  }
}

}  // namespace kel::drives
