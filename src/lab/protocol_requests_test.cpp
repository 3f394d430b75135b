// The NVMe controller of a lab drive through IOCTL_STORAGE_QUERY_PROPERTY
// with the protocol-specific properties, one buffer for the query and the
// answer as the engine sends it: the answers, the driver's checks, the drives
// that refuse, and the faults of a driver that misbehaves.

#include <gtest/gtest.h>

#include "lab/lab_drive_test.h"
#include "lab/test_requests.h"

namespace kel::lab {
namespace {

using namespace test_requests;
using nlohmann::json;

// Property IDs for the adapter (49) and the device (50). Both should give the same answers.
constexpr std::uint32_t kAdapterProperty = 49;
constexpr std::uint32_t kDeviceProperty = 50;
// The NVMe data types sent in queries: Identify and Get Log Page.
constexpr std::uint32_t kIdentify = 1;
constexpr std::uint32_t kLogPage = 2;

// A 64 MiB NVMe drive. Its PCI parent's instance ID supplies the vendor and subsystem IDs, its
// serial carries Windows' underscores and trailing dot, and its nvme values should appear in the
// health log.
json nvmeDrive(int number) {
  return {{"number", number},
          {"bus", "NVMe"},
          {"model", "Samsung SSD 980 PRO 1TB"},
          {"serial", "0025_38B5_11A2_4C7E."},
          {"firmware", "5B2QGXA7"},
          {"size", 64 * 1024 * 1024},
          {"parents",
           json::array({{{"instanceId",
                          "PCI\\VEN_144D&DEV_A80A&SUBSYS_A801144D&REV_00\\4&2F3B6C1&0&0008"}}})},
          {"nvme", {{"percentUsed", 7}, {"temperatureC", 44}, {"powerOnHours", 1234}}}};
}

class LabProtocolRequests : public LabDriveTest {
 protected:
  // Drive 0 has an NVMe controller. Drives 1 and 2 have no nvme section and serve the refusal
  // tests.
  void SetUp() override {
    json scenario = {{"drives", json::array({nvmeDrive(0),
                                             {{"number", 1}, {"bus", "SATA"}, {"size", 1 << 20}},
                                             {{"number", 2}, {"bus", "USB"}, {"size", 1 << 20}}})}};
    startMachine(scenario);
  }

};

TEST_F(LabProtocolRequests, AnswersIdentifyAndLogsThroughBothProperties) {
  auto handle = open(0);
  struct Case {
    std::uint32_t dataType, value, length;
  };
  // One Identify and four log pages, each with its own length. For example, 564 is the self-test
  // log length.
  const Case cases[] = {{kIdentify, 1, 4096},
                        {kLogPage, 0x02, 512},
                        {kLogPage, 0x01, 1024},
                        {kLogPage, 0x06, 564},
                        {kLogPage, 0x81, 512}};
  for (const std::uint32_t property : {kDeviceProperty, kAdapterProperty}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(property) + " " + std::to_string(c.value));
      const auto sent = nvmeQuery(*handle, property, c.dataType, c.value, c.length);
      ASSERT_TRUE(sent.result.has_value()) << sent.result.error().message;
      // The answer is a 48-byte descriptor followed by exactly the requested data. The descriptor
      // echoes the query's type, value, offset and length.
      EXPECT_EQ(*sent.result, 48 + c.length);
      EXPECT_EQ(drives::le32(sent.out, 0), 48u) << "Version";
      EXPECT_EQ(drives::le32(sent.out, 4), 48u) << "Size";
      EXPECT_EQ(drives::le32(sent.out, 8), 3u) << "ProtocolType";
      EXPECT_EQ(drives::le32(sent.out, 12), c.dataType);
      EXPECT_EQ(drives::le32(sent.out, 16), c.value);
      EXPECT_EQ(drives::le32(sent.out, 24), 40u) << "ProtocolDataOffset";
      EXPECT_EQ(drives::le32(sent.out, 28), c.length) << "ProtocolDataLength";
    }
  }
  const auto identify = nvmeQuery(*handle, kDeviceProperty, kIdentify, 1, 4096);
  // Both IDs come from the instance ID: VEN_144D gives the VID, and the last four hex digits of
  // SUBSYS give the SSVID.
  EXPECT_EQ(drives::le16(identify.out, 48 + 0), 0x144D) << "VID from the PCI parent";
  EXPECT_EQ(drives::le16(identify.out, 48 + 2), 0x144D) << "SSVID from SUBSYS";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&identify.out[48 + 4]), 20),
            "002538B511A24C7E    ")
      << "the serial without Windows' punctuation";
  EXPECT_EQ(drives::le64(identify.out, 48 + 280), 64u * 1024 * 1024) << "TNVMCAP";
  const auto health = nvmeQuery(*handle, kDeviceProperty, kLogPage, 2, 512);
  // The composite temperature sits at byte 1 in kelvin: 44 + 273 = 317. Byte 5 holds percent used,
  // and byte 128 holds power-on hours.
  EXPECT_EQ(drives::le16(health.out, 48 + 1), 44 + 273);
  EXPECT_EQ(health.out[48 + 5], std::byte{7});
  EXPECT_EQ(drives::le64(health.out, 48 + 128), 1234u);
  EXPECT_TRUE(
      journalHas("disk0 control 0x002D1400 property id=50 type=0 nvme identify cns=1 length=4096"));
  EXPECT_TRUE(
      journalHas("disk0 control 0x002D1400 property id=49 type=0 nvme log=0x02 length=512"));
}

