/*
 * Tests the NVMe health log code end to end. Each test describes a drive as NvmeHealthFigures,
 * turns it into log bytes with lab::buildHealthLog and, where a figure cannot express a value,
 * writes counter high halves directly into the bytes. The bytes then go through parseNVMeHealth
 * and judgeNVMe by way of judged(). The checks cover field offsets, the 200-byte minimum, every
 * verdict rule and its boundaries, the INVALID path, JSON key order, and robustness against
 * truncated and bit-flipped logs.
 */
#include "health/nvme_health.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "drives/bytes.h"
#include "lab/nvme_builders.h"

namespace kel::health {
namespace {

using Bytes = std::vector<std::byte>;

// This is 2^64, the weight of the high half of each 128-bit counter.
constexpr double kTwoTo64 = 18446744073709551616.0;

using lab::NvmeHealthFigures;

// The figures of a drive in daily use, with the counters a wear figure needs.
NvmeHealthFigures dailyUse() {
  // Nonzero wear comes with nonzero use counters here, so the wear-without-use rule stays quiet
  // unless a case clears them. The expected messages below show that the builder's spare is 100%
  // and its threshold is 10% by default.
  NvmeHealthFigures figures;
  figures.temperatureC = 35;
  figures.percentUsed = 3;
  figures.dataUnitsWritten = 1200;
  figures.hostWriteCommands = 45000;
  figures.powerCycles = 40;
  figures.powerOnHours = 350;
  return figures;
}

// No use at all: new, or counters the driver zeroed.
void unused(NvmeHealthFigures& figures) {
  // This leaves percentUsed alone, so with the 3% from dailyUse the wear-without-use rule fires.
  figures.dataUnitsWritten = 0;
  figures.hostWriteCommands = 0;
  figures.powerCycles = 0;
  figures.powerOnHours = 0;
}

// Sets the high half of the 128-bit counter at `offset`, beyond what a
// description of a drive can say.
void putHighHalf(Bytes& log, std::size_t offset, std::uint64_t high) {
  // The high half starts 8 bytes into the counter. For example, high 2 at offset 64 over 1000 host
  // reads gives 2 × 2^64 + 1000.
  drives::putLe(std::span<std::byte>(log), offset + 8, high);
}

// Starting with available set to true and a kind lets the tests see markImpossible clear available
// on the INVALID path.
SmartInfo judged(const Bytes& log) {
  SmartInfo info;
  info.available = true;
  info.kind = "NVMe";
  info.nvme = parseNVMeHealth(log);
  judgeNVMe(info);
  return info;
}

TEST(Le128, HighHalfCountsTwoToThe64) {
  struct Case {
    std::uint64_t low;
    std::uint64_t high;
    double value;
  };
  // As doubles, both all-ones halves round to 2^64, so the last row expects 2^64 × 2^64, which is
  // 2^128.
  const Case cases[] = {{0, 0, 0},
                        {1, 0, 1},
                        {0xFFFFFFFFFFFFFFFF, 0, kTwoTo64},
                        {0, 1, kTwoTo64},
                        {5, 3, 3 * kTwoTo64 + 5},
                        {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, kTwoTo64 * kTwoTo64}};
  for (const auto& [low, high, value] : cases) {
    SCOPED_TRACE(testing::Message() << high << ":" << low);
    Bytes bytes(16);
    drives::putLe(std::span<std::byte>(bytes), 0, low);
    drives::putLe(std::span<std::byte>(bytes), 8, high);
    // first<16>() produces the fixed-extent span that le128 takes.
    EXPECT_DOUBLE_EQ(le128(std::span<const std::byte>(bytes).first<16>()), value);
  }
}

// Every field gets its own value so that a wrong offset shows. 0x12 combines the temperature and
// volatile-backup bits, 150% checks that wear above 100 is kept, and the all-ones minute count
// checks the unsigned 32-bit read.
TEST(ParseNvmeHealth, ReadsEveryFieldAtItsOffset) {
  NvmeHealthFigures figures;
  figures.criticalWarning = 0x12;
  figures.temperatureC = 45;
  figures.availableSpare = 97;
  figures.spareThreshold = 5;
  figures.percentUsed = 150;
  figures.dataUnitsRead = 7;
  figures.dataUnitsWritten = 1;
  figures.hostReadCommands = 1000;
  figures.hostWriteCommands = 11;
  figures.busyMinutes = 12;
  figures.powerCycles = 13;
  figures.powerOnHours = 14;
  figures.unsafeShutdowns = 15;
  figures.mediaErrors = 16;
  figures.errorLogEntries = 17;
  figures.warningTempMinutes = 0xFFFFFFFF;
  figures.criticalTempMinutes = 19;
  Bytes log = lab::buildHealthLog(figures);
  // This sets the high half of the host read counter at offset 64, which the byte builder cannot
  // express.
  putHighHalf(log, 64, 2);
  const auto health = parseNVMeHealth(log);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->criticalWarning, 0x12);
  EXPECT_EQ(health->tempC, 45);
  EXPECT_EQ(health->availSpare, 97);
  EXPECT_EQ(health->spareThreshold, 5);
  EXPECT_EQ(health->percentUsed, 150);
  // Seven data units of 512000 bytes each.
  EXPECT_EQ(health->dataReadBytes, 7 * 512000.0);
  EXPECT_EQ(health->dataWrittenBytes, 512000.0);
  EXPECT_EQ(health->hostReads, 2 * kTwoTo64 + 1000);
  EXPECT_EQ(health->hostWrites, 11);
  EXPECT_EQ(health->busyMinutes, 12);
  EXPECT_EQ(health->powerCycles, 13);
  EXPECT_EQ(health->powerOnHours, 14);
  EXPECT_EQ(health->unsafeShutdowns, 15);
  EXPECT_EQ(health->mediaErrors, 16);
  EXPECT_EQ(health->errLogEntries, 17);
  EXPECT_EQ(health->warnTempMin, 0xFFFFFFFFu);
  EXPECT_EQ(health->critTempMin, 19u);
}

// 199 bytes fall one short of the last field, which ends at byte 200; an empty span gives no
// record either.
TEST(ParseNvmeHealth, NeedsTheFirst200Bytes) {
  const Bytes log = lab::buildHealthLog(dailyUse());
  const std::span<const std::byte> page = log;
  EXPECT_FALSE(parseNVMeHealth(page.first(199)));
  EXPECT_FALSE(parseNVMeHealth({}));
  ASSERT_TRUE(parseNVMeHealth(page.first(200)));
  EXPECT_EQ(parseNVMeHealth(page.first(200))->powerOnHours, 350);
}

// Each case starts from dailyUse, changes the figures through its shape, and is built, parsed and
// judged. The expected status and reasons include their order.
TEST(JudgeNvme, RulesInOrderWithTheirLimits) {
  using Shape = std::function<void(NvmeHealthFigures&)>;
  struct Case {
    const char* name;
    Shape shape;
    const char* status;
    std::vector<std::string> reasons;
  };
  // The boundaries come in pairs: -40 and -41 °C, 125 and 126 °C, and 89 and 90% used. A threshold
  // of 101 over a spare of 100 gives two reasons, because it is also a spare below its threshold
  // with no alarm bit.
  const Case cases[] = {
      {"in daily use", [](NvmeHealthFigures&) {}, "PASSED", {}},
      {"0 K",
       [](NvmeHealthFigures& figures) { figures.temperatureC = -273; },
       "INVALID",
       {"a temperature of -273 °C is physically impossible"}},
      {"-40 °C", [](NvmeHealthFigures& figures) { figures.temperatureC = -40; }, "PASSED", {}},
      {"-41 °C",
       [](NvmeHealthFigures& figures) { figures.temperatureC = -41; },
       "INVALID",
       {"a temperature of -41 °C is physically impossible"}},
      {"125 °C", [](NvmeHealthFigures& figures) { figures.temperatureC = 125; }, "PASSED", {}},
      {"126 °C",
       [](NvmeHealthFigures& figures) { figures.temperatureC = 126; },
       "INVALID",
       {"a temperature of 126 °C is physically impossible"}},
      {"spare 101",
       [](NvmeHealthFigures& figures) { figures.availableSpare = 101; },
       "INVALID",
       {"percentages are outside the valid range"}},
      {"threshold 101 with spare 100",
       [](NvmeHealthFigures& figures) { figures.spareThreshold = 101; },
       "INVALID",
       {"percentages are outside the valid range",
        "spare is 100% (below the 101% threshold) yet the drive raised no alarm"}},
      {"spare at its threshold",
       [](NvmeHealthFigures& figures) { figures.availableSpare = 10; },
       "PASSED",
       {}},
      {"spare below threshold without the alarm",
       [](NvmeHealthFigures& figures) { figures.availableSpare = 5; },
       "INVALID",
       {"spare is 5% (below the 10% threshold) yet the drive raised no alarm"}},
      {"spare below threshold with the alarm",
       [](NvmeHealthFigures& figures) {
         // With the alarm set, the status is already FAILED when the numeric spare rule runs, so
         // only the bit's reason appears.
         figures.availableSpare = 5;
         figures.criticalWarning = kSpareBelowThreshold;
       },
       "FAILED",
       {"Spare capacity below threshold"}},
      {"spare alarm alone",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = kSpareBelowThreshold; },
       "FAILED",
       {"Spare capacity below threshold"}},
      {"temperature alarm",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = kTemperatureWarning; },
       "WARNING",
       {"Temperature warning active"}},
      {"reliability degraded",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = kReliabilityDegraded; },
       "FAILED",
       {"Drive reports reliability degraded"}},
      {"read-only",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = kReadOnlyMode; },
       "FAILED",
       {"Drive has switched to read-only mode"}},
      {"volatile backup",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = kVolatileBackupFailed; },
       "FAILED",
       {"Volatile memory backup failed"}},
      {"spare and reliability",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = 0x05; },
       "FAILED",
       {"Spare capacity below threshold", "Drive reports reliability degraded"}},
      {"every alarm, temperature last and not softening",
       [](NvmeHealthFigures& figures) { figures.criticalWarning = 0x1F; },
       "FAILED",
       {"Spare capacity below threshold", "Drive reports reliability degraded",
        "Drive has switched to read-only mode", "Volatile memory backup failed",
        "Temperature warning active"}},
      {"89% used", [](NvmeHealthFigures& figures) { figures.percentUsed = 89; }, "PASSED", {}},
      {"90% used",
       [](NvmeHealthFigures& figures) { figures.percentUsed = 90; },
       "WARNING",
       {"90% of rated life used"}},
      {"255% used is a real value",
       [](NvmeHealthFigures& figures) { figures.percentUsed = 255; },
       "WARNING",
       {"255% of rated life used"}},
      {"wear with zero counters",
       [](NvmeHealthFigures& figures) { unused(figures); },
       "INVALID",
       {"3% wear is reported with zero hours, power cycles and data written"}},
      {"wear with only host writes",
       [](NvmeHealthFigures& figures) {
         // A single nonzero use counter is enough to clear the wear-without-use rule.
         unused(figures);
         figures.hostWriteCommands = 1;
       },
       "PASSED",
       {}},
      {"wear with only data written",
       [](NvmeHealthFigures& figures) {
         unused(figures);
         figures.dataUnitsWritten = 1;
       },
       "PASSED",
       {}},
      {"no wear, no use",
       [](NvmeHealthFigures& figures) {
         unused(figures);
         figures.percentUsed = 0;
       },
       "PASSED",
       {}},
      {"one media error",
       [](NvmeHealthFigures& figures) { figures.mediaErrors = 1; },
       "WARNING",
       {"1 media/data integrity errors"}},
      {"warnings after a failure",
       [](NvmeHealthFigures& figures) {
         // Warnings added after a failure append their reasons but leave the status at FAILED.
         figures.criticalWarning = kReliabilityDegraded;
         figures.percentUsed = 95;
         figures.mediaErrors = 2;
       },
       "FAILED",
       {"Drive reports reliability degraded", "95% of rated life used",
        "2 media/data integrity errors"}},
      {"temperature, wear and media errors",
       [](NvmeHealthFigures& figures) {
         figures.criticalWarning = kTemperatureWarning;
         figures.percentUsed = 90;
         figures.mediaErrors = 4;
       },
       "WARNING",
       {"Temperature warning active", "90% of rated life used", "4 media/data integrity errors"}},
      {"every impossibility at once",
       [](NvmeHealthFigures& figures) {
         // All four validation rules fire, and their reasons appear in the order the checks run.
         unused(figures);
         figures.temperatureC = -273;
         figures.availableSpare = 200;
         figures.spareThreshold = 250;
         figures.percentUsed = 7;
       },
       "INVALID",
       {"a temperature of -273 °C is physically impossible",
        "percentages are outside the valid range",
        "spare is 200% (below the 250% threshold) yet the drive raised no alarm",
        "7% wear is reported with zero hours, power cycles and data written"}},
  };
  // Besides status and reasons, each case ties INVALID to invalid being set, available being
  // cleared and error being filled, and ties it to validateNVMeHealth agreeing.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    NvmeHealthFigures figures = dailyUse();
    test.shape(figures);
    const SmartInfo info = judged(lab::buildHealthLog(figures));
    EXPECT_EQ(info.status, test.status);
    EXPECT_EQ(info.reasons, test.reasons);
    const bool invalid = std::string(test.status) == "INVALID";
    // info.nvme stays set after markImpossible, so the parsed record can still be checked here.
    EXPECT_EQ(validateNVMeHealth(*info.nvme).empty(), !invalid);
    EXPECT_EQ(info.invalid, invalid);
    EXPECT_EQ(info.available, !invalid);
    EXPECT_EQ(info.error.empty(), !invalid);
  }
}

