#pragma once
// What a lab drive's own controller knows: the answers of its ATA device or of
// its NVMe controller. A scenario describes them briefly (the lab composes
// valid data from the published layouts) or hands over answers recorded from
// a real drive; either way the drive models below only see these bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace kel::lab {

struct DriveSpec;

using Block = std::vector<std::byte>;

// An ATA drive attached directly (SATA, ATA and the other buses that are not
// NVMe or USB).
struct AtaDeviceData {
  Block identify;         // IDENTIFY DEVICE, 512 bytes
  Block smartData;        // SMART READ DATA, 512 bytes
  Block smartThresholds;  // SMART READ THRESHOLDS, 512 bytes
  // SMART RETURN STATUS answers "threshold exceeded".
  bool selfAssessmentFails = false;
};

// An NVMe controller attached directly.
struct NvmeControllerData {
  Block identify;   // Identify Controller (CNS 1), 4096 bytes
  Block healthLog;  // SMART / Health Information log (0x02), 512 bytes
};

// A drive's "ata", "nvme" and "recorded" objects (docs/lab-scenarios.md);
// null when absent.
struct DeviceDataKeys {
  const nlohmann::json* ata = nullptr;
  const nlohmann::json* nvme = nullptr;
  const nlohmann::json* recorded = nullptr;
};

// Fills drive.ata or drive.nvme from the keys, once the drive's Windows fields
// (bus, model, serial, size, ...) are known; they are the defaults. Drives on
// the SATA, ATA and NVMe buses get a model even without keys. Relative file
// names of recorded answers are found in `fixtureFolder`.
Result<void> parseDeviceData(const DeviceDataKeys& keys, DriveSpec& drive,
                             const std::filesystem::path& fixtureFolder);

}  // namespace kel::lab