TEST_F(LabProtocolRequests, TheDriverChecksTheQuery) {
  auto handle = open(0);
  struct Case {
    const char* name;
    // The query's field offsets are 8 for protocol type, 12 for data type, 16 for request value,
    // 24 for data offset and 28 for data length.
    std::size_t field;  // a 32-bit field to change, 0 for none
    std::uint32_t value;
    std::size_t size;
    std::uint32_t error;
  };
  // Each case alters one thing in a valid health log query. A buffer one byte short of 48 + 512
  // fails the size check, while 47 bytes cannot even be decoded. The unknown log page fails inside
  // the controller and comes back as the I/O error.
  const Case cases[] = {
      {"another protocol (ATA)", 8, 2, 48 + 512, 50},
      {"another data type (feature)", 12, 3, 48 + 512, 50},
      {"a data offset inside the protocol data", 24, 32, 48 + 512, 87},
      {"no data length", 28, 0, 48 + 512, 87},
      {"a buffer shorter than offset and length", 0, 0, 48 + 511, 122},
      {"a query cut before its protocol data", 0, 0, 47, 87},
      {"an unknown log page", 16, 0xC0, 48 + 512, 1117},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = protocolQuery(kDeviceProperty, kLogPage, 2, 512);
    if (c.field != 0) drives::putLe<std::uint32_t>(buffer, c.field, c.value);
    // Resizing either cuts the query short or leaves it whole; the cases never grow it.
    buffer.resize(c.size);
    // One buffer serves as both input and output, as the engine sends it.
    const auto result = handle->control(kQueryProperty, buffer, buffer);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.error);
  }
  // CNS 0 is refused by the controller and surfaces the same way as an unknown log page.
  const auto namespaceIdentify = nvmeQuery(*handle, kDeviceProperty, kIdentify, 0, 4096);
  ASSERT_FALSE(namespaceIdentify.result.has_value());
  EXPECT_EQ(namespaceIdentify.result.error().code, 1117u);
}

TEST_F(LabProtocolRequests, DrivesWithoutAnNvmeControllerRefuse) {
  // Both drives lack an NVMe controller and fail with code 1 on both properties.
  for (const int number : {1, 2}) {
    SCOPED_TRACE(number);
    auto handle = open(number);
    for (const std::uint32_t property : {kDeviceProperty, kAdapterProperty}) {
      const auto sent = nvmeQuery(*handle, property, kIdentify, 1, 4096);
      ASSERT_FALSE(sent.result.has_value());
      EXPECT_EQ(sent.result.error().code, 1u);
    }
  }
}

