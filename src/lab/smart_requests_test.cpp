// The ATA device of a lab drive through SMART_RCV_DRIVE_DATA and
// SMART_SEND_DRIVE_COMMAND, with request bytes as the engine builds them:
// the answers, the driver's checks, the buses that refuse, and the faults.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "lab/lab_drive_test.h"
#include "lab/test_requests.h"

namespace kel::lab {
namespace {

using namespace std::chrono_literals;
using namespace test_requests;
using nlohmann::json;


// The model and serial are derived from the number, for example "Lab Disk 1" and "LD1". Keys in
// `extra` replace these through json update.
json drive(int number, const char* bus, json extra = json::object()) {
  json described = {{"number", number},
                    {"bus", bus},
                    {"model", "Lab Disk " + std::to_string(number)},
                    {"serial", "LD" + std::to_string(number)},
                    {"firmware", "1.0"},
                    {"size", 64 * 1024 * 1024}};
  described.update(extra);
  return described;
}

// Byte sum modulo 256, which is zero for any page with a correct ATA checksum.
unsigned sum(const std::vector<std::byte>& bytes) {
  unsigned total = 0;
  for (const std::byte b : bytes) total += std::to_integer<unsigned>(b);
  return total % 256;
}

// The entry of attribute `id` in SMART data: current value and raw value.
std::optional<std::pair<int, std::uint64_t>> attribute(const std::vector<std::byte>& data, int id) {
  // Scans the 30 entry slots from offset 2 in steps of 12. It returns the first entry whose ID
  // byte matches, and nullopt when none does.
  for (std::size_t entry = 2; entry < 362; entry += 12) {
    if (std::to_integer<int>(data[entry]) != id) continue;
    return std::pair{std::to_integer<int>(data[entry + 3]),
                     drives::le64(data, entry + 5) & 0xFFFFFFFFFFFF};
  }
  return std::nullopt;
}

class LabSmartRequests : public LabDriveTest {
 protected:
  // Drive 1 is a hard drive with its own ATA figures, and drive 2 is an SSD described without an
  // "ata" object. Drives 3 to 6 sit on buses that have no ATA device. The manual clock lets the
  // hang test count waiters.
  void SetUp() override {
    json scenario = {
        {"drives",
         json::array({drive(1, "SATA",
                            {{"mediaType", "HDD"},
                             {"ata", {{"rpm", 5400}, {"reallocated", 12}, {"pending", 3}}}}),
                      drive(2, "SATA", {{"mediaType", "SSD"}}), drive(3, "NVMe"), drive(4, "USB"),
                      drive(5, "SD"), drive(6, "RAID")})}};
    startMachine(scenario, /*manualClock=*/true);
  }
};

TEST_F(LabSmartRequests, AnswersIdentifyAndTheSmartReads) {
  auto handle = open(1);
  const auto identify = smartReceive(*handle, 0xEC, 0x00);
  ASSERT_TRUE(identify.result.has_value()) << identify.result.error().message;
  // 528 bytes: the output header, with cBufferSize 512, followed by the sector.
  EXPECT_EQ(*identify.result, 528u);
  EXPECT_EQ(drives::le32(identify.out, 0), 512u) << "cBufferSize";
  EXPECT_EQ(identify.driverError(), 0);
  const auto id = identify.data();
  // Model in words 27-46 with the characters of each word swapped.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&id[54]), 10), "aL biDks1 ");
  // Word 217 is the rotation rate, taken from the scenario's rpm.
  EXPECT_EQ(drives::le16(id, 2 * 217), 5400) << "rotation rate";
  EXPECT_EQ(sum(id), 0u);

  const auto data = smartReceive(*handle, 0xB0, 0xD0);
  ASSERT_TRUE(data.result.has_value());
  EXPECT_EQ(data.driverError(), 0);
  // The raw values 12 and 3 come from the scenario's "ata" figures for drive 1.
  EXPECT_EQ(attribute(data.data(), 5)->second, 12u);
  EXPECT_EQ(attribute(data.data(), 197)->second, 3u);
  EXPECT_EQ(sum(data.data()), 0u);

  const auto thresholds = smartReceive(*handle, 0xB0, 0xD1);
  ASSERT_TRUE(thresholds.result.has_value());
  // The thresholds page lists the same attributes in the same order as the data page.
  EXPECT_EQ(std::to_integer<int>(thresholds.data()[2]), std::to_integer<int>(data.data()[2]))
      << "the same attribute in the first entry";

  for (const std::uint8_t log : {0x01, 0x06}) {
    SCOPED_TRACE(log);
    const auto page = smartReceive(*handle, 0xB0, 0xD5, log);
    ASSERT_TRUE(page.result.has_value());
    EXPECT_EQ(page.driverError(), 0);
    EXPECT_EQ(sum(page.data()), 0u);
  }
  // Log 0x02 passes the driver's checks because any READ LOG does. The drive then aborts it:
  // bDriverError is 1, and bIDEError at out[5] is ABRT, 0x04.
  const auto unknownLog = smartReceive(*handle, 0xB0, 0xD5, 0x02);
  ASSERT_TRUE(unknownLog.result.has_value()) << "the drive, not the driver, refuses a log";
  EXPECT_EQ(unknownLog.driverError(), 1);
  EXPECT_EQ(std::to_integer<int>(unknownLog.out[5]), 0x04) << "ABRT in bIDEError";

  // RETURN STATUS answers with 24 bytes. Bytes 19 and 20 are the returned cylinder registers, and
  // 0x4F/0xC2 means the self-assessment passed.
  const auto status = smartStatus(*handle);
  ASSERT_TRUE(status.result.has_value());
  EXPECT_EQ(*status.result, 24u);
  EXPECT_EQ(status.out[19], std::byte{0x4F});
  EXPECT_EQ(status.out[20], std::byte{0xC2});

  // The journal names each request by its control code, receive or send, followed by the words
  // from describeSmartRequest.
  EXPECT_TRUE(journalHas("disk1 control 0x0007C088 smart 0xEC"));
  EXPECT_TRUE(journalHas("disk1 control 0x0007C088 smart 0xB0/0xD5 log=0x06"));
  EXPECT_TRUE(journalHas("disk1 control 0x0007C084 smart 0xB0/0xDA"));
}

// Drive 2 has no "ata" object, yet its SATA bus gives it an ATA device. Its IDENTIFY data is built
// from the description. The serial's characters are swapped within each word, and a rotation rate
// of 1 marks a non-rotating drive.
TEST_F(LabSmartRequests, ADriveOnTheSataBusHasADeviceWithoutDescription) {
  auto handle = open(2);
  const auto identify = smartReceive(*handle, 0xEC, 0x00);
  ASSERT_TRUE(identify.result.has_value());
  const auto id = identify.data();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&id[20]), 4), "DL 2") << "serial LD2";
  EXPECT_EQ(drives::le16(id, 2 * 217), 1) << "an SSD by its media type";
  // Words 100 onward hold the sector count: 64 MiB / 512 = 131072.
  EXPECT_EQ(drives::le32(id, 2 * 100), 64u * 1024 * 1024 / 512) << "the drive's size";
}

