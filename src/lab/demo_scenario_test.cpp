// The demo machine a new user sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "drives/partition_table_id.h"
#include "lab/machine.h"
#include "lab/test_requests.h"
#include "platform/clocks.h"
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
}

TEST(LabDemoScenario, TheWornHardDriveHasUnreadableSectorsAndTheFlashDriveIsAFake) {
  testing::TempFolder folder;
  // Ten thousand lab seconds to the real one: the drives read at the speeds of
  // their kinds without holding the test up.
  platform::ScaledClock clock(1e4);
  auto machine = makeMachine(demoScenario(), {.imageFolder = folder.path(), .clock = &clock});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  const auto readAt = [&machine](int number, std::uint64_t offset, std::span<std::byte> into) {
    auto handle = (*machine)->platform().devices.open(
        "\\\\.\\PhysicalDrive" + std::to_string(number), {.access = 0x80000000});
    EXPECT_TRUE(handle.has_value());
    EXPECT_TRUE((*handle)->seek(offset).has_value());
    return (*handle)->read(into);
  };
  constexpr std::uint64_t kMiB = 1024 * 1024;

  // The first sequential region of a read test meets an unreadable sector of
  // the hard drive; its partition table still reads.
  std::vector<std::byte> chunk(4 * kMiB);
  EXPECT_TRUE(readAt(2, 0, chunk).has_value());
  const auto worn = readAt(2, 148 * kMiB, chunk);
  ASSERT_FALSE(worn.has_value());
  EXPECT_EQ(worn.error().code, 23u);

  // The flash drive reports 64 GB, but its 8 GiB of storage repeat: the MBR
  // shows again at 8 GiB, and the engine reads the disk signature from it.
  std::vector<std::byte> first(1024);
  std::vector<std::byte> again(1024);
  ASSERT_TRUE(readAt(4, 0, first).has_value());
  ASSERT_TRUE(readAt(4, std::uint64_t{1} << 33, again).has_value());
  EXPECT_EQ(first[510], std::byte{0x55});
  EXPECT_EQ(first[511], std::byte{0xAA});
  EXPECT_EQ(again, first);
  EXPECT_EQ(drives::diskIDFrom(first, 512).size(), 8u);
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "disk4-B2F1C7D3-old-data.img"),
            std::uint64_t{1} << 33);

  // It is a used drive: past its table lies its last owner's data, which comes
  // round again with the storage. The other drives read as zeros there.
  const auto uniform = [](const std::vector<std::byte>& block) {
    return std::ranges::all_of(block, [&block](std::byte b) { return b == block.front(); });
  };
  std::vector<std::byte> old(4096);
  std::vector<std::byte> echo(4096);
  ASSERT_TRUE(readAt(4, 3 * kMiB, old).has_value());
  ASSERT_TRUE(readAt(4, (std::uint64_t{5} << 33) + 3 * kMiB, echo).has_value());
  EXPECT_FALSE(uniform(old));
  EXPECT_EQ(echo, old);
  for (const int number : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(number);
    std::vector<std::byte> blank(4096, std::byte{0x5A});
    ASSERT_TRUE(readAt(number, 3 * kMiB, blank).has_value());
    EXPECT_TRUE(std::ranges::all_of(blank, [](std::byte b) { return b == std::byte{0}; }));
  }
}

// The entry of attribute `id` in SMART data: current value and raw value.
std::pair<int, std::uint64_t> attribute(const std::vector<std::byte>& data, int id) {
  for (std::size_t entry = 2; entry < 362; entry += 12) {
    if (std::to_integer<int>(data[entry]) == id) {
      return {std::to_integer<int>(data[entry + 3]),
              drives::le64(data, entry + 5) & 0xFFFFFFFFFFFF};
    }
  }
  return {-1, 0};
}

TEST(LabDemoScenario, DrivesInsideThePcReportTheirHealth) {
  using namespace test_requests;
  testing::TempFolder folder;
  auto machine = makeMachine(demoScenario(), {.imageFolder = folder.path()});
  ASSERT_TRUE(machine.has_value()) << machine.error().message;
  const auto open = [&machine](int number) {
    return std::move(*(*machine)->platform().devices.open(
        "\\\\.\\PhysicalDrive" + std::to_string(number), {.access = 0xC0000000}));
  };

  // The NVMe system drive: sound, 3 % used, Samsung's IEEE OUI.
  auto nvme = open(0);
  const auto identify = nvmeQuery(*nvme, 50, 1, 1, 4096);
  ASSERT_TRUE(identify.result.has_value());
  EXPECT_EQ(drives::le16(identify.out, 48), 0x144D);
  EXPECT_EQ(identify.out[48 + 73], std::byte{0x38});
  const auto health = nvmeQuery(*nvme, 50, 2, 2, 512);
  EXPECT_EQ(health.out[48], std::byte{0}) << "no critical warning";
  EXPECT_EQ(health.out[48 + 5], std::byte{3}) << "percentage used";
  EXPECT_EQ(drives::le64(health.out, 48 + 128), 2874u) << "power-on hours";

  // The SATA SSD: 9 % of its life left and 12 reallocated blocks.
  auto ssd = open(1);
  const auto ssdData = smartReceive(*ssd, 0xB0, 0xD0).data();
  EXPECT_EQ(attribute(ssdData, 202).first, 9);
  EXPECT_EQ(attribute(ssdData, 5).second, 12u);
  EXPECT_EQ(drives::le16(smartReceive(*ssd, 0xEC, 0).data(), 2 * 217), 1) << "solid state";

  // The hard drive: reallocated and pending sectors.
  auto hdd = open(2);
  const auto hddData = smartReceive(*hdd, 0xB0, 0xD0).data();
  EXPECT_EQ(attribute(hddData, 5).second, 24u);
  EXPECT_EQ(attribute(hddData, 197).second, 8u);
  EXPECT_EQ(drives::le16(smartReceive(*hdd, 0xEC, 0).data(), 2 * 217), 7200);
  const auto status = smartStatus(*hdd);
  EXPECT_EQ(status.out[19], std::byte{0x4F}) << "the drive still judges itself fine";

  // The USB drives pass nothing through yet.
  for (const int number : {3, 4, 5}) {
    auto usb = open(number);
    EXPECT_EQ(smartReceive(*usb, 0xEC, 0).result.error().code, 1u);
    EXPECT_EQ(nvmeQuery(*usb, 50, 1, 1, 4096).result.error().code, 1u);
  }
}

}  // namespace
}  // namespace kel::lab