TEST_F(LabProtocolRequests, AnswerOnAHandleOpenedForReading) {
  // Opening for reading and writing is made to fail. The read-only handle still gets an answer, so
  // the query needs no write access.
  addFault(
      {{"disk", 0}, {"on", "open"}, {"access", "0xC0000000"}, {"action", "fail"}, {"error", 5}});
  EXPECT_FALSE(m_machine->platform()
                   .devices.open("\\\\.\\PhysicalDrive0", {.access = kReadWrite})
                   .has_value());
  auto handle = open(0, kRead);
  EXPECT_TRUE(nvmeQuery(*handle, kDeviceProperty, kLogPage, 2, 512).result.has_value());
}

TEST_F(LabProtocolRequests, ADriverThatAnswersOnlyTheAdapterProperty) {
  // Matches property 50 only, like a driver that implements just the adapter property.
  addFault({{"name", "no-device-property"},
            {"disk", 0},
            {"on", "control"},
            {"property", 50},
            {"action", "fail"},
            {"error", 50}});
  auto handle = open(0);
  const auto device = nvmeQuery(*handle, kDeviceProperty, kIdentify, 1, 4096);
  ASSERT_FALSE(device.result.has_value());
  EXPECT_EQ(device.result.error().code, 50u);
  EXPECT_TRUE(nvmeQuery(*handle, kAdapterProperty, kIdentify, 1, 4096).result.has_value());
  EXPECT_TRUE(nvmeQuery(*handle, kAdapterProperty, kLogPage, 2, 512).result.has_value());
}

TEST_F(LabProtocolRequests, RepliesOfAMisbehavingDriver) {
  struct Case {
    const char* form;
    std::uint32_t offset, length;
  };
  // badOffset writes 32 inside the protocol data. zeroLength writes 0. pastBuffer writes the full
  // 560-byte output size, which is 48 + 512.
  const Case cases[] = {{"badOffset", 32, 512}, {"zeroLength", 40, 0}, {"pastBuffer", 40, 560}};
  // Each case plugs a fresh drive (11, 12, 13) so that only one reply fault applies to it.
  int number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ++number;
    ASSERT_TRUE(m_machine->plug(nvmeDrive(number)).has_value());
    addFault({{"disk", number},
              {"on", "control"},
              {"logPage", 2},
              {"action", "reply"},
              {"form", c.form}});
    auto handle = open(number);
    const auto sent = nvmeQuery(*handle, kDeviceProperty, kLogPage, 2, 512);
    ASSERT_TRUE(sent.result.has_value());
    EXPECT_EQ(drives::le32(sent.out, 24), c.offset);
    EXPECT_EQ(drives::le32(sent.out, 28), c.length);
    const auto identify = nvmeQuery(*handle, kDeviceProperty, kIdentify, 1, 4096);
    // The fault is keyed on log page 2, so Identify on the same handle gets an unbent reply.
    EXPECT_EQ(drives::le32(identify.out, 24), 40u) << "only the health log is bent";
    EXPECT_EQ(drives::le32(identify.out, 28), 4096u);
  }
}

TEST_F(LabProtocolRequests, ARefusedHealthLog) {
  // The log page is given here as the hex string "0x02", where RepliesOfAMisbehavingDriver uses
  // the number 2. The refusal applies on both properties, while Identify keeps working.
  addFault({{"name", "no-health"},
            {"disk", 0},
            {"on", "control"},
            {"logPage", "0x02"},
            {"action", "fail"},
            {"error", 1117}});
  auto handle = open(0);
  for (const std::uint32_t property : {kDeviceProperty, kAdapterProperty}) {
    const auto health = nvmeQuery(*handle, property, kLogPage, 2, 512);
    ASSERT_FALSE(health.result.has_value());
    EXPECT_EQ(health.result.error().code, 1117u);
  }
  EXPECT_TRUE(nvmeQuery(*handle, kDeviceProperty, kIdentify, 1, 4096).result.has_value());
  EXPECT_TRUE(journalHas("fault no-health fail"));
}

}  // namespace
}  // namespace kel::lab
