/*
 * Builds the configuration manager's view of the plugged drives and answers node queries from it.
 * Each query rebuilds the node map from the drive bay through currentNodes, so a node disappears
 * as soon as no plugged drive describes it any more. Callers hold numeric DevNode handles, which
 * handleFor hands out and nodeOf turns back into upper-case instance IDs under m_mutex. Properties
 * come from a table of CM_DRP readers, and interface paths are produced only for hub nodes asked
 * about with the USB hub class. Failed locates and missing properties are written to the journal
 * with their CONFIGRET code.
 */
#include "lab/device_tree.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "lab/text.h"

namespace kel::lab {

namespace {

// Key and instance ID of the root node, which every parent chain ends at; its own parentKey is
// empty.
constexpr std::string_view kTreeRoot = "HTREE\\ROOT\\0";

// GUID_DEVINTERFACE_USB_HUB.
constexpr platform::Guid kUsbHubInterface{
    0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};

// The CONFIGRET value becomes both the error code and the message, e.g. 0x0D gives "configuration
// manager error 0x0D".
Error configError(std::uint32_t code) {
  char text[64];
  std::snprintf(text, sizeof text, "configuration manager error 0x%02X", code);
  return Error{code, text};
}

// Each char becomes its low byte followed by a zero byte, plus a two-byte terminator, e.g. "AB"
// gives 41 00 42 00 00 00.
std::vector<std::byte> registryText(std::string_view text) {
  std::vector<std::byte> bytes;
  // REG_SZ as UTF-16LE with its terminating zero; the scenario's texts are ASCII.
  for (const char c : text) {
    bytes.push_back(static_cast<std::byte>(c));
    bytes.push_back(std::byte{0});
  }
  bytes.insert(bytes.end(), 2, std::byte{0});
  return bytes;
}

// Little-endian, low byte first: 3 gives 03 00 00 00, the form CM_DRP_ADDRESS is answered in.
std::vector<std::byte> registryDword(std::uint32_t value) {
  return {static_cast<std::byte>(value & 0xFF), static_cast<std::byte>((value >> 8) & 0xFF),
          static_cast<std::byte>((value >> 16) & 0xFF), static_cast<std::byte>(value >> 24)};
}

// CM_DRP_* properties, one entry each; nothing = the node has no such value.
struct NodeProperty {
  std::uint32_t drp;
  // Returns nullopt when the node has no value for this property, which property() reports as
  // kCrNoSuchValue.
  std::optional<std::vector<std::byte>> (*read)(const NodeSpec& node);
};

// The description is always answered, even when empty; the service, friendly name and address are
// answered only when the node has one.
constexpr std::array<NodeProperty, 4> kNodeProperties{{
    {0x01,  // CM_DRP_DEVICEDESC
     [](const NodeSpec& node) -> std::optional<std::vector<std::byte>> {
       return registryText(node.description);
     }},
    {0x05,  // CM_DRP_SERVICE
     [](const NodeSpec& node) -> std::optional<std::vector<std::byte>> {
       if (node.service.empty()) return std::nullopt;
       return registryText(node.service);
     }},
    {0x0D,  // CM_DRP_FRIENDLYNAME
     [](const NodeSpec& node) -> std::optional<std::vector<std::byte>> {
       if (!node.friendlyName) return std::nullopt;
       return registryText(*node.friendlyName);
     }},
    {0x1D,  // CM_DRP_ADDRESS
     [](const NodeSpec& node) -> std::optional<std::vector<std::byte>> {
       if (!node.address) return std::nullopt;
       return registryDword(*node.address);
     }},
}};

bool sameGuid(const platform::Guid& a, const platform::Guid& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4;
}

}  // namespace

LabDeviceTree::LabDeviceTree(DriveBay& bay, Journal& journal) : m_bay(bay), m_journal(journal) {}

// Rebuilt on every call, so it always matches the bay; emplace keeps the first entry for a key, so
// a shared hub or controller keeps the first drive's description.
std::map<std::string, LabDeviceTree::Node> LabDeviceTree::currentNodes() const {
  std::map<std::string, Node> nodes;
  nodes.emplace(std::string(kTreeRoot), Node{NodeSpec{.instanceId = std::string(kTreeRoot)}, ""});
  for (const auto& drive : m_bay.drives()) {
    const auto& chain = drive->described.parents;
    // Index i names the i-th parent; one past the end of the chain gives the root, so with three
    // parents keyOf(3) is "HTREE\ROOT\0", and a drive without parents hangs directly off the root.
    const auto keyOf = [&chain](std::size_t i) {
      return i < chain.size() ? upper(chain[i].instanceId) : std::string(kTreeRoot);
    };
    nodes.emplace(upper(drive->described.node.instanceId), Node{drive->described.node, keyOf(0)});
    // A node several drives hang off (a hub) is described by the first.
    for (std::size_t i = 0; i < chain.size(); ++i)
      nodes.emplace(keyOf(i), Node{chain[i], keyOf(i + 1)});
  }
  return nodes;
}

// Handles are numbered from 1 in the order keys are first asked for and are never removed, so the
// same instance ID always gets the same handle, even across an unplug and replug.
platform::DevNode LabDeviceTree::handleFor(const std::string& key) {
  std::lock_guard lock(m_mutex);
  const auto [found, added] =
      m_handles.emplace(key, static_cast<platform::DevNode>(m_handles.size() + 1));
  if (added) m_keys.emplace(found->second, key);
  return found->second;
}

// The key is copied under the lock, and the nodes are built after the lock is released; a handle
// that is known but whose node has since vanished also gives kCrNoSuchDevnode.
Result<LabDeviceTree::Node> LabDeviceTree::nodeOf(platform::DevNode node, std::string* key) {
  std::string found;
  {
    std::lock_guard lock(m_mutex);
    const auto known = m_keys.find(node);
    if (known == m_keys.end()) return configError(kCrNoSuchDevnode);
    found = known->second;
  }
  auto nodes = currentNodes();
  const auto present = nodes.find(found);
  if (present == nodes.end()) return configError(kCrNoSuchDevnode);
  if (key != nullptr) *key = found;
  return present->second;
}

Result<platform::DevNode> LabDeviceTree::locate(std::string_view instanceId) {
  // Lookups ignore case because both the stored keys and the asked ID are upper-cased.
  const std::string key = upper(instanceId);
  if (!currentNodes().contains(key)) {
    m_journal.add("tree locate " + std::string(instanceId) + " -> 0x0D");
    return configError(kCrNoSuchDevnode);
  }
  m_journal.add("tree locate " + std::string(instanceId));
  return handleFor(key);
}

Result<platform::DevNode> LabDeviceTree::parent(platform::DevNode node) {
  auto found = nodeOf(node);
  if (!found) return found.error();
  // Only the root has an empty parentKey, so walking up the tree ends with kCrNoSuchDevnode there.
  if (found->parentKey.empty()) return configError(kCrNoSuchDevnode);
  return handleFor(found->parentKey);
}

Result<std::string> LabDeviceTree::instanceId(platform::DevNode node) {
  auto found = nodeOf(node);
  if (!found) return found.error();
  return found->described.instanceId;
}

// An unknown drp and a known property the node lacks both end in the same journal line and
// kCrNoSuchValue; the break stops the search after the matching entry.
Result<std::vector<std::byte>> LabDeviceTree::property(platform::DevNode node, std::uint32_t drp) {
  auto found = nodeOf(node);
  if (!found) return found.error();
  for (const auto& property : kNodeProperties) {
    if (property.drp != drp) continue;
    if (auto bytes = property.read(found->described)) return *bytes;
    break;
  }
  m_journal.add("tree property " + found->described.instanceId + " " + std::to_string(drp) + " -> 0x25");
  return configError(kCrNoSuchValue);
}

Result<std::vector<std::string>> LabDeviceTree::interfacePaths(const platform::Guid& interfaceClass,
                                                               std::string_view deviceId) {
  std::vector<std::string> paths;
  const auto nodes = currentNodes();
  const auto found = nodes.find(upper(deviceId));
  // An unknown device, any other interface class or a node that is not a hub gives an empty list,
  // not an error.
  if (found == nodes.end() || !sameGuid(interfaceClass, kUsbHubInterface) ||
      !found->second.described.hub) {
    return paths;
  }
  // "USB\ROOT_HUB30\5&1C3A3B0&0&0" -> "\\?\USB#ROOT_HUB30#5&1c3a3b0&0&0#{f18a0e88-…}".
  std::string id = found->second.described.instanceId;
  // Only the part after the last backslash is lower-cased; the earlier parts keep their case
  // before backslashes turn into '#'.
  const auto last = id.rfind('\\');
  if (last != std::string::npos) id = id.substr(0, last) + "\\" + lower(id.substr(last + 1));
  for (char& c : id) {
    if (c == '\\') c = '#';
  }
  paths.push_back("\\\\?\\" + id + "#{f18a0e88-c30c-11d0-8815-00a0c906bed8}");
  return paths;
}

}  // namespace kel::lab
