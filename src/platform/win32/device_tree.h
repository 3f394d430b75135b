/*
 * Declares the DeviceTree backend that answers through CfgMgr32; each method reports a failing
 * call as an Error whose code is the CONFIGRET itself.
 */
#pragma once
// Device nodes through the configuration manager (CfgMgr32).

#include "platform/platform.h"

namespace kel::platform::win32 {

class Win32DeviceTree final : public DeviceTree {
 public:
  Result<DevNode> locate(std::string_view instanceId) override;
  Result<DevNode> parent(DevNode node) override;
  Result<std::string> instanceId(DevNode node) override;
  Result<std::vector<std::byte>> property(DevNode node, std::uint32_t drp) override;
  Result<std::vector<std::string>> interfacePaths(const Guid& interfaceClass,
                                                  std::string_view deviceId) override;
};

}  // namespace kel::platform::win32
