// Opening lab drives and the requests on their handles: access checks,
// alignment, geometry and descriptor answers, unplugging and plugging.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "drives/bytes.h"
#include "lab/machine.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

using nlohmann::json;

// Access and flag values as a caller passes them to open, and the two control codes the tests
// send. The fault rule below matches kReadWrite by its hex text.
constexpr std::uint32_t kRead = 0x80000000;
constexpr std::uint32_t kReadWrite = 0xC0000000;
constexpr std::uint32_t kNoBuffering = 0x20000000;
constexpr std::uint32_t kGeometry = 0x000700A0;
constexpr std::uint32_t kQueryProperty = 0x002D1400;

// A removable 64 MiB USB drive. Its null descriptor serial comes back from the descriptor query as
// an absent string.
json driveJson(int number) {
  return {{"number", number},
          {"bus", "USB"},
          {"model", "Lab Stick USB Device"},
          {"serial", "S" + std::to_string(number)},
          {"firmware", "1.00"},
          {"size", 64 * 1024 * 1024},
          {"removable", true},
          {"descriptor",
           {{"vendor", "Lab"}, {"product", "Stick"}, {"revision", "1.00"}, {"serial", nullptr}}}};
}

class LabDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only drives 1 and 3 exist, so number 2 is a gap that must fail to open, and after unplugging
    // 3 the listing holds drive 1 alone.
    json scenario = {{"drives", json::array({driveJson(1), driveJson(3)})}};
    auto machine = makeMachine(scenario, {.imageFolder = m_folder.path()});
    // An ASSERT in SetUp stops the test before its body can run on an empty m_machine.
    ASSERT_TRUE(machine.has_value()) << machine.error().message;
    m_machine = std::move(*machine);
  }
  platform::Devices& devices() { return m_machine->platform().devices; }
  // Uses EXPECT rather than ASSERT, so a failed open is reported and the caller gets nullptr.
  std::unique_ptr<platform::Handle> open(int number, std::uint32_t access,
                                         std::uint32_t flags = 0) {
    auto handle = devices().open("\\\\.\\PhysicalDrive" + std::to_string(number),
                                 {.access = access, .flags = flags});
    EXPECT_TRUE(handle.has_value()) << handle.error().message;
    return handle ? std::move(*handle) : nullptr;
  }
  // Compares whole journal lines, so an expected failure line must include its " -> code" suffix.
  bool journalHas(const std::string& line) const {
    const auto lines = m_machine->journal();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Members are destroyed in reverse order, so m_machine, whose drive images are made in this
  // folder, goes before the folder.
  testing::TempFolder m_folder;
  std::unique_ptr<Machine> m_machine;
};

TEST_F(LabDevices, OpensOnlyDrivesThatExist) {
  // Each must fail with code 2. Drive 2 is absent, and the rest have no number, a non-digit, a
  // leading zero or a sign, or are not physical-drive names.
  const char* missing[] = {"\\\\.\\PhysicalDrive2",
                           "\\\\.\\PhysicalDrive",
                           "\\\\.\\PhysicalDriveX",
                           "\\\\.\\PhysicalDrive01",
                           "\\\\.\\PhysicalDrive-1",
                           "\\\\.\\C:",
                           "C:\\file"};
  for (const char* path : missing) {
    SCOPED_TRACE(path);
    const auto handle = devices().open(path, {});
    ASSERT_FALSE(handle.has_value());
    EXPECT_EQ(handle.error().code, 2u);
    EXPECT_EQ(handle.error().message, "The system cannot find the file specified.");
  }
  EXPECT_TRUE(devices().open("\\\\.\\physicaldrive3", {}).has_value())
      << "object names ignore case";
  EXPECT_TRUE(journalHas("disk3 open access=0x0 share=3 disposition=3 flags=0x0"));
  // Failed opens are journaled too, with the error code appended.
  EXPECT_TRUE(journalHas("disk2 open access=0x0 share=3 disposition=3 flags=0x0 -> 2"));
}

TEST_F(LabDevices, ChecksTheAccessAHandleWasOpenedWith) {
  std::vector<std::byte> buffer(512);
  // Access 0 opens the handle but grants neither read nor write, so the read is refused before the
  // image is touched.
  auto query = open(1, 0);
  const auto read = query->read(buffer);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, 5u);
  EXPECT_EQ(read.error().message, "Access is denied.");
  EXPECT_TRUE(query->control(kGeometry, {}, buffer).has_value()) << "size queries need no access";

  auto reader = open(1, kRead);
  // This read moves the position to 512, which is why the refused write is journaled at
  // offset=512.
  EXPECT_TRUE(reader->read(buffer).has_value());
  EXPECT_EQ(reader->write(buffer).error().code, 5u);
  // Flush needs write access, just as write does.
  EXPECT_EQ(reader->flush().error().code, 5u);
  EXPECT_TRUE(journalHas("disk1 write offset=512 length=512 -> 5"));
}

