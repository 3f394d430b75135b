/*
 * Tests the identity comparison in two layers. compareIdentity is driven with hand-built
 * HardwareIdentity values against one fixed record, kListed, checking the JSON shape, which checks
 * fail for each single difference, and what the failed checks show. verifyIdentity and
 * verifyOrError then run against a simulated lab machine whose journal records opens, control
 * calls and reads. This lets the tests prove that only the start of the drive is read and that
 * nothing is written, including when the check refuses.
 */
#include "jobs/identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "drives/list_disks.h"
#include "lab/lab_drive_test.h"
#include "testing/lab_stick.h"

namespace kel::jobs {
namespace {

using nlohmann::ordered_json;

// The first two sectors of a blank drive and of an MBR with the disk
// signature 1A2B3C4D.
std::vector<std::byte> blankSectors() { return std::vector<std::byte>(1024); }
// The signature is stored least significant byte first at offset 440, where an MBR keeps its disk
// signature, with the standard 55 AA mark at bytes 510–511; the found ID then reads back as
// "1A2B3C4D".
std::vector<std::byte> mbrSectors() {
  std::vector<std::byte> sectors(1024);
  const std::uint8_t signature[] = {0x4D, 0x3C, 0x2B, 0x1A};
  for (int i = 0; i < 4; ++i) sectors[440 + i] = std::byte{signature[i]};
  sectors[510] = std::byte{0x55};
  sectors[511] = std::byte{0xAA};
  return sectors;
}

// The record as the list would have it, with descriptor texts equal to the model and serial, so a
// HardwareIdentity built unchanged from it passes every check.
const drives::Disk kListed{.number = 3,
                           .model = "Samsung SSD 860 EVO 500GB",
                           .serial = "S3Z9NB0K123456A",
                           .size = 500'107'862'016,
                           .logicalSector = 512,
                           .devProduct = "Samsung SSD 860 EVO 500GB",
                           .devSerial = "S3Z9NB0K123456A"};

// Gives the names of the failed checks in check order. A verify without checks gives an empty
// list, so callers assert on checks separately.
std::vector<std::string> failedChecks(const IDVerify& verify) {
  std::vector<std::string> names;
  for (const IDCheck& check : verify.checks.value_or(std::vector<IDCheck>{})) {
    if (!check.ok) names.push_back(check.name);
  }
  return names;
}

TEST(CompareIdentity, TheSameDrivePassesFiveChecksInOrder) {
  const auto sectors = blankSectors();
  const HardwareIdentity found{.serial = "S3Z9NB0K123456A",
                               .product = "Samsung SSD 860 EVO 500GB",
                               .size = 500'107'862'016,
                               .firstSectors = sectors};
  // Size shows both the formatted size and the exact byte count. With blank sectors, both sides of
  // the partition check read "no partition table".
  const ordered_json expected = {
      {"ok", true},
      {"disk", 3},
      {"checks",
       {{{"name", "Size"},
         {"expected", "500.1 GB (500107862016 bytes)"},
         {"found", "500.1 GB (500107862016 bytes)"},
         {"ok", true}},
        {{"name", "Serial number (from the device)"},
         {"expected", "S3Z9NB0K123456A"},
         {"found", "S3Z9NB0K123456A"},
         {"ok", true}},
        {{"name", "Model (from the device)"},
         {"expected", "Samsung SSD 860 EVO 500GB"},
         {"found", "Samsung SSD 860 EVO 500GB"},
         {"ok", true}},
        {{"name", "Partition table ID"},
         {"expected", "no partition table"},
         {"found", "no partition table"},
         {"ok", true}},
        {{"name", "Does not hold Windows"},
         {"expected", "not the Windows drive"},
         {"found", "not the Windows drive"},
         {"ok", true}}}},
  };
  EXPECT_EQ(ordered_json(compareIdentity(found, kListed)).dump(), expected.dump());
}

TEST(CompareIdentity, EachDifferenceFailsItsCheck) {
  const auto blank = blankSectors();
  const auto mbr = mbrSectors();
  // Each case changes one side and names the checks expected to fail; checkCount drops to 4 only
  // when the serial check is left out.
  const struct {
    const char* name;
    std::function<void(HardwareIdentity&, drives::Disk&)> change;
    std::vector<std::string> failed;
    std::size_t checkCount;
  } cases[] = {
      {"one byte less",
       [](HardwareIdentity& found, drives::Disk&) { found.size -= 1; },
       {"Size"},
       5},
      {"size unreadable",
       [](HardwareIdentity& found, drives::Disk&) { found.size = -1; },
       {"Size"},
       5},
      {"serial in other spacing, case and control characters",
       [](HardwareIdentity& found, drives::Disk&) { found.serial = " s3z9 nb0k\x01 123456a\t"; },
       {},
       5},
      {"another serial",
       [](HardwareIdentity& found, drives::Disk&) { found.serial = "S3Z9NB0K654321B"; },
       {"Serial number (from the device)"},
       5},
      {"no serial on either side",
       [](HardwareIdentity& found, drives::Disk& listed) {
         // With both texts empty, addTextCheck adds no serial check at all, so there are four
         // checks and all of them pass.
         found.serial.clear();
         listed.devSerial.clear();
       },
       {},
       4},
      {"a serial where the list had none",
       [](HardwareIdentity&, drives::Disk& listed) { listed.devSerial.clear(); },
       {"Serial number (from the device)"},
       5},
      {"model in other case and spacing",
       [](HardwareIdentity& found, drives::Disk&) { found.product = "SAMSUNG SSD 860EVO 500GB"; },
       {},
       5},
      {"another model",
       [](HardwareIdentity& found, drives::Disk&) { found.product = "Samsung SSD 870 EVO 500GB"; },
       {"Model (from the device)"},
       5},
      {"a partition table appeared",
       [&mbr](HardwareIdentity& found, drives::Disk&) { found.firstSectors = mbr; },
       {"Partition table ID"},
       5},
      {"holds Windows",
       [](HardwareIdentity& found, drives::Disk&) { found.holdsWindows = true; },
       {"Does not hold Windows"},
       5},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case starts from a found identity that matches kListed exactly, so only the case's own
    // change can fail a check.
    HardwareIdentity found{.serial = kListed.devSerial,
                           .product = kListed.devProduct,
                           .size = kListed.size,
                           .firstSectors = blank};
    drives::Disk listed = kListed;
    testCase.change(found, listed);
    const IDVerify verify = compareIdentity(found, listed);
    EXPECT_EQ(verify.ok, testCase.failed.empty());
    // Without checks, the lines below would dereference an empty optional, so a failure here ends
    // the test.
    ASSERT_TRUE(verify.checks);
    EXPECT_EQ(verify.checks->size(), testCase.checkCount);
    EXPECT_EQ(failedChecks(verify), testCase.failed);
  }
}

TEST(CompareIdentity, FailedChecksShowWhatWasFound) {
  const auto mbr = mbrSectors();
  const HardwareIdentity found{.serial = kListed.devSerial,
                               .product = kListed.devProduct,
                               .size = kListed.size - 1,
                               .firstSectors = mbr,
                               .holdsWindows = true};
  const IDVerify verify = compareIdentity(found, kListed);
  ASSERT_TRUE(verify.checks);
  const auto& checks = *verify.checks;
  // The size is one byte short, yet 500107862015 bytes still formats as 500.1 GB, so only the
  // exact count shows the difference.
  EXPECT_EQ(checks[0].found, "500.1 GB (500107862015 bytes)");
  EXPECT_EQ(checks[3].expected, "no partition table");
  // The MBR signature shows in the found column while the expected side stays "no partition
  // table".
  EXPECT_EQ(checks[3].found, "1A2B3C4D");
  EXPECT_EQ(checks[4].found, "HOLDS WINDOWS");
}

TEST(IDVerifyJson, NoComparisonHasNullChecksAndItsError) {
  // The defaults leave ok false and checks empty, so a bare error record serializes with null
  // checks and keeps its error.
  EXPECT_EQ(ordered_json(IDVerify{.disk = 4, .error = "unknown drive – refresh the list"}).dump(),
            R"({"ok":false,"disk":4,"checks":null,"error":"unknown drive – refresh the list"})");
}

// The hardware check against a lab machine: drive 0 holds Windows (C:), drive
// 2 is a blank USB stick.
class VerifyIdentity : public lab::LabDriveTest {
 protected:
  void startLab() {
    // Drive 0 carries the C: partition, so the Windows-drive lookup finds it; the tests below rely
    // on the stick being listed as drive 2.
    const nlohmann::json system = {
        {"number", 0},
        {"size", 256 * 1024 * 1024},
        {"bus", "NVMe"},
        {"model", "Lab NVMe"},
        {"serial", "NV0001"},
        {"isBoot", true},
        {"isSystem", true},
        {"partitions",
         {{{"offset", 1048576}, {"size", 104857600}, {"type", "System"}, {"fs", "FAT32"}},
          {{"offset", 105906176}, {"size", 104857600}, {"letter", "C"}, {"fs", "NTFS"}}}}};
    startMachine({{"drives", {system, testing::labStick("AA11")}}});
  }
  // The drive's record as the drive list has it.
  drives::Disk listed(int number) {
    auto platform = m_machine->platform();
    auto disks = drives::listDisks(platform);
    EXPECT_TRUE(disks) << disks.error().message;
    // Looks the record up by number. When it is missing, the test is already marked failed and an
    // empty Disk is returned so the caller can go on.
    const auto found = std::ranges::find(*disks, number, &drives::Disk::number);
    EXPECT_NE(found, disks->end());
    return found == disks->end() ? drives::Disk{} : *found;
  }
  // Returns only the journal lines that start with the prefix, e.g. "disk2 " for everything done
  // to the stick.
  std::vector<std::string> journalOf(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : m_machine->journal()) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(VerifyIdentity, ABlankDrivePassesWithoutReadingMoreThanItsStart) {
  startLab();
  const drives::Disk stick = listed(2);
  ASSERT_EQ(stick.devSerial, "AA11");
  // Records the journal length after the listing, so the checks below skip whatever the listing
  // itself did.
  const std::size_t before = m_machine->journal().size();

  auto platform = m_machine->platform();
  const IDVerify verify = verifyIdentity(platform, stick);
  EXPECT_TRUE(verify.ok);
  EXPECT_EQ(verify.disk, 2);
  ASSERT_TRUE(verify.checks);
  EXPECT_EQ(verify.checks->size(), 5u);
  EXPECT_EQ(failedChecks(verify), std::vector<std::string>{});
  EXPECT_EQ((*verify.checks)[3].found, "no partition table");
  // A second full verification through verifyOrError, which reads the start of the drive again.
  EXPECT_TRUE(verifyOrError(platform, stick));

  // Opened without data access for its identity and size, then read at its
  // start, never written.
  const auto journal = m_machine->journal();
  std::vector<std::string> reads;
  for (std::size_t i = before; i < journal.size(); ++i) {
    EXPECT_EQ(journal[i].find(" write "), std::string::npos) << journal[i];
    if (journal[i].starts_with("disk2 read ")) reads.push_back(journal[i]);
  }
  EXPECT_TRUE(journalHas("disk2 open access=0x0 share=3 disposition=3 flags=0x0"));
  // Two reads of 1024 bytes at offset 0: one for verifyIdentity and one for verifyOrError, each
  // covering two 512-byte sectors and nothing more.
  EXPECT_EQ(reads, std::vector<std::string>(2, "disk2 read offset=0 length=1024"));
}

TEST_F(VerifyIdentity, TheDriveThatHoldsWindowsAlwaysFailsTheLastCheck) {
  startLab();
  auto platform = m_machine->platform();
  const IDVerify verify = verifyIdentity(platform, listed(0));
  EXPECT_FALSE(verify.ok);
  ASSERT_TRUE(verify.checks);
  const IDCheck& last = verify.checks->back();
  EXPECT_EQ(last.name, "Does not hold Windows");
  EXPECT_EQ(last.found, "HOLDS WINDOWS");
  EXPECT_FALSE(last.ok);
  // The lookup of the Windows drive goes through the C: volume, as this journal line shows.
  EXPECT_TRUE(journalHas("volume C: control 0x002D1080 device number"));
}

TEST_F(VerifyIdentity, ARefusalSaysWhyAndNothingIsWritten) {
  const struct {
    const char* name;
    std::function<void(lab::Machine&, drives::Disk&)> change;
    const char* sentence;
  } cases[] = {
      {"one byte less than listed", [](lab::Machine&, drives::Disk& stick) { stick.size += 1; },
       "STOPPED – the drive at Windows disk 2 is not the one on screen (Size: expected 67 MB "
       "(67108865 bytes), found 67 MB (67108864 bytes)). Nothing was changed. Refresh the drive "
       "list."},
      {"another drive at the same number",
       [](lab::Machine& machine, drives::Disk&) {
         // Puts a stick with another serial at the same number; size and model match, so only the
         // serial check fails.
         ASSERT_TRUE(machine.unplug(2));
         ASSERT_TRUE(machine.plug(testing::labStick("BB22")));
       },
       "STOPPED – the drive at Windows disk 2 is not the one on screen (Serial number (from the "
       "device): expected AA11, found BB22). Nothing was changed. Refresh the drive list."},
      {"unplugged", [](lab::Machine& machine, drives::Disk&) { ASSERT_TRUE(machine.unplug(2)); },
       "Could not verify the drive's identity: the drive could not be opened (The system cannot "
       "find the file specified.) – it may have been unplugged – nothing was changed."},
      {"descriptor refused",
       [](lab::Machine& machine, drives::Disk&) {
         // The descriptor query fails, so verification stops before the read and gives no checks.
         ASSERT_TRUE(machine.addFault(
             {{"disk", 2}, {"on", "control"}, {"property", 0}, {"action", "fail"}, {"error", 1}}));
       },
       "Could not verify the drive's identity: the drive did not report its identity (Incorrect "
       "function.) – nothing was changed."},
      {"first sectors unreadable",
       [](lab::Machine& machine, drives::Disk&) {
         // Reads of drive 2 fail while the open and the queries succeed, so the sentence names the
         // read.
         ASSERT_TRUE(
             machine.addFault({{"disk", 2}, {"on", "read"}, {"action", "fail"}, {"error", 23}}));
       },
       "Could not verify the drive's identity: the start of the drive could not be read – nothing "
       "was changed."},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case starts the lab again and lists drive 2 before its change, so the record always
    // describes the drive as it was before that change.
    startLab();
    drives::Disk stick = listed(2);
    testCase.change(*m_machine, stick);
    auto platform = m_machine->platform();
    const auto refused = verifyOrError(platform, stick);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, testCase.sentence);
    // Whichever step refused, there must be no write to the stick.
    for (const auto& line : journalOf("disk2 ")) {
      EXPECT_EQ(line.find(" write "), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace kel::jobs
