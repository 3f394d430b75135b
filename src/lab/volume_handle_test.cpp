// Lettered volumes of the lab: which drive and partition they live on.

#include <gtest/gtest.h>

#include <array>

#include "drives/bytes.h"
#include "lab/lab_drive_test.h"

namespace kel::lab {
namespace {

constexpr std::uint32_t kGetDeviceNumber = 0x002D1080;

class VolumeHandles : public LabDriveTest {
 protected:
  // One drive numbered 3 with two partitions; only the second has a letter, so E: lives on
  // partition 2 of drive 3. The second offset, 105906176, is 1048576 plus 104857600, right after
  // the first.
  void SetUp() override {
    startMachine(
        {{"drives",
          {{{"number", 3},
            {"size", 268435456},
            {"partitions",
             {{{"offset", 1048576}, {"size", 104857600}, {"type", "System"}, {"fs", "FAT32"}},
              {{"offset", 105906176}, {"size", 104857600}, {"letter", "E"}, {"fs", "NTFS"}}}}}}}});
  }
  std::unique_ptr<platform::Handle> openVolume(const std::string& path) {
    // Access 0 is requested: the device-number query carries FILE_ANY_ACCESS, so the handle needs
    // no read or write access.
    auto handle = m_machine->platform().devices.open(path, {.access = 0});
    EXPECT_TRUE(handle.has_value()) << handle.error().message;
    return handle ? std::move(*handle) : nullptr;
  }
};

TEST_F(VolumeHandles, NameTheirDriveAndPartition) {
  // The letter matches without regard to case.
  for (const char* path : {"\\\\.\\E:", "\\\\.\\e:"}) {
    SCOPED_TRACE(path);
    auto volume = openVolume(path);
    ASSERT_TRUE(volume);
    // Larger than the 12 bytes needed, yet the returned count stays 12.
    std::array<std::byte, 16> answer{};
    const auto returned = volume->control(kGetDeviceNumber, {}, answer);
    ASSERT_TRUE(returned.has_value()) << returned.error().message;
    EXPECT_EQ(*returned, 12u);
    EXPECT_EQ(drives::le32(answer, 0), 7u);  // FILE_DEVICE_DISK
    EXPECT_EQ(drives::le32(answer, 4), 3u);
    EXPECT_EQ(drives::le32(answer, 8), 2u);
  }
  EXPECT_TRUE(journalHas("volume E: open access=0x0 share=3 disposition=3 flags=0x0"));
  EXPECT_TRUE(journalHas("volume E: control 0x002D1080 device number"));
}

TEST_F(VolumeHandles, RefuseWhatTheLabDoesNotModel) {
  // An unknown letter, a missing colon, a trailing backslash and a two-letter name all fail to
  // open with 2 (ERROR_FILE_NOT_FOUND).
  for (const char* path : {"\\\\.\\F:", "\\\\.\\E", "\\\\.\\E:\\", "\\\\.\\EE:"}) {
    SCOPED_TRACE(path);
    const auto missing = m_machine->platform().devices.open(path, {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, 2u);
  }

  auto volume = openVolume("\\\\.\\E:");
  ASSERT_TRUE(volume);
  std::array<std::byte, 512> buffer{};
  const auto read = volume->read(buffer);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, 1u);
  // Eleven bytes, one short of STORAGE_DEVICE_NUMBER, give 122 (ERROR_INSUFFICIENT_BUFFER).
  const auto shortOutput = volume->control(kGetDeviceNumber, {}, std::span(buffer).first(11));
  ASSERT_FALSE(shortOutput.has_value());
  EXPECT_EQ(shortOutput.error().code, 122u);
  // IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, as wire_layouts.h defines it, is refused with 1 on a volume.
  const auto geometry = volume->control(0x000700A0, {}, buffer);
  ASSERT_FALSE(geometry.has_value());
  EXPECT_EQ(geometry.error().code, 1u);

  // The handle outlives the unplug; its next query fails with 1167 (ERROR_DEVICE_NOT_CONNECTED).
  ASSERT_TRUE(m_machine->unplug(3));
  const auto gone = volume->control(kGetDeviceNumber, {}, buffer);
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().code, 1167u);
}

}  // namespace
}  // namespace kel::lab