TEST_F(LabDevices, RefusesOpensAsAFaultRuleSays) {
  // The rule only fires on opens of disk 1 with kReadWrite access, so the read-only open of disk 1
  // and the read-write open of disk 3 both get through.
  ASSERT_TRUE(m_machine
                  ->addFault({{"name", "read-only"},
                              {"disk", 1},
                              {"on", "open"},
                              {"access", "0xC0000000"},
                              {"action", "fail"},
                              {"error", 5}})
                  .has_value());
  const auto writable = devices().open("\\\\.\\PhysicalDrive1", {.access = kReadWrite});
  ASSERT_FALSE(writable.has_value());
  EXPECT_EQ(writable.error().code, 5u);
  EXPECT_TRUE(devices().open("\\\\.\\PhysicalDrive1", {.access = kRead}).has_value());
  EXPECT_TRUE(devices().open("\\\\.\\PhysicalDrive3", {.access = kReadWrite}).has_value());
  EXPECT_TRUE(journalHas("fault read-only fail"));
}

TEST_F(LabDevices, ReadsAndWritesTheImageByPosition) {
  // No-buffering makes the alignment checks below apply.
  auto handle = open(3, kReadWrite, kNoBuffering);
  std::vector<std::byte> sector(512, std::byte{0x5A});
  ASSERT_TRUE(handle->seek(4096).has_value());
  EXPECT_EQ(*handle->write(sector), 512u);

  std::vector<std::byte> back(1024);
  // 3584 is 4096 − 512, so back[0..511] hold image offsets 3584..4095, which are still zero, and
  // back[512..1023] hold 4096..4607, the sector just written.
  ASSERT_TRUE(handle->seek(3584).has_value());
  EXPECT_EQ(*handle->read(back), 1024u);
  EXPECT_EQ(back[511], std::byte{0});
  EXPECT_EQ(back[512], std::byte{0x5A});
  EXPECT_EQ(back[1023], std::byte{0x5A});
  EXPECT_TRUE(journalHas("disk3 read offset=3584 length=1024"));

  // Unbuffered transfers need whole sectors at sector offsets.
  std::vector<std::byte> odd(100);
  // The position is now 4608, which is aligned, but 100 bytes is not a whole sector, so the read
  // fails with 87. After the seek, an aligned length at unaligned position 100 fails the same way.
  EXPECT_EQ(handle->read(odd).error().code, 87u);
  ASSERT_TRUE(handle->seek(100).has_value());
  EXPECT_EQ(handle->read(back).error().code, 87u);

  // At the end of the medium a read moves what is left, then nothing.
  const std::uint64_t size = 64 * 1024 * 1024;
  ASSERT_TRUE(handle->seek(size - 512).has_value());
  // Only the last 512 bytes remain, and the position ends at the size, so the next read moves 0
  // without an error.
  EXPECT_EQ(*handle->read(back), 512u);
  EXPECT_EQ(*handle->read(back), 0u);
  EXPECT_TRUE(handle->flush().has_value());
}

TEST_F(LabDevices, AnswersGeometryAndDeviceDescriptor) {
  auto handle = open(1, 0);
  std::vector<std::byte> out(256);
  const auto geometry = handle->control(kGeometry, {}, out);
  ASSERT_TRUE(geometry.has_value());
  // The 32-byte answer holds cylinders at offset 0, media type at 8, sector size at 20 and total
  // size at 24. A 255 × 63 × 512-byte cylinder gives this drive 8 cylinders.
  EXPECT_EQ(*geometry, 32u);
  EXPECT_EQ(drives::le32(out, 8), 11u) << "RemovableMedia";
  EXPECT_EQ(drives::le32(out, 20), 512u);
  EXPECT_EQ(drives::le64(out, 24), 64u * 1024 * 1024);
  std::vector<std::byte> small(24);
  // A 24-byte buffer cannot hold the 32-byte answer, so the request fails rather than returning
  // part of it.
  EXPECT_EQ(handle->control(kGeometry, {}, small).error().code, 122u);

  // Twelve zero bytes decode as property id 0 with query type 0, the standard query for the device
  // descriptor, as the journal line shows.
  std::vector<std::byte> query(12, std::byte{0});
  std::vector<std::byte> descriptor(1024);
  const auto answered = handle->control(kQueryProperty, query, descriptor);
  ASSERT_TRUE(answered.has_value());
  EXPECT_EQ(drives::le32(descriptor, 28), 7u) << "BusTypeUsb";
  EXPECT_EQ(descriptor[10], std::byte{1}) << "RemovableMedia";
  // Offsets 12 to 24 hold offsets of NUL-terminated strings in the same buffer, and 0 means
  // absent, as for the null serial.
  const auto text = [&descriptor](std::size_t field) {
    const auto offset = drives::le32(descriptor, field);
    return offset == 0 ? std::string("(none)")
                       : std::string(reinterpret_cast<const char*>(&descriptor[offset]));
  };
  EXPECT_EQ(text(12), "Lab");
  EXPECT_EQ(text(16), "Stick");
  EXPECT_EQ(text(20), "1.00");
  EXPECT_EQ(text(24), "(none)");
  EXPECT_TRUE(journalHas("disk1 control 0x002D1400 property id=0 type=0"));

  std::vector<std::byte> unknownProperty(12, std::byte{0});
  unknownProperty[0] = std::byte{7};  // StorageDeviceSeekPenaltyProperty
  // The control code is known but id 7 has no table entry, so this fails with 50, not 1.
  EXPECT_EQ(handle->control(kQueryProperty, unknownProperty, descriptor).error().code, 50u);
  std::vector<std::byte> protocolQuery(48, std::byte{0});
  protocolQuery[0] = std::byte{50};
  // This id does have a table entry, since an unknown one gives 50; its answer function refuses
  // this USB drive with code 1.
  EXPECT_EQ(handle->control(kQueryProperty, protocolQuery, descriptor).error().code, 1u)
      << "a drive without an NVMe controller";

  // A code missing from the request table is journaled as "unknown" and fails with code 1.
  const auto unknown = handle->control(0x0004D02C, {}, out);  // IOCTL_ATA_PASS_THROUGH
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().code, 1u);
  EXPECT_EQ(unknown.error().message, "Incorrect function.");
  EXPECT_TRUE(journalHas("disk1 control 0x0004D02C unknown -> 1"));
}