TEST_F(LabSmartRequests, TheDriverChecksRequestsBeforeTheDrive) {
  auto handle = open(1);
  struct Case {
    const char* name;
    std::uint32_t code;
    std::vector<std::byte> in;
    std::size_t outSize;
    std::uint32_t error;
  };
  auto noKey = smartIn(0xB0, 0xD0);
  // Bytes 7 and 8 of the input are the cylinder registers that carry the SMART key. They are
  // zeroed here for the last check.
  noKey[7] = noKey[8] = std::byte{0};
  // Error 87 is ERROR_INVALID_PARAMETER and 122 is ERROR_INSUFFICIENT_BUFFER. Each case stops at
  // the driver, before the drive sees the command.
  const Case cases[] = {
      {"short input", kSmartRcvDriveData, std::vector<std::byte>(31), 528, 87},
      {"output without room for the data", kSmartRcvDriveData, smartIn(0xEC, 0), 527, 122},
      {"a command the receive request does not carry", kSmartRcvDriveData, smartIn(0x27, 0), 528,
       87},
      {"RETURN STATUS through the receive request", kSmartRcvDriveData, smartIn(0xB0, 0xDA), 528,
       87},
      {"a read through the send request", kSmartSendDriveCommand, smartIn(0xB0, 0xD0, 1, 0), 528,
       87},
      {"RETURN STATUS without room for the registers", kSmartSendDriveCommand,
       smartIn(0xB0, 0xDA, 1, 0), 23, 122},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> out(c.outSize);
    const auto result = handle->control(c.code, c.in, out);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.error);
  }
  // A SMART command without its key in the cylinder registers reaches the
  // drive, which aborts it.
  std::vector<std::byte> out(528);
  // Without the key, the request passes the driver, and the drive aborts it with bDriverError 1 at
  // out[4].
  ASSERT_TRUE(handle->control(kSmartRcvDriveData, noKey, out).has_value());
  EXPECT_EQ(out[4], std::byte{1});
}