// A high half of 1 on media errors means 2^64 errors, which %.0f must print in full as 20 digits.
TEST(JudgeNvme, CountsBeyond64BitsStayWhole) {
  Bytes log = lab::buildHealthLog(dailyUse());
  putHighHalf(log, 160, 1);
  const SmartInfo info = judged(log);
  EXPECT_EQ(info.status, "WARNING");
  EXPECT_EQ(info.reasons,
            std::vector<std::string>{"18446744073709551616 media/data integrity errors"});
}

// The reasons are joined with "; " inside the parentheses, in the order they were checked.
TEST(JudgeNvme, ImpossibleLogExplainsItself) {
  NvmeHealthFigures figures = dailyUse();
  figures.temperatureC = -273;
  figures.availableSpare = 5;
  const SmartInfo info = judged(lab::buildHealthLog(figures));
  EXPECT_EQ(info.error,
            "The drive returned health data that can't be real (a temperature of -273 °C is "
            "physically impossible; spare is 5% (below the 10% threshold) yet the drive raised "
            "no alarm). This usually means a USB dock or the Windows driver didn't pass the real "
            "data – connect the drive directly (M.2 slot / SATA port) and test again. If it still "
            "happens, the drive's controller may be faulty or counterfeit.");
}

// Without a log, status stays empty and the earlier error survives.
TEST(JudgeNvme, RecordWithoutLogIsLeftAlone) {
  SmartInfo info;
  info.error = "Drive refused the health log";
  judgeNVMe(info);
  EXPECT_EQ(info.status, "");
  EXPECT_TRUE(info.reasons.empty());
  EXPECT_EQ(info.error, "Drive refused the health log");
}

