// The device tree over the drives' parent chains.

#include <gtest/gtest.h>

#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// Each stick has a USB device node addressed by its port, then the same root hub and host
// controller, so two sticks share the two upper nodes.
json usbDrive(int number, const std::string& serial, int port) {
  return {{"number", number},
          {"bus", "USB"},
          {"model", "Lab Stick USB Device"},
          {"serial", serial},
          {"size", 1048576},
          {"parents",
           {{{"instanceId", "USB\\VID_058F&PID_6387\\" + serial},
             {"description", "USB Mass Storage Device"},
             {"service", "USBSTOR"},
             {"address", port}},
            {{"instanceId", "USB\\ROOT_HUB30\\4&1C3A3B0&0&0"},
             {"description", "USB Root Hub (USB 3.0)"}},
            {{"instanceId", "PCI\\VEN_8086&DEV_7AE0\\3&1"},
             {"description", "USB 3.0 eXtensible Host Controller"}}}}};
}

// Builds the same bytes as the lab's REG_SZ answers: each ASCII char followed by a zero byte, then
// a two-byte terminator.
std::vector<std::byte> utf16(const std::string& text) {
  std::vector<std::byte> bytes;
  for (const char c : text) {
    bytes.push_back(static_cast<std::byte>(c));
    bytes.push_back(std::byte{0});
  }
  bytes.insert(bytes.end(), 2, std::byte{0});
  return bytes;
}

// Every test starts with drives 4 (port 2) and 5 (port 3) hanging off one root hub.
class LabDeviceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    auto machine = makeMachine({{"drives", {usbDrive(4, "AA11", 2), usbDrive(5, "BB22", 3)}}},
                               {.imageFolder = m_folder.path()});
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    m_machine = std::move(*machine);
  }
  platform::DeviceTree& tree() { return m_machine->platform().deviceTree; }

  testing::TempFolder m_folder;
  std::unique_ptr<Machine> m_machine;
};

TEST_F(LabDeviceTree, WalksFromTheDiskToTheRoot) {
  // The disk's own instance ID is not in the scenario; the lab derives it from the model and
  // serial, and here it is asked for in lower case.
  const auto disk = tree().locate("usbstor\\disk&ven_lab&prod_stick_usb_device&rev_\\aa11&0");
  ASSERT_TRUE(disk.has_value()) << "located without regard to case";
  std::vector<std::string> chain;
  // The loop ends when parent() fails, which happens above the root.
  for (auto node = disk; node.has_value(); node = tree().parent(*node))
    chain.push_back(*tree().instanceId(*node));
  EXPECT_EQ(chain, (std::vector<std::string>{
                       "USBSTOR\\DISK&VEN_LAB&PROD_STICK_USB_DEVICE&REV_\\AA11&0",
                       "USB\\VID_058F&PID_6387\\AA11", "USB\\ROOT_HUB30\\4&1C3A3B0&0&0",
                       "PCI\\VEN_8086&DEV_7AE0\\3&1", "HTREE\\ROOT\\0"}));
  // The root has no parent, and an ID no drive describes cannot be located.
  EXPECT_EQ(tree().parent(*tree().locate("HTREE\\ROOT\\0")).error().code, 0x0Du);
  EXPECT_EQ(tree().locate("USB\\VID_FFFF&PID_0000\\X").error().code, 0x0Du);
}

TEST_F(LabDeviceTree, AnswersRegistryPropertiesInTheirRawForm) {
  const auto device = *tree().locate("USB\\VID_058F&PID_6387\\BB22");
  EXPECT_EQ(*tree().property(device, 1), utf16("USB Mass Storage Device"));
  // Property 29 is the address: drive 5's port 3 as a four-byte little-endian value.
  EXPECT_EQ(*tree().property(device, 29),
            (std::vector<std::byte>{std::byte{3}, std::byte{0}, std::byte{0}, std::byte{0}}));
  // Property 13 is the friendly name; the USB device has none, while the disk's node is named
  // after the drive model.
  EXPECT_EQ(tree().property(device, 13).error().code, 0x25u) << "no friendly name";
  const auto disk = *tree().locate("USBSTOR\\DISK&VEN_LAB&PROD_STICK_USB_DEVICE&REV_\\BB22&0");
  EXPECT_EQ(*tree().property(disk, 13), utf16("Lab Stick USB Device"));
}

TEST_F(LabDeviceTree, GivesHubsTheirInterfacePath) {
  const platform::Guid hubClass{
      0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};
  EXPECT_EQ(*tree().interfacePaths(hubClass, "USB\\ROOT_HUB30\\4&1C3A3B0&0&0"),
            std::vector<std::string>{
                "\\\\?\\USB#ROOT_HUB30#4&1c3a3b0&0&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}"});
  // A USB device that is not a hub gets no interface path.
  EXPECT_TRUE(tree().interfacePaths(hubClass, "USB\\VID_058F&PID_6387\\AA11")->empty());
}

// Handles are taken before the unplug and asked about afterwards.
TEST_F(LabDeviceTree, UnpluggingRemovesOnlyTheDrivesOwnNodes) {
  const auto device = *tree().locate("USB\\VID_058F&PID_6387\\AA11");
  const auto hub = *tree().locate("USB\\ROOT_HUB30\\4&1C3A3B0&0&0");
  ASSERT_TRUE(m_machine->unplug(4).has_value());
  EXPECT_EQ(tree().instanceId(device).error().code, 0x0Du);
  // The hub node stays because drive 5's chain still lists it.
  EXPECT_EQ(*tree().instanceId(hub), "USB\\ROOT_HUB30\\4&1C3A3B0&0&0")
      << "drive 5 still hangs off the hub";
}

}  // namespace
}  // namespace kel::lab
