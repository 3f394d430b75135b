/*
 * Turns the raw bytes of the NVMe SMART / Health Information log into an NVMeHealth record, checks
 * that record for values a working drive cannot report, and sets the verdict on a SmartInfo.
 * parseNVMeHealth reads fixed offsets through the byte helpers and le128. validateNVMeHealth lists
 * the impossibilities. judgeNVMe validates first and, only when nothing is impossible, applies the
 * critical-warning bits and the spare, wear and media-error rules through addFailure and
 * addWarning. judgeNVMe does nothing until info.nvme has been filled by parsing.
 */
#include "health/nvme_health.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "drives/bytes.h"

namespace kel::health {
namespace {

// NVMe SMART / Health Information log page, byte offsets.
constexpr std::size_t kCriticalWarning = 0;
constexpr std::size_t kCompositeTemperature = 1;  // 16 bits, Kelvin
constexpr std::size_t kAvailableSpare = 3;
constexpr std::size_t kSpareThreshold = 4;
constexpr std::size_t kPercentageUsed = 5;
constexpr std::size_t kDataUnitsRead = 32;  // 128-bit counters from here on
constexpr std::size_t kDataUnitsWritten = 48;
constexpr std::size_t kHostReadCommands = 64;
constexpr std::size_t kHostWriteCommands = 80;
constexpr std::size_t kControllerBusyTime = 96;
constexpr std::size_t kPowerCycles = 112;
constexpr std::size_t kPowerOnHours = 128;
constexpr std::size_t kUnsafeShutdowns = 144;
constexpr std::size_t kMediaErrors = 160;
constexpr std::size_t kErrorLogEntries = 176;
constexpr std::size_t kWarningTemperatureTime = 192;  // 32 bits, minutes
constexpr std::size_t kCriticalTemperatureTime = 196;
// The last two fields are 4-byte minute counts, so the highest byte read is 196 + 4 = 200.
constexpr std::size_t kHealthFieldsEnd = 200;

// A data unit is a thousand 512-byte units.
constexpr double kDataUnitBytes = 512000;
// The log holds whole Kelvin and tempC is an int, so a reading of 308 becomes 35 °C.
constexpr int kKelvinOffset = 273;
// The limit is inclusive: 89% used passes and 90% warns.
constexpr int kWearWarningPercent = 90;

// Gives the byte as a value from 0 to 255; the caller must already have checked that the span
// reaches offset.
int nvmeByte(std::span<const std::byte> bytes, std::size_t offset) {
  return std::to_integer<int>(bytes[offset]);
}

// Takes the 16 bytes starting at offset as one counter; first<16> yields the fixed-size span that
// le128 requires.
double nvmeCounter(std::span<const std::byte> bytes, std::size_t offset) {
  return le128(bytes.subspan(offset).first<16>());
}

template <class... Args>
std::string formatted(const char* format, Args... args) {
  // The first call, with a null buffer, only measures the text and the second writes it. Passing
  // size()+1 lets snprintf put its terminating null in the slot std::string keeps after its
  // characters, so the last character is not cut off.
  const int length = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

}  // namespace

double le128(std::span<const std::byte, 16> bytes) {
  // Each half becomes a double on its own, and 0xFFFFFFFFFFFFFFFF already rounds to 2^64 at this
  // step.
  const double low = static_cast<double>(drives::le64(bytes, 0));
  const double high = static_cast<double>(drives::le64(bytes, 8));
  // The constant is 2^64, the weight of the high half; high 3 and low 5 give 3 × 2^64 + 5 before
  // rounding.
  return high * 18446744073709551616.0 + low;
}

std::optional<NVMeHealth> parseNVMeHealth(std::span<const std::byte> bytes) {
  // Every read below ends by byte 200, so this one check guards all of them; any bytes past 200
  // are ignored.
  if (bytes.size() < kHealthFieldsEnd) return std::nullopt;
  NVMeHealth health;
  health.criticalWarning = nvmeByte(bytes, kCriticalWarning);
  // A raw value below 273 gives a negative temperature, such as -273 °C for a zero reading;
  // validation then rejects it.
  health.tempC = drives::le16(bytes, kCompositeTemperature) - kKelvinOffset;
  health.availSpare = nvmeByte(bytes, kAvailableSpare);
  health.spareThreshold = nvmeByte(bytes, kSpareThreshold);
  health.percentUsed = nvmeByte(bytes, kPercentageUsed);
  // Data units become bytes: 7 units give 3,584,000 bytes.
  health.dataReadBytes = nvmeCounter(bytes, kDataUnitsRead) * kDataUnitBytes;
  health.dataWrittenBytes = nvmeCounter(bytes, kDataUnitsWritten) * kDataUnitBytes;
  health.hostReads = nvmeCounter(bytes, kHostReadCommands);
  health.hostWrites = nvmeCounter(bytes, kHostWriteCommands);
  health.busyMinutes = nvmeCounter(bytes, kControllerBusyTime);
  health.powerCycles = nvmeCounter(bytes, kPowerCycles);
  health.powerOnHours = nvmeCounter(bytes, kPowerOnHours);
  health.unsafeShutdowns = nvmeCounter(bytes, kUnsafeShutdowns);
  health.mediaErrors = nvmeCounter(bytes, kMediaErrors);
  health.errLogEntries = nvmeCounter(bytes, kErrorLogEntries);
  health.warnTempMin = drives::le32(bytes, kWarningTemperatureTime);
  health.critTempMin = drives::le32(bytes, kCriticalTemperatureTime);
  return health;
}

std::vector<std::string> validateNVMeHealth(const NVMeHealth& health) {
  std::vector<std::string> reasons;
  // Both limits are inclusive: -40 and 125 pass, while -41 and 126 fail.
  if (health.tempC < -40 || health.tempC > 125) {
    reasons.push_back(formatted("a temperature of %d °C is physically impossible", health.tempC));
  }
  if (health.availSpare > 100 || health.spareThreshold > 100) {
    reasons.push_back("percentages are outside the valid range");
  }
  // A spare below its threshold has to come with bit 0 of the critical warning. For example, a
  // spare of 5%, a threshold of 10% and no bit make the log unbelievable.
  if (health.availSpare < health.spareThreshold &&
      (health.criticalWarning & kSpareBelowThreshold) == 0) {
    reasons.push_back(
        formatted("spare is %d%% (below the %d%% threshold) yet the drive raised no alarm",
                  health.availSpare, health.spareThreshold));
  }
  // Wear needs some use: one nonzero value among hours, cycles, data written or write commands
  // lets a nonzero percentUsed through.
  if (health.percentUsed > 0 && health.powerOnHours == 0 && health.powerCycles == 0 &&
      health.dataWrittenBytes == 0 && health.hostWrites == 0) {
    reasons.push_back(
        formatted("%d%% wear is reported with zero hours, power cycles and data written",
                  health.percentUsed));
  }
  return reasons;
}

void judgeNVMe(SmartInfo& info) {
  if (!info.nvme) return;
  const NVMeHealth& health = *info.nvme;
  // The old reasons are cleared first, so judging the same record twice does not repeat them.
  info.reasons.clear();
  // When anything is impossible, no alarm rule runs and markImpossible alone sets the status.
  if (auto impossible = validateNVMeHealth(health); !impossible.empty()) {
    markImpossible(info, std::move(impossible));
    return;
  }
  // PASSED must be in place before any addWarning call, because addWarning only raises a status
  // that is PASSED.
  info.status = "PASSED";
  // Bits above 0x10 match no rule and are ignored.
  const int warning = health.criticalWarning;
  if (warning & kSpareBelowThreshold) addFailure(info, "Spare capacity below threshold");
  if (warning & kReliabilityDegraded) addFailure(info, "Drive reports reliability degraded");
  if (warning & kReadOnlyMode) addFailure(info, "Drive has switched to read-only mode");
  if (warning & kVolatileBackupFailed) addFailure(info, "Volatile memory backup failed");
  // The temperature bit is checked last and only warns, so with 0x1F the status stays FAILED.
  if (warning & kTemperatureWarning) addWarning(info, "Temperature warning active");
  // The check above already refuses a low spare without its warning bit, so
  // this only ever meets a spare that bit 0 has failed; it stays so that the
  // verdict does not rest on the validation alone.
  if (health.availSpare < health.spareThreshold && info.status != "FAILED") {
    addFailure(info, formatted("Spare capacity %d%% is below the %d%% threshold", health.availSpare,
                               health.spareThreshold));
  }
  if (health.percentUsed >= kWearWarningPercent) {
    addWarning(info, formatted("%d%% of rated life used", health.percentUsed));
  }
  if (health.mediaErrors > 0) {
    // %.0f prints the double whole, so a count of 2^64 reads as 18446744073709551616.
    addWarning(info, formatted("%.0f media/data integrity errors", health.mediaErrors));
  }
}

}  // namespace kel::health
