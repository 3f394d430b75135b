#pragma once
// Composes the 512 bytes of ATA IDENTIFY DEVICE data a SATA drive of today
// returns, from a short description, after the IDENTIFY DEVICE data layout of ACS-3
// and the SATA words of ACS-3 and SATA 3.x.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "lab/device_data.h"

namespace kel::lab {

struct AtaIdentity {
  std::string model;                  // up to 40 characters
  std::string serial;                 // up to 20
  std::string firmware;               // up to 8
  std::uint64_t sectors = 0;          // logical sectors the drive reports
  std::uint32_t logicalSector = 512;  // bytes
  std::uint32_t physicalSector = 512;
  int rpm = 0;      // 0: solid state (word 217 = 1)
  int sataGen = 3;  // 1, 2 or 3: 1.5, 3.0 or 6.0 Gb/s
  bool trim = false;
  std::optional<std::uint64_t> wwn;  // NAA 5 world wide name
  int formFactor = 0;                // word 168 code: 2 = 3.5", 3 = 2.5", ...
  // Words set last, as given (the integrity word is computed after them
  // unless it is among them), for answers no well-behaved drive gives.
  std::map<int, std::uint16_t> words;
};

Block buildAtaIdentify(const AtaIdentity& identity);

}  // namespace kel::lab
