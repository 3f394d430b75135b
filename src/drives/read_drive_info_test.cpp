// Reading a drive's identity and health directly, on lab drives that answer
// the same request buffers as Windows' drivers, with the faults they show.

#include "drives/read_drive_info.h"

#include <gtest/gtest.h>

#include <array>

#include "drives/device_access.h"
#include "drives/nvme_query.h"
#include "drives/raw_reader.h"
#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::drives {
namespace {

// The lab's NVMe drive number 0: model, serial and PCI parent as the drive list reports them, and
// the health values its health log answers with.
const nlohmann::json kNvme = {
    {"number", 0}, {"size", 1000204886016}, {"bus", "NVMe"}, {"mediaType", "SSD"},
    {"model", "Samsung SSD 980 PRO 1TB"}, {"serial", "0025_38B5_11A2_4C7E."},
    {"parents", {{{"instanceId", "PCI\\VEN_144D&DEV_A80A&SUBSYS_A801144D&REV_00\\4&1"},
                  {"linkSpeed", 4}, {"linkWidth", 4}, {"maxSpeed", 4}, {"maxWidth", 4}}}},
    {"nvme", {{"oui", "002538"}, {"percentUsed", 3}, {"temperatureC", 41}, {"powerOnHours", 1204},
              {"powerCycles", 310}, {"dataUnitsWritten", 9000000}}}};
// A SATA solid-state drive, number 1, whose ATA data report 5123 power-on hours.
const nlohmann::json kSsd = {
    {"number", 1}, {"size", 500107862016}, {"bus", "SATA"}, {"mediaType", "SSD"},
    {"model", "CT500MX500SSD1"}, {"serial", "2038E4B1C2D3"}, {"firmware", "M3CR033"},
    {"ata", {{"powerOnHours", 5123}}}};
// A SATA hard drive, number 2, with nonzero reallocated and pending counts in its ATA data.
const nlohmann::json kHardDrive = {
    {"number", 2}, {"size", 2000398934016}, {"bus", "SATA"}, {"mediaType", "HDD"},
    {"model", "ST2000DM008-2FR102"}, {"serial", "ZFL1ABCD"}, {"firmware", "0001"},
    {"ata", {{"rpm", 7200}, {"reallocated", 24}, {"pending", 8}}}};

class ReadDriveInfo : public ::testing::Test {
 protected:
  // Builds a fresh lab machine with the three drives and the given faults, storing its drive
  // images in the test's temporary folder. Each case calls it again, so faults never carry over.
  void makeLab(nlohmann::json faults = nlohmann::json::array()) {
    auto machine = lab::makeMachine(
        {{"drives", {kNvme, kSsd, kHardDrive}}, {"faults", faults}},
        {.imageFolder = m_images.path()});
    ASSERT_TRUE(machine) << machine.error().message;
    m_machine = std::move(*machine);
  }
  // Starts from a record carrying only the number and bus type, the fields readDriveInfo chooses
  // its path by.
  Disk read(int number, const char* bus) {
    Disk disk;
    disk.number = number;
    disk.busType = bus;
    auto platform = m_machine->platform();
    readDriveInfo(platform.devices, disk);
    return disk;
  }

