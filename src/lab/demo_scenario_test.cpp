// The demo machine a new user sees.

#include <gtest/gtest.h>

#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

TEST(LabDemoScenario, ListsTheBenchAsWindowsWould) {
  testing::TempFolder folder;
  auto machine = makeMachine(demoScenario(), {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  const auto listing = (*machine)->platform().processes.run(
      {.program = "powershell.exe",
       .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                "Get-Disk Get-PhysicalDisk Get-StorageReliabilityCounter Win32_DiskDrive "
                "ConvertTo-Json"}});
  ASSERT_TRUE(listing.has_value());
  const auto drives = json::parse(listing->output);
  ASSERT_EQ(drives.size(), 6u);

  struct Expected {
    std::string busType, mediaType, usbService, usbIdStart;
    bool hostsWindows, removable;
  };
  const Expected expected[] = {
      {"NVMe", "SSD", "", "", true, false},
      {"SATA", "SSD", "", "", false, false},
      {"SATA", "HDD", "", "", false, false},
      {"USB", "Unspecified", "UASPStor", "USB\\VID_174C&PID_55AA\\", false, false},
      {"USB", "Unspecified", "USBSTOR", "USB\\VID_058F&PID_6387\\", false, true},
      {"USB", "Unspecified", "USBSTOR", "USB\\VID_0BDA&PID_", false, true},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const auto& drive = drives[i];
    EXPECT_EQ(drive["number"], i);
    EXPECT_EQ(drive["busType"], expected[i].busType);
    EXPECT_EQ(drive["mediaType"], expected[i].mediaType);
    EXPECT_EQ(drive["usbService"], expected[i].usbService);
    EXPECT_TRUE(drive["usbId"].get<std::string>().starts_with(expected[i].usbIdStart));
    EXPECT_EQ(drive["hostsWindows"], expected[i].hostsWindows);
    EXPECT_EQ(drive["removable"], expected[i].removable);
    EXPECT_FALSE(drive["volumes"].empty());
    std::int64_t end = 0;
    for (const auto& volume : drive["volumes"]) {
      EXPECT_GE(volume["offset"].get<std::int64_t>(), end) << "partitions in order, apart";
      end = volume["offset"].get<std::int64_t>() + volume["size"].get<std::int64_t>();
    }
    EXPECT_LE(end, drive["size"].get<std::int64_t>());
  }
  EXPECT_EQ(drives[0]["pciLinkSpeed"], 4);
  EXPECT_EQ(drives[0]["pciLinkWidth"], 4);
  EXPECT_EQ(drives[0]["isBoot"], true);
  EXPECT_EQ(drives[2]["physicalSector"], 4096);
  EXPECT_EQ(drives[2]["partitionStyle"], "MBR");
  EXPECT_TRUE(drives[3]["model"].get<std::string>().ends_with(" SCSI Disk Device"));
  EXPECT_TRUE(drives[4]["model"].get<std::string>().ends_with(" USB Device"));
  EXPECT_EQ(demoScenario()["drives"][4]["realCapacity"], 8053063680);
}

}  // namespace
}  // namespace kel::lab
