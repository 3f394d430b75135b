#pragma once
// The ATA device of a lab drive: it executes one command given as its task
// file, as the drive's firmware would, whatever transport carried it there.
// It answers IDENTIFY DEVICE and the SMART commands READ DATA, READ
// THRESHOLDS, READ LOG (summary error log and self-test log) and RETURN
// STATUS; every other command it aborts, as a drive does with a command it
// does not implement.

#include <cstdint>

#include "lab/device_data.h"

namespace kel::lab {

// The registers of a 28-bit command as the host writes them, and as the
// device leaves them (status in `command`, error in `features`).
struct AtaTaskFile {
  std::uint8_t features = 0;
  std::uint8_t sectorCount = 0;
  std::uint8_t lbaLow = 0;
  std::uint8_t lbaMid = 0;
  std::uint8_t lbaHigh = 0;
  std::uint8_t device = 0;
  std::uint8_t command = 0;
};

struct AtaOutcome {
  bool aborted = false;  // status ERR, error ABRT
  AtaTaskFile returned;  // the registers after the command
  Block data;            // 512 bytes for a data-in command, else empty
};

// ATA status and error register values (ACS-3, Status and Error fields).
inline constexpr std::uint8_t kAtaStatusReady = 0x50;  // DRDY and bit 4
inline constexpr std::uint8_t kAtaStatusError = 0x51;  // ... and ERR
inline constexpr std::uint8_t kAtaErrorAbort = 0x04;   // ABRT

AtaOutcome executeAta(const AtaDeviceData& device, const AtaTaskFile& command);

}  // namespace kel::lab