// ordered_json keeps insertion order, so the keys must follow the order in which to_json writes
// them. raw is empty here and is left out, which leaves eight keys.
TEST(SmartInfoJson, NvmeLogUnderItsKeysOrNull) {
  SmartInfo info;
  EXPECT_TRUE(nlohmann::ordered_json(info)["nvme"].is_null());

  NvmeHealthFigures figures = dailyUse();
  figures.dataUnitsWritten = 1;
  figures.criticalTempMinutes = 4;
  info = judged(lab::buildHealthLog(figures));
  const auto json = nlohmann::ordered_json(info);
  const char* keys[] = {"available", "kind", "status", "reasons",
                        "attrs",     "nvme", "error",  "invalid"};
  ASSERT_EQ(json.size(), std::size(keys));
  std::size_t index = 0;
  for (const auto& item : json.items()) EXPECT_EQ(item.key(), keys[index++]);

  const char* nvmeKeys[] = {"criticalWarning",  "tempC",       "availSpare",
                            "spareThreshold",   "percentUsed", "dataReadBytes",
                            "dataWrittenBytes", "hostReads",   "hostWrites",
                            "busyMinutes",      "powerCycles", "powerOnHours",
                            "unsafeShutdowns",  "mediaErrors", "errLogEntries",
                            "warnTempMin",      "critTempMin"};
  const auto& nvme = json["nvme"];
  ASSERT_EQ(nvme.size(), std::size(nvmeKeys));
  index = 0;
  for (const auto& item : nvme.items()) EXPECT_EQ(item.key(), nvmeKeys[index++]);
  EXPECT_EQ(nvme["tempC"], 35);
  EXPECT_EQ(nvme["dataWrittenBytes"].get<double>(), 512000.0);
  EXPECT_EQ(nvme["powerOnHours"].get<double>(), 350.0);
  EXPECT_EQ(nvme["critTempMin"], 4);
  EXPECT_TRUE(json["attrs"].is_array());
}