TEST_F(LabSmartRequests, DrivesWithoutAnAtaDeviceRefuseBothRequests) {
  // Drives 3 to 6 (NVMe, USB, SD, RAID) have no ATA device, so both requests fail with error 1,
  // ERROR_INVALID_FUNCTION.
  for (const int number : {3, 4, 5, 6}) {
    SCOPED_TRACE(number);
    auto handle = open(number);
    const auto identify = smartReceive(*handle, 0xEC, 0x00);
    ASSERT_FALSE(identify.result.has_value());
    EXPECT_EQ(identify.result.error().code, 1u);
    const auto status = smartStatus(*handle);
    ASSERT_FALSE(status.result.has_value());
    EXPECT_EQ(status.result.error().code, 1u);
  }
}

TEST_F(LabSmartRequests, NeedAHandleWithReadAndWriteAccess) {
  // The control codes carry FILE_READ_ACCESS | FILE_WRITE_ACCESS, so Windows
  // refuses them on a handle opened for reading only.
  addFault({{"name", "read-only"},
            {"disk", 1},
            {"on", "open"},
            {"access", "0xC0000000"},
            {"action", "fail"},
            {"error", 5}});
  EXPECT_FALSE(m_machine->platform()
                   .devices.open("\\\\.\\PhysicalDrive1", {.access = kReadWrite})
                   .has_value());
  auto handle = open(1, kRead);
  const auto identify = smartReceive(*handle, 0xEC, 0x00);
  ASSERT_FALSE(identify.result.has_value());
  // The read-only handle opens, but the SMART request on it fails with the same error 5.
  EXPECT_EQ(identify.result.error().code, 5u);
}

TEST_F(LabSmartRequests, FaultRulesBendOrRefuseChosenCommands) {
  struct Case {
    const char* name;
    json rule;
    std::uint8_t command, feature;
    std::optional<std::uint32_t> error;  // the request fails
    int driverError;                     // else: bDriverError
  };
  // A rule matches on ataCommand, ataFeature or logAddress. The "error" value passes through
  // unchanged, either as the request's error or as the bDriverError byte.
  const Case cases[] = {
      {"driver error on SMART READ DATA",
       {{"ataCommand", "0xB0"}, {"ataFeature", "0xD0"}, {"action", "driverError"}},
       0xB0,
       0xD0,
       std::nullopt,
       1},
      {"another driver error byte",
       {{"ataFeature", "0xD1"}, {"action", "driverError"}, {"error", 5}},
       0xB0,
       0xD1,
       std::nullopt,
       5},
      {"the rule leaves IDENTIFY alone",
       {{"ataFeature", "0xD0"}, {"action", "driverError"}},
       0xEC,
       0x00,
       std::nullopt,
       0},
      {"SMART unsupported: invalid function",
       {{"ataCommand", "0xB0"}, {"action", "fail"}, {"error", 1}},
       0xB0,
       0xD0,
       1u,
       0},
      {"SMART unsupported: not supported",
       {{"ataCommand", "0xB0"}, {"action", "fail"}, {"error", 50}},
       0xB0,
       0xD1,
       50u,
       0},
      {"SMART unsupported: device error",
       {{"ataCommand", "0xB0"}, {"action", "fail"}, {"error", 1117}},
       0xB0,
       0xD0,
       1117u,
       0},
      {"one log refused",
       {{"logAddress", "0x01"}, {"action", "fail"}, {"error", 1117}},
       0xB0,
       0xD5,
       1117u,
       0},
  };
  // Each case plugs a fresh drive numbered 11 upward, so a rule from one case never touches the
  // next.
  int number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    ASSERT_TRUE(m_machine->plug(drive(number, "SATA")).has_value());
    json rule = c.rule;
    rule["disk"] = number;
    rule["on"] = "control";
    addFault(rule);
    auto handle = open(number);
    // The fourth argument is the log address. It is 0x01 for the "one log refused" case and is
    // ignored by the other commands.
    const auto sent = smartReceive(*handle, c.command, c.feature, 1);
    if (c.error) {
      ASSERT_FALSE(sent.result.has_value());
      EXPECT_EQ(sent.result.error().code, *c.error);
    } else {
      ASSERT_TRUE(sent.result.has_value());
      EXPECT_EQ(sent.driverError(), c.driverError);
    }
    // IDENTIFY still answers after each rule, since none of the rules match command 0xEC with
    // feature 0.
    EXPECT_EQ(smartReceive(*handle, 0xEC, 0).driverError(), 0) << "identify still answers";
  }
}