  testing::TempFolder m_images;
  std::unique_ptr<lab::Machine> m_machine;
};

TEST_F(ReadDriveInfo, NvmeDriveGetsIdentityHealthAndAVerdict) {
  makeLab();
  const Disk disk = read(0, "NVMe");
  ASSERT_TRUE(disk.smart);
  EXPECT_EQ(disk.smart->error, "");
  EXPECT_EQ(disk.smart->kind, "NVMe");
  EXPECT_TRUE(disk.smart->available);
  EXPECT_EQ(disk.smart->status, "PASSED");
  ASSERT_TRUE(disk.smart->nvme);
  EXPECT_EQ(disk.smart->nvme->percentUsed, 3);
  EXPECT_EQ(disk.smart->nvme->tempC, 41);
  EXPECT_EQ(disk.smart->raw.at("path"), "direct NVMe (IOCTL_STORAGE_QUERY_PROPERTY)");
  // 2048 hex characters are the 1024 identify bytes kept for diagnosis out of the 4096 read.
  EXPECT_EQ(disk.smart->raw.at("identify").size(), 2048u);
  // 1024 characters are the whole 512-byte health log.
  EXPECT_EQ(disk.smart->raw.at("healthLog").size(), 1024u);
  EXPECT_EQ(disk.brand, "Samsung");
  // Wear comes out as the lab's percentUsed of 3, carried through enrichment.
  EXPECT_EQ(disk.wear, 3);
}

TEST_F(ReadDriveInfo, AtaDrivesGetAttributesAndVerdicts) {
  makeLab();
  const Disk ssd = read(1, "SATA");
  ASSERT_TRUE(ssd.smart);
  EXPECT_EQ(ssd.smart->error, "");
  EXPECT_EQ(ssd.smart->kind, "ATA");
  EXPECT_EQ(ssd.smart->status, "PASSED");
  EXPECT_FALSE(ssd.smart->attrs.empty());
  EXPECT_EQ(ssd.smart->raw.at("path"), "direct SATA (SMART_RCV_DRIVE_DATA)");
  // The SMART data are kept whole: 512 bytes, 1024 hex characters.
  EXPECT_EQ(ssd.smart->raw.at("smartData").size(), 1024u);
  EXPECT_EQ(ssd.powerOnHours, 5123);
  EXPECT_EQ(ssd.brand, "Crucial");

  const Disk hdd = read(2, "SATA");
  ASSERT_TRUE(hdd.smart);
  // The hard drive carries reallocated and pending counts and is judged WARNING where the SSD
  // passed.
  EXPECT_EQ(hdd.smart->status, "WARNING");
  EXPECT_EQ(hdd.brand, "Seagate");
  EXPECT_FALSE(hdd.link.empty());
}

// Each case builds a new lab with a single fault, then checks the error text readDriveInfo
// composes and the verdict. Where the SMART read or the open fails, status stays empty because no
// judgement runs.
TEST_F(ReadDriveInfo, FailuresBecomeTheDrivesHealthError) {
  struct Case {
    const char* name;
    nlohmann::json fault;
    int disk;
    const char* bus;
    // The expected health error; its parenthesised part is the platform's message for the fault's
    // error.
    const char* error;
    // The expected verdict; FAILED with an empty error comes from the drive's own self-assessment
    // reaching judgeATA.
    const char* status;
  } cases[] = {
      {"driver error on SMART READ DATA",
       {{"disk", 1}, {"on", "control"}, {"ataFeature", "0xD0"}, {"action", "driverError"}, {"error", 1}},
       1, "SATA", "Drive did not return SMART data (drive error 1)", ""},
      {"SMART refused",
       {{"disk", 1}, {"on", "control"}, {"code", "0x0007C088"}, {"ataFeature", "0xD0"}, {"action", "fail"}, {"error", 50}},
       1, "SATA", "Drive did not return SMART data (The request is not supported.)", ""},
      {"empty table", {{"disk", 1}, {"on", "control"}, {"action", "reply"}, {"form", "emptyTable"}},
       1, "SATA", "Drive returned an empty SMART table", ""},
      {"self-assessment fails",
       {{"disk", 2}, {"on", "control"}, {"action", "reply"}, {"form", "thresholdExceeded"}},
       2, "SATA", "", "FAILED"},
      {"health log refused",
       {{"disk", 0}, {"on", "control"}, {"logPage", "0x02"}, {"action", "fail"}, {"error", 1117}},
       0, "NVMe",
       "The NVMe driver did not return SMART data (The request could not be performed because of an "
       "I/O device error.)",
       ""},
      {"only the adapter-level property",
       {{"disk", 0}, {"on", "control"}, {"property", 50}, {"action", "fail"}, {"error", 50}},
       0, "NVMe", "", "PASSED"},
      {"no drive at all", {{"disk", 1}, {"on", "open"}, {"action", "fail"}, {"error", 2}},
       1, "SATA", "Could not open drive: The system cannot find the file specified.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeLab(nlohmann::json::array({c.fault}));
    const Disk disk = read(c.disk, c.bus);
    ASSERT_TRUE(disk.smart);
    EXPECT_EQ(disk.smart->error, c.error);
    EXPECT_EQ(disk.smart->status, c.status);
  }
}

// The three bent forms match the three checks in nvmeQuery: an offset inside the protocol
// descriptor, a zero length, and data ending past the buffer.
TEST_F(ReadDriveInfo, NvmeRepliesWhoseDataWouldNotFitAreUnexpected) {
  for (const char* form : {"badOffset", "zeroLength", "pastBuffer"}) {
    SCOPED_TRACE(form);
    makeLab(nlohmann::json::array(
        {{{"disk", 0}, {"on", "control"}, {"logPage", "0x02"}, {"action", "reply"}, {"form", form}}}));
    auto platform = m_machine->platform();
    auto handle = openIoctl(platform.devices, 0);
    ASSERT_TRUE(handle) << handle.error().message;
    const auto log = nvmeQuery(**handle, NvmeDataType::kLogPage, 0x02, 512);
    ASSERT_FALSE(log);
    EXPECT_EQ(log.error().message, "unexpected reply");
    // Identify data still arrive: only the health log was bent.
    EXPECT_TRUE(nvmeQuery(**handle, NvmeDataType::kIdentify, 1, 4096));
  }
}

TEST_F(ReadDriveInfo, TheRawReaderFillsItsBufferOrSaysWhyNot) {
  // Reads of drive 2 fail with a data error from the second read call onward.
  makeLab(nlohmann::json::array(
      {{{"disk", 2}, {"on", "read"}, {"fromNth", 2}, {"action", "fail"}, {"error", 23}}}));
  auto platform = m_machine->platform();
  auto reader = openRaw(platform.devices, 2);
  ASSERT_TRUE(reader) << reader.error().message;
  // Uncached reads want a buffer aligned to the sector size, hence the 4096 alignment.
  alignas(4096) std::array<std::byte, 8192> buffer{};
  const auto first = (*reader)->readAt(buffer, 0);
  EXPECT_EQ(first.count, buffer.size());
  EXPECT_FALSE(first.error);
  // The first readAt took one read call, so this call's read is the failing second one and nothing
  // is counted.
  const auto failed = (*reader)->readAt(buffer, 4096);
  EXPECT_EQ(failed.count, 0u);
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->message, "Data error (cyclic redundancy check).");
  // At the end of the medium a read moves nothing.
  auto end = openRaw(platform.devices, 1);
  ASSERT_TRUE(end);
  // 500107862016 is drive 1's whole size, so the read starts exactly at the end.
  const auto beyond = (*end)->readAt(buffer, 500107862016);
  EXPECT_EQ(beyond.count, 0u);
  ASSERT_TRUE(beyond.error);
  EXPECT_EQ(beyond.error->message, "short read");
}

}  // namespace
}  // namespace kel::drives
