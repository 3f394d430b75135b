// The drive list, inspection and presence, end to end on a lab machine.

#include <gtest/gtest.h>

#include <future>

#include "drives/inspect.h"
#include "drives/list_disks.h"
#include "drives/presence.h"
#include "lab/machine.h"
#include "platform/clocks.h"
#include "testing/temp_folder.h"

namespace kel::drives {
namespace {

using namespace std::chrono_literals;

// Drive 0 carries a serial with a trailing dot, which the listing is expected to drop from serial
// but keep in winSerial. Its lettered C partition makes it the drive that hosts Windows.
const nlohmann::json kNvme = {
    {"number", 0}, {"size", 512110190592}, {"bus", "NVMe"}, {"mediaType", "SSD"},
    {"model", "Samsung SSD 980 PRO 512GB"}, {"serial", "0025_38B5_11A2_4C7E."},
    {"firmware", "5B2QGXA7"}, {"isBoot", true}, {"isSystem", true},
    {"partitions", {{{"offset", 1048576}, {"size", 104857600}, {"type", "System"}, {"fs", "FAT32"}},
                    {{"offset", 105906176}, {"size", 511000000000}, {"letter", "C"}, {"fs", "NTFS"}}}}};
// Drive 2 leaves a gap at number 1, is MBR-partitioned and has only an E volume, so it must not
// count as hosting Windows.
const nlohmann::json kHardDrive = {
    {"number", 2}, {"size", 2000398934016}, {"bus", "SATA"}, {"mediaType", "HDD"},
    {"model", "WDC WD20EZRZ-00Z5HB0"}, {"serial", "WD-WCC4M0XYZ123"}, {"firmware", "80.00A80"},
    {"partitionStyle", "MBR"},
    {"partitions", {{{"offset", 1048576}, {"size", 1000000000000}, {"letter", "E"}, {"fs", "NTFS"}}}}};

class DriveListing : public ::testing::Test {
 protected:
  // Builds a fresh lab machine with the given faults and drives, replacing any earlier one. The
  // defaults are no faults and the two fixture drives.
  void makeLab(nlohmann::json faults = nlohmann::json::array(),
               nlohmann::json drives = nlohmann::json::array({kNvme, kHardDrive})) {
    auto machine = lab::makeMachine({{"drives", drives}, {"faults", faults}},
                                    {.imageFolder = m_images.path(), .clock = &m_clock});
    // A failed build stops this helper with the lab's own message rather than a bare assertion.
    ASSERT_TRUE(machine) << machine.error().message;
    m_machine = std::move(*machine);
  }
  // Releases whatever the machine still holds, and only when a test actually built one.
  void TearDown() override {
    if (m_machine) m_machine->releaseAll();
  }
  platform::Platform platform() { return m_machine->platform(); }

