#pragma once
// Composes what an NVMe controller returns, after the NVM Express 1.4 base
// standard: the Identify Controller data structure and the log pages a
// controller without history reports.

#include <cstdint>
#include <string>

#include "lab/device_data.h"

namespace kel::lab {

struct NvmeIdentity {
  std::uint16_t vid = 0;               // PCI vendor ID
  std::uint16_t ssvid = 0;             // PCI subsystem vendor ID
  std::string serial;                  // up to 20 characters
  std::string model;                   // up to 40
  std::string firmware;                // up to 8
  std::uint32_t oui = 0;               // IEEE OUI, e.g. 0x002538
  std::uint32_t version = 0x00010300;  // VER: major << 16 | minor << 8 | tertiary
  std::uint64_t capacity = 0;          // TNVMCAP, bytes
  std::uint16_t oncs = 0x0014;         // optional NVM commands: DSM (TRIM), save/select
  std::uint32_t sanicap = 0;           // sanitize: bit 0 crypto, 1 block, 2 overwrite
  std::uint32_t namespaces = 1;        // NN
  int warningTempC = 82;               // WCTEMP
  int criticalTempC = 85;              // CCTEMP
};

struct NvmeHealthFigures {
  std::uint8_t criticalWarning = 0;
  int temperatureC = 35;
  int availableSpare = 100;  // percent
  int spareThreshold = 10;   // percent
  int percentUsed = 0;
  std::uint64_t dataUnitsRead = 0;  // thousands of 512-byte units
  std::uint64_t dataUnitsWritten = 0;
  std::uint64_t hostReadCommands = 0;
  std::uint64_t hostWriteCommands = 0;
  std::uint64_t busyMinutes = 0;
  std::uint64_t powerCycles = 0;
  std::uint64_t powerOnHours = 0;
  std::uint64_t unsafeShutdowns = 0;
  std::uint64_t mediaErrors = 0;
  std::uint64_t errorLogEntries = 0;
  std::uint32_t warningTempMinutes = 0;
  std::uint32_t criticalTempMinutes = 0;
};

// 4096 bytes.
Block buildNvmeIdentify(const NvmeIdentity& identity);
// Log 0x02, 512 bytes.
Block buildHealthLog(const NvmeHealthFigures& figures);
// Log 0x01 with no entry (an error count of 0 marks an unused entry), `length`
// bytes.
Block buildErrorInformationLog(std::size_t length);
// Log 0x06, 564 bytes: no test running, every result descriptor unused.
Block buildDeviceSelfTestLog();
// Log 0x81, 512 bytes: the namespace was never sanitized.
Block buildSanitizeStatusLog();

}  // namespace kel::lab
