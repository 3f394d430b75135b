#pragma once
// The NVMe SMART / Health Information log (log identifier 02h): parsing, the
// check that its values can be real, and the verdict. Pure functions of the
// answer bytes; fetching them is the device layer's job.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "health/smart_info.h"

namespace kel::health {

// Critical warning bits (NVMe base standard, log page 02h byte 0).
inline constexpr int kSpareBelowThreshold = 0x01;
inline constexpr int kTemperatureWarning = 0x02;
inline constexpr int kReliabilityDegraded = 0x04;
inline constexpr int kReadOnlyMode = 0x08;
inline constexpr int kVolatileBackupFailed = 0x10;

// A 128-bit little-endian counter as high half × 2^64 + low half.
double le128(std::span<const std::byte, 16> bytes);

// The log's fields; none when fewer than the 200 bytes that hold them are
// given. Accepts any bytes.
std::optional<NVMeHealth> parseNVMeHealth(std::span<const std::byte> bytes);

// Why the values cannot come from a working drive, in the order checked;
// empty when they can.
std::vector<std::string> validateNVMeHealth(const NVMeHealth& health);

// Judges `info.nvme`, replacing `status` and `reasons`; impossible values make
// the record INVALID and not available, with `error` set. Leaves a record
// without an NVMe log untouched.
void judgeNVMe(SmartInfo& info);

}  // namespace kel::health