// No recorded health log exists among the fixtures, so the robustness checks
// run on the log of a drive in daily use with every counter set.
TEST(ParseNvmeHealth, TruncatedAndBitFlippedLogs) {
  // Every counter is made nonzero so that a misread anywhere in the 200 bytes would change the
  // result.
  NvmeHealthFigures figures = dailyUse();
  figures.dataUnitsRead = 9000;
  figures.hostReadCommands = 123456;
  figures.busyMinutes = 77;
  figures.unsafeShutdowns = 6;
  figures.errorLogEntries = 3;
  figures.warningTempMinutes = 12;
  figures.criticalTempMinutes = 1;
  Bytes log = lab::buildHealthLog(figures);
  // The high half of data units read is set, so dataReadBytes depends on all 16 bytes of that
  // counter.
  putHighHalf(log, 32, 1);
  const std::span<const std::byte> page = log;
  const auto whole = parseNVMeHealth(page);
  ASSERT_TRUE(whole);
  // Every length short of the full page is tried. Any prefix of 200 bytes or more must parse
  // exactly like the whole log; dataReadBytes and critTempMin cover the first counter and the last
  // field.
  for (std::size_t length = 0; length < page.size(); ++length) {
    SCOPED_TRACE(length);
    const auto health = parseNVMeHealth(page.first(length));
    ASSERT_EQ(health.has_value(), length >= 200);
    if (health) {
      EXPECT_EQ(health->dataReadBytes, whole->dataReadBytes);
      EXPECT_EQ(health->critTempMin, whole->critTempMin);
    }
  }
  const std::vector<std::string> verdicts = {"PASSED", "WARNING", "FAILED", "INVALID"};
  // Each bit of the page is flipped once. The length does not change, so parsing must succeed; the
  // verdict must be one of the four statuses, and invalid must agree with validation.
  for (std::size_t bit = 0; bit < page.size() * 8; ++bit) {
    SCOPED_TRACE(bit);
    Bytes flipped(page.begin(), page.end());
    flipped[bit / 8] ^= static_cast<std::byte>(1u << (bit % 8));
    SmartInfo info;
    info.nvme = parseNVMeHealth(flipped);
    ASSERT_TRUE(info.nvme);
    judgeNVMe(info);
    EXPECT_NE(std::ranges::find(verdicts, info.status), verdicts.end());
    EXPECT_EQ(info.invalid, !validateNVMeHealth(*info.nvme).empty());
    // The loop stops at the first failure so that one broken rule does not report thousands of
    // times.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace kel::health
