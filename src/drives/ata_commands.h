#pragma once
// ATA commands through the disk driver's SMART interface (SMART_RCV_DRIVE_DATA
// and SMART_SEND_DRIVE_COMMAND), for drives attached directly.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace kel::drives {

using AtaSector = std::array<std::byte, 512>;

// A one-sector data-in command. The SMART cylinder signature is set for
// command 0xB0. A failed request returns the system error; a driver error byte
// returns "drive error N".
Result<AtaSector> ataCommand(platform::Handle& handle, std::uint8_t feature, std::uint8_t command);
// The same with a sector number (SMART READ LOG's log address) and the SMART
// cylinder signature always set.
Result<AtaSector> ataCommandLBA(platform::Handle& handle, std::uint8_t feature, std::uint8_t command,
                                std::uint8_t lbaLow);

struct SmartStatus {
  bool thresholdExceeded = false;
  bool valid = false;  // the drive answered SMART RETURN STATUS
};
// SMART RETURN STATUS: the drive's own verdict on its attributes.
SmartStatus ataSmartStatus(platform::Handle& handle);

}  // namespace kel::drives
