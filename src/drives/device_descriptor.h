#pragma once
// The storage device descriptor: the identity texts the storage driver reports.

#include <string>

#include "platform/platform.h"

namespace kel::drives {

struct DeviceDescriptor {
  std::string vendor;
  std::string product;
  std::string serial;
};

// IOCTL_STORAGE_QUERY_PROPERTY for StorageDeviceProperty. A text whose offset
// is 0 or lies outside the reply is empty; each text is trimmed.
Result<DeviceDescriptor> deviceDescriptor(platform::Handle& handle);

}  // namespace kel::drives
