#pragma once
// The configuration manager's device tree over the plugged drives: each
// drive's own node and its chain of parents (USB device, hubs, controller, or
// its PCI device), under the root "HTREE\ROOT\0". Node handles stay valid
// while the node exists; an unplugged drive's nodes vanish with it, nodes
// shared with other drives (a hub) stay.

#include <map>
#include <mutex>
#include <string>

#include "lab/drive_bay.h"
#include "lab/journal.h"
#include "platform/platform.h"

namespace kel::lab {

// CONFIGRET values.
inline constexpr std::uint32_t kCrNoSuchDevnode = 0x0D;
inline constexpr std::uint32_t kCrNoSuchValue = 0x25;

class LabDeviceTree final : public platform::DeviceTree {
 public:
  LabDeviceTree(DriveBay& bay, Journal& journal);

  Result<platform::DevNode> locate(std::string_view instanceId) override;
  Result<platform::DevNode> parent(platform::DevNode node) override;
  Result<std::string> instanceId(platform::DevNode node) override;
  Result<std::vector<std::byte>> property(platform::DevNode node, std::uint32_t drp) override;
  Result<std::vector<std::string>> interfacePaths(const platform::Guid& interfaceClass,
                                                  std::string_view deviceId) override;

 private:
  struct Node {
    NodeSpec described;
    std::string parentKey;  // upper-case instance ID; empty for the root
  };
  // The nodes of the drives plugged in now, by upper-case instance ID.
  std::map<std::string, Node> currentNodes() const;
  platform::DevNode handleFor(const std::string& key);
  Result<Node> nodeOf(platform::DevNode node, std::string* key = nullptr);

  DriveBay& m_bay;
  Journal& m_journal;
  std::mutex m_mutex;
  std::map<std::string, platform::DevNode> m_handles;
  std::map<platform::DevNode, std::string> m_keys;
};

}  // namespace kel::lab