TEST_F(LabDevices, UnpluggingMakesHandlesFailAndTheDriveVanish) {
  auto handle = open(3, kRead);
  // Unplugging clears connected on the LabDrive this handle still holds, so every later call fails
  // at its first check.
  ASSERT_TRUE(m_machine->unplug(3).has_value());

  std::vector<std::byte> buffer(512);
  EXPECT_EQ(handle->read(buffer).error().code, 1167u);
  EXPECT_EQ(handle->control(kGeometry, {}, buffer).error().code, 1167u);
  EXPECT_EQ(handle->read(buffer).error().message, "The device is not connected.");
  // The bay no longer holds number 3, so opening it fails like a drive that never existed, and the
  // second unplug finds nothing to remove.
  EXPECT_EQ(devices().open("\\\\.\\PhysicalDrive3", {}).error().code, 2u);
  EXPECT_FALSE(m_machine->unplug(3).has_value());

  auto listing = m_machine->platform().processes.run(
      {.program = "powershell.exe",
       .args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                "Get-Disk Get-PhysicalDisk Get-StorageReliabilityCounter Win32_DiskDrive "
                "ConvertTo-Json"}});
  ASSERT_TRUE(listing.has_value());
  // The listing's JSON is an array with one entry per plugged drive.
  const auto drives = json::parse(listing->output);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0]["number"], 1);

  // Plugging makes a new drive object under the same number. The old handle keeps the disconnected
  // one, so it stays dead while a fresh open works.
  ASSERT_TRUE(m_machine->plug(driveJson(3)).has_value());
  EXPECT_FALSE(m_machine->plug(driveJson(3)).has_value()) << "the number is taken";
  EXPECT_EQ(handle->read(buffer).error().code, 1167u) << "an old handle stays dead";
  EXPECT_TRUE(devices().open("\\\\.\\PhysicalDrive3", {}).has_value());
  EXPECT_TRUE(journalHas("lab unplug disk3"));
  EXPECT_TRUE(journalHas("lab plug disk3"));
}

TEST_F(LabDevices, ListsVolumesWithStableNames) {
  // A single disk with System, Reserved and Basic partitions.
  json scenario = {
      {"drives",
       json::array(
           {{{"number", 0},
             {"serial", "V0"},
             {"size", 64 * 1024 * 1024},
             {"partitions",
              json::array({
                  {{"type", "System"}, {"offset", 1048576}, {"size", 8388608}, {"fs", "FAT32"}},
                  {{"type", "Reserved"}, {"offset", 9437184}, {"size", 1048576}},
                  {{"type", "Basic"},
                   {"offset", 10485760},
                   {"size", 8388608},
                   {"fs", "NTFS"},
                   {"letter", "C"}},
              })}}})}};
  testing::TempFolder other;
  auto first = makeMachine(scenario, {.imageFolder = other.path()});
  // Both machines use the same scenario and image folder, and the last check requires that they
  // list the same names.
  auto second = makeMachine(scenario, {.imageFolder = other.path()});
  ASSERT_TRUE(first.has_value() && second.has_value());
  const auto names = (*first)->platform().devices.volumeNames();
  ASSERT_TRUE(names.has_value());
  // Only the System and Basic partitions get a volume.
  ASSERT_EQ(names->size(), 2u) << "the reserved partition has no volume";
  for (const auto& name : *names) {
    EXPECT_TRUE(name.starts_with("\\\\?\\Volume{") && name.ends_with("}\\")) << name;
    // The sample only fixes the length of a braced GUID name; its digits are never compared.
    EXPECT_EQ(name.size(), std::strlen("\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\"));
  }
  EXPECT_NE((*names)[0], (*names)[1]);
  EXPECT_EQ(*(*second)->platform().devices.volumeNames(), *names);
}

}  // namespace
}  // namespace kel::lab
