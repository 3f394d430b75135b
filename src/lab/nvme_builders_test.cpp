// Composed NVMe structures read back by the byte offsets of NVM Express 1.4
// (Identify Controller data structure, SMART / Health Information, Device
// Self-test and Sanitize Status logs).

#include "lab/nvme_builders.h"

#include <gtest/gtest.h>

#include "drives/bytes.h"

namespace kel::lab {
namespace {

// Copies raw bytes into characters, so the padding spaces count in the comparisons.
std::string text(const Block& block, std::size_t offset, std::size_t length) {
  std::string result;
  for (std::size_t i = 0; i < length; ++i) result += static_cast<char>(block[offset + i]);
  return result;
}

TEST(LabNvmeStructures, IdentifyControllerFieldsSitAtTheirOffsets) {
  const NvmeIdentity identity{.vid = 0x144D,
                              .ssvid = 0x144D,
                              .serial = "S5GXNF0R604321M",
                              .model = "Samsung SSD 980 PRO 1TB",
                              .firmware = "5B2QGXA7",
                              .oui = 0x002538,
                              .version = 0x00010400,
                              .capacity = 1000204886016,
                              .oncs = 0x0057,
                              .sanicap = 0x00000003};
  const Block block = buildNvmeIdentify(identity);
  ASSERT_EQ(block.size(), 4096u);
  EXPECT_EQ(drives::le16(block, 0), 0x144D) << "VID";
  EXPECT_EQ(drives::le16(block, 2), 0x144D) << "SSVID";
  // A 15-character serial is padded with 5 spaces to fill its 20 bytes; the 8-character firmware
  // fills its field with no padding.
  EXPECT_EQ(text(block, 4, 20), "S5GXNF0R604321M     ");
  EXPECT_EQ(text(block, 24, 40), "Samsung SSD 980 PRO 1TB                 ");
  EXPECT_EQ(text(block, 64, 8), "5B2QGXA7");
  // IEEE OUI 00-25-38, least significant byte first.
  EXPECT_EQ(block[73], std::byte{0x38});
  EXPECT_EQ(block[74], std::byte{0x25});
  EXPECT_EQ(block[75], std::byte{0x00});
  EXPECT_EQ(drives::le32(block, 80), 0x00010400u) << "VER";
  EXPECT_EQ(block[111], std::byte{1}) << "CNTRLTYPE: I/O controller, reported from 1.4 on";
  // OACS bit 4 marks self-test support; the builder writes 0x0017.
  EXPECT_EQ(drives::le16(block, 256) & 0x0010, 0x0010) << "OACS: device self-test";
  // The builder adds a whole 273, so 82 °C becomes 355.
  EXPECT_EQ(drives::le16(block, 266), 82 + 273) << "WCTEMP in kelvins";
  // TNVMCAP spans 16 bytes; only the low 64 bits carry the capacity.
  EXPECT_EQ(drives::le64(block, 280), 1000204886016u) << "TNVMCAP, low half";
  EXPECT_EQ(drives::le64(block, 288), 0u) << "TNVMCAP, high half";
  EXPECT_EQ(drives::le32(block, 328), 3u) << "SANICAP";
  EXPECT_EQ(block[512], std::byte{0x66}) << "SQES";
  EXPECT_EQ(block[513], std::byte{0x44}) << "CQES";
  // The identity leaves namespaces at its default of 1, while oncs 0x0057 replaces the default.
  EXPECT_EQ(drives::le32(block, 516), 1u) << "NN";
  EXPECT_EQ(drives::le16(block, 520), 0x0057) << "ONCS";
  // Only the fixed prefix is checked; the builder follows it with "144d144d", the padded serial
  // and the padded model.
  EXPECT_EQ(text(block, 768, 27), "nqn.2014.08.org.nvmexpress:");
  // NPSS counts from zero, so 2 means states 0 to 2.
  EXPECT_EQ(block[263], std::byte{2}) << "NPSS: three power states";
  EXPECT_EQ(drives::le16(block, 2048), 800) << "power state 0: 8.00 W";
  // Each power state descriptor takes 32 bytes, so state 2 starts at 2048 + 64, and its byte 3
  // flags it non-operational.
  EXPECT_EQ(block[2048 + 64 + 3], std::byte{0x02}) << "power state 2 is non-operational";

  NvmeIdentity older = identity;
  older.version = 0x00010300;
  // Before version 1.4 the builder leaves byte 111 untouched.
  EXPECT_EQ(buildNvmeIdentify(older)[111], std::byte{0}) << "CNTRLTYPE is reserved before 1.4";
}

TEST(LabNvmeStructures, HealthLogFieldsSitAtTheirOffsets) {
  const NvmeHealthFigures figures{.criticalWarning = 0x05,
                                  .temperatureC = 41,
                                  .availableSpare = 8,
                                  .spareThreshold = 10,
                                  .percentUsed = 255,
                                  .dataUnitsRead = 14567890,
                                  .dataUnitsWritten = 9876543,
                                  .hostReadCommands = 298765432,
                                  .hostWriteCommands = 187654321,
                                  .busyMinutes = 1432,
                                  .powerCycles = 911,
                                  .powerOnHours = 2874,
                                  .unsafeShutdowns = 37,
                                  .mediaErrors = 2,
                                  .errorLogEntries = 5,
                                  .warningTempMinutes = 12,
                                  .criticalTempMinutes = 1};
  const Block log = buildHealthLog(figures);
  ASSERT_EQ(log.size(), 512u);
  EXPECT_EQ(log[0], std::byte{0x05});
  EXPECT_EQ(drives::le16(log, 1), 314) << "41 °C in kelvins";
  EXPECT_EQ(log[3], std::byte{8});
  EXPECT_EQ(log[4], std::byte{10});
  // percentByte clamps to 0–255, so 255 passes unchanged. A spare of 8 below the threshold of 10
  // is written as given.
  EXPECT_EQ(log[5], std::byte{255});
  // Ten 128-bit counters lie 16 bytes apart, from byte 32 to byte 176.
  const std::pair<std::size_t, std::uint64_t> counters[] = {
      {32, 14567890}, {48, 9876543}, {64, 298765432}, {80, 187654321}, {96, 1432},
      {112, 911},     {128, 2874},   {144, 37},       {160, 2},        {176, 5}};
  for (const auto& [offset, value] : counters) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(drives::le64(log, offset), value);
    EXPECT_EQ(drives::le64(log, offset + 8), 0u) << "high half of the 128-bit counter";
  }
  EXPECT_EQ(drives::le32(log, 192), 12u);
  EXPECT_EQ(drives::le32(log, 196), 1u);
}

TEST(LabNvmeStructures, LogsOfAControllerWithoutHistory) {
  const Block selfTest = buildDeviceSelfTestLog();
  ASSERT_EQ(selfTest.size(), 564u);
  EXPECT_EQ(selfTest[0], std::byte{0}) << "no test running";
  for (std::size_t i = 0; i < 20; ++i) {
    // The result is the low nibble, and 0xF marks an unused entry.
    EXPECT_EQ(std::to_integer<unsigned>(selfTest[4 + 28 * i]) & 0x0F, 0x0Fu) << "entry unused";
  }
  const Block sanitize = buildSanitizeStatusLog();
  EXPECT_EQ(drives::le16(sanitize, 0), 0xFFFF) << "SPROG when no sanitize runs";
  EXPECT_EQ(drives::le16(sanitize, 2) & 0x7, 0) << "SSTAT: never sanitized";
  // The caller chooses the length. A zero error count in the first 8 bytes marks the entry unused.
  const Block errors = buildErrorInformationLog(1024);
  EXPECT_EQ(errors.size(), 1024u);
  EXPECT_EQ(drives::le64(errors, 0), 0u) << "error count 0: the entry is unused";
}

}  // namespace
}  // namespace kel::lab
