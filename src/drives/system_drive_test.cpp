// Which drive holds Windows, asked of the system volume on a lab machine.

#include "drives/system_drive.h"

#include <gtest/gtest.h>

#include "lab/lab_drive_test.h"

namespace kel::drives {
namespace {

nlohmann::json lettered(int number, const char* letter) {
  return {{"number", number},
          {"size", 268435456},
          {"serial", "LAB" + std::to_string(number)},
          {"partitions",
           {{{"offset", 1048576}, {"size", 104857600}, {"letter", letter}, {"fs", "NTFS"}}}}};
}

class WindowsDiskNumber : public lab::LabDriveTest {};

TEST_F(WindowsDiskNumber, TheDriveThatHoldsTheSystemVolume) {
  const struct {
    const char* systemDrive;
    int number;
  } cases[] = {
      {"C:", 0},
      {"D:\\", 2},  // a trailing backslash is dropped
      {"d:", 2},    // volume names ignore case
      {"", 0},      // an empty variable means C:
      {"Q:", -1},   // no such volume
      {"D:\\Windows", -1},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.systemDrive);
    startMachine({{"environment", {{"SystemDrive", testCase.systemDrive}}},
                  {"drives", {lettered(0, "C"), lettered(2, "D")}}});
    auto platform = m_machine->platform();
    EXPECT_EQ(windowsDiskNumber(platform.devices, platform.host), testCase.number);
  }
}

TEST_F(WindowsDiskNumber, AskedWithoutDataAccessAndUnknownOnceTheDriveIsGone) {
  startMachine({{"drives", {lettered(1, "C")}}});
  auto platform = m_machine->platform();
  EXPECT_EQ(windowsDiskNumber(platform.devices, platform.host), 1);
  EXPECT_TRUE(journalHas("volume C: open access=0x0 share=3 disposition=3 flags=0x0"));
  ASSERT_TRUE(m_machine->unplug(1));
  EXPECT_EQ(windowsDiskNumber(platform.devices, platform.host), -1);
}

}  // namespace
}  // namespace kel::drives