// Both reply rules apply to disk 1. Each bends only the request whose detail lists its form: READ
// DATA for emptyTable, and RETURN STATUS for thresholdExceeded.
TEST_F(LabSmartRequests, AnEmptyTableAndAFailingSelfAssessment) {
  addFault({{"name", "empty"},
            {"disk", 1},
            {"on", "control"},
            {"action", "reply"},
            {"form", "emptyTable"}});
  addFault({{"name", "failing"},
            {"disk", 1},
            {"on", "control"},
            {"action", "reply"},
            {"form", "thresholdExceeded"}});
  auto handle = open(1);
  const auto identify = smartReceive(*handle, 0xEC, 0);
  // IDENTIFY offers no reply forms, so the emptyTable rule does not fire and leaves no journal
  // line.
  EXPECT_FALSE(journalHas("fault empty reply")) << "identify cannot be bent this way";
  const auto data = smartReceive(*handle, 0xB0, 0xD0);
  ASSERT_TRUE(data.result.has_value());
  EXPECT_EQ(data.driverError(), 0);
  const auto page = data.data();
  EXPECT_TRUE(std::all_of(page.begin() + 2, page.begin() + 362,
                          [](std::byte b) { return b == std::byte{0}; }));
  // withoutAttributes rewrites the checksum, so the emptied page still sums to zero.
  EXPECT_EQ(sum(page), 0u) << "still a valid page";
  EXPECT_TRUE(journalHas("fault empty reply"));

  const auto status = smartStatus(*handle);
  ASSERT_TRUE(status.result.has_value());
  // 0xF4/0x2C in the cylinder registers means the threshold was exceeded.
  EXPECT_EQ(status.out[19], std::byte{0xF4});
  EXPECT_EQ(status.out[20], std::byte{0x2C});
  EXPECT_TRUE(journalHas("fault failing reply"));
}

// A description with selfAssessmentFails produces the failing signature without any fault rule.
TEST_F(LabSmartRequests, ADescribedDriveMayFailItsSelfAssessment) {
  ASSERT_TRUE(
      m_machine->plug(drive(7, "SATA", {{"ata", {{"selfAssessmentFails", true}}}})).has_value());
  auto handle = open(7);
  const auto status = smartStatus(*handle);
  ASSERT_TRUE(status.result.has_value());
  EXPECT_EQ(status.out[19], std::byte{0xF4});
  EXPECT_EQ(status.out[20], std::byte{0x2C});
}

TEST_F(LabSmartRequests, AHungDriveHangsItsSmartRequests) {
  // A hang rule on "io" also holds the SMART control requests. The request blocks until the
  // machine releases it.
  addFault({{"name", "stuck"}, {"disk", 1}, {"on", "io"}, {"action", "hang"}});
  auto handle = open(1);
  auto reading =
      std::async(std::launch::async, [&handle] { return smartReceive(*handle, 0xEC, 0); });
  // Polls for up to about five seconds until the request is waiting on the manual clock. This way
  // the checks below do not race the async start.
  for (int i = 0; i < 5000 && m_clock.waiters() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(m_clock.waiters(), 1);
  EXPECT_EQ(reading.wait_for(0ms), std::future_status::timeout);
  // Once released, the waiting request completes with a normal answer.
  m_machine->releaseAll();
  EXPECT_TRUE(reading.get().result.has_value()) << "after the hang the request goes on";
}

}  // namespace
}  // namespace kel::lab