  testing::TempFolder m_images;
  // Time moves only when a test advances it, which lets the hang test decide exactly when the
  // inspection deadline passes.
  platform::ManualClock m_clock;
  std::unique_ptr<lab::Machine> m_machine;
};

// Checks that the listing keeps Windows' disk order and separates Windows' raw serial from the
// normalised one. It also checks that each drive was inspected: the NVMe drive gets a vendor and
// product, and S.M.A.R.T. data with no error.
TEST_F(DriveListing, ListsEveryDriveNormalisedAndInspected) {
  makeLab();
  auto p = platform();
  const auto disks = listDisks(p);
  ASSERT_TRUE(disks) << disks.error().message;
  ASSERT_EQ(disks->size(), 2u);

  const Disk& nvme = (*disks)[0];
  EXPECT_EQ(nvme.number, 0);
  EXPECT_EQ(nvme.busType, "NVMe");
  EXPECT_EQ(nvme.mediaType, "SSD");
  EXPECT_EQ(nvme.serial, "0025_38B5_11A2_4C7E");
  EXPECT_EQ(nvme.winSerial, "0025_38B5_11A2_4C7E.");
  EXPECT_TRUE(nvme.hostsWindows);
  EXPECT_EQ(nvme.devVendor, "NVMe");
  EXPECT_EQ(nvme.devProduct, "Samsung SSD 980 PRO 512GB");
  ASSERT_TRUE(nvme.smart);
  EXPECT_EQ(nvme.smart->error, "");
  EXPECT_FALSE(nvme.unresponsive);
  ASSERT_EQ(nvme.volumes.size(), 2u);
  EXPECT_EQ(nvme.volumes[1].letter, "C");

  const Disk& hdd = (*disks)[1];
  EXPECT_EQ(hdd.number, 2);
  EXPECT_EQ(hdd.partitionStyle, "MBR");
  EXPECT_EQ(hdd.devProduct, "WDC WD20EZRZ-00Z5HB0");
  EXPECT_FALSE(hdd.hostsWindows);
}

// Each case injects one PowerShell fault. Null or empty output means zero drives, not an error. A
// bare object still lists one drive, and numeric enum values still come back as names such as
// NVMe, SSD, GPT and Healthy. Invalid JSON, a process that cannot start and a non-zero exit each
// give the exact message shown.
TEST_F(DriveListing, ScriptOutputForms) {
  struct Case {
    const char* name;
    nlohmann::json fault;
    std::size_t drives;
    const char* error;
  } cases[] = {
      {"null", {{"tool", "powershell"}, {"action", "output"}, {"form", "null"}}, 0, nullptr},
      {"nothing", {{"tool", "powershell"}, {"action", "output"}, {"form", "nothing"}}, 0, nullptr},
      {"single object", {{"tool", "powershell"}, {"action", "output"}, {"form", "single"}}, 1, nullptr},
      {"numeric enums", {{"tool", "powershell"}, {"action", "output"}, {"form", "numericEnums"}}, 2, nullptr},
      {"cut short", {{"tool", "powershell"}, {"action", "output"}, {"form", "invalid"}}, 0,
       "could not read drive list: the output is not valid JSON"},
      {"not started", {{"tool", "powershell"}, {"action", "fail"}, {"error", 2}}, 0,
       "PowerShell query failed: The system cannot find the file specified."},
      {"failed", {{"tool", "powershell"}, {"action", "exit"}, {"exitCode", 1}}, 0,
       "PowerShell query failed: exit status 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeLab(nlohmann::json::array({c.fault}));
    auto p = platform();
    const auto disks = listDisks(p);
    if (c.error) {
      ASSERT_FALSE(disks);
      EXPECT_EQ(disks.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(disks) << disks.error().message;
    ASSERT_EQ(disks->size(), c.drives);
    if (c.drives > 0) {
      EXPECT_EQ(disks->front().busType, "NVMe");
      EXPECT_EQ(disks->front().mediaType, "SSD");
      EXPECT_EQ(disks->front().partitionStyle, "GPT");
      EXPECT_EQ(disks->front().health, "Healthy");
    }
  }
}

// Drive 2 hangs on every read while the listing runs on another thread. The test waits until the
// journal records the hang before it touches the clock, so the advances happen while the
// inspection is waiting. The stuck drive is still listed with its Windows model, marked
// unresponsive and given empty S.M.A.R.T. data.
TEST_F(DriveListing, ADriveThatHangsIsListedAsUnresponsiveAfter25SecondsOnTheClock) {
  makeLab(nlohmann::json::array({{{"disk", 2}, {"on", "every"}, {"action", "hang"}}}));
  auto p = platform();
  auto listing = std::async(std::launch::async, [&] { return listDisks(p); });

  // Once drive 2's read is stuck, its inspection is waiting on the clock.
  const auto stuck = [&] {
    for (const auto& line : m_machine->journal()) {
      if (line.rfind("fault ", 0) == 0 && line.find("hang") != std::string::npos) return true;
    }
    return false;
  };
  while (!stuck()) std::this_thread::yield();
  // 24 s is still under the 25 s limit, so the listing must still be pending after 50 ms of real
  // time. The next 2 s take the clock to 26 s, past the limit.
  m_clock.advance(24s);
  EXPECT_EQ(listing.wait_for(50ms), std::future_status::timeout);
  m_clock.advance(2s);
  const auto disks = listing.get();

  ASSERT_TRUE(disks) << disks.error().message;
  ASSERT_EQ(disks->size(), 2u);
  EXPECT_FALSE((*disks)[0].unresponsive);
  EXPECT_EQ((*disks)[0].devVendor, "NVMe");
  const Disk& hung = (*disks)[1];
  EXPECT_TRUE(hung.unresponsive);
  ASSERT_TRUE(hung.smart);
  EXPECT_EQ(hung.smart->error, kUnresponsiveError);
  EXPECT_TRUE(hung.smart->reasons.empty());
  EXPECT_TRUE(hung.smart->attrs.empty());
  EXPECT_EQ(hung.model, "WDC WD20EZRZ-00Z5HB0");
}

// Disk 0 refuses only opens that ask for that access mask, so the listing must fall back to
// another open and still read it. Disk 2 refuses every open, and Windows error 5 must surface as
// the drive's S.M.A.R.T. error.
TEST_F(DriveListing, ReadOnlyOpenStillReadsTheDriveAndARefusedOpenIsReported) {
  makeLab(nlohmann::json::array(
      {{{"disk", 0}, {"on", "open"}, {"access", "0xC0000000"}, {"action", "fail"}, {"error", 5}},
       {{"disk", 2}, {"on", "open"}, {"action", "fail"}, {"error", 5}}}));
  auto p = platform();
  const auto disks = listDisks(p);
  ASSERT_TRUE(disks) << disks.error().message;
  EXPECT_EQ((*disks)[0].devProduct, "Samsung SSD 980 PRO 512GB");
  EXPECT_EQ((*disks)[0].smart->error, "");
  EXPECT_EQ((*disks)[1].devProduct, "");
  EXPECT_EQ((*disks)[1].smart->error, "Could not open drive: Access is denied.");
}

// The signature joins "number:size" pairs with commas. A drive whose control request fails stays
// in the list with size 0, and an unplugged drive drops out entirely.
TEST_F(DriveListing, PresenceSignature) {
  makeLab();
  EXPECT_EQ(presence(platform().devices), "0:512110190592,2:2000398934016");

  ASSERT_TRUE(m_machine->addFault({{"disk", 2}, {"on", "control"}, {"code", "0x000700A0"},
                                   {"action", "fail"}, {"error", 1117}}));
  EXPECT_EQ(presence(platform().devices), "0:512110190592,2:0");

  ASSERT_TRUE(m_machine->unplug(0));
  EXPECT_EQ(presence(platform().devices), "2:0");
}

// The stored devSerial is what freshDisk compares. The same drive matches, but a drive plugged
// into the same slot with another serial must not.
TEST_F(DriveListing, FreshDiskTellsTheSameDriveFromAnotherInItsPlace) {
  makeLab();
  auto p = platform();
  const auto disks = listDisks(p);
  ASSERT_TRUE(disks) << disks.error().message;
  Disk old = (*disks)[1];
  old.devSerial = "WD-WCC4M0XYZ123";

  auto same = freshDisk(p, old);
  EXPECT_TRUE(same.sameDrive);
  EXPECT_TRUE(same.disk.smart);

  ASSERT_TRUE(m_machine->unplug(2));
  nlohmann::json other = kHardDrive;
  other["serial"] = "WD-WCC4M0OTHER1";
  other["descriptor"] = {{"serial", "WD-WCC4M0OTHER1"}};
  ASSERT_TRUE(m_machine->plug(other));
  EXPECT_FALSE(freshDisk(p, old).sameDrive);
}

}  // namespace
}  // namespace kel::drives
