#pragma once
// The identity answers drives give about themselves: ATA IDENTIFY DEVICE and
// NVMe Identify Controller, turned into plain records. Pure functions of the
// bytes; reading them from a drive is the device layer's job. Every function
// here accepts any bytes, of any length, and never reads outside them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::drives {

// ACS IDENTIFY DEVICE data: 256 little-endian words.
inline constexpr std::size_t kAtaIdentifySize = 512;
// NVMe Identify Controller data is 4096 bytes; every field read here lies in
// the first 1024, so a shorter copy from a bridge still parses.
inline constexpr std::size_t kNvmeIdentifyMinimumSize = 1024;

struct AtaIdentify {
  std::string model;
  std::string serial;
  std::string firmware;
  int sataMax = 0;  // highest SATA generation supported: 3, 2, 1; 0 unknown
  int sataCur = 0;  // generation negotiated now, 0 to 7
  bool trim = false;
  bool nonRotating = false;
  int rpm = 0;  // nominal rotation rate; 0 for solid state or unknown
  std::string formFactor;
  bool valid = false;     // an ATA device answered with a printable model
  std::string wwn;        // "5000 CCA3 96EA 414B"; empty unless NAA 5
  std::uint32_t oui = 0;  // IEEE company ID inside the WWN; 0 without one
  // The fields from here to `features` stay empty for a synthetic answer: a
  // bridge's made-up words would only mislead.
  std::uint64_t maxLBA = 0;  // user addressable sectors
  bool lba48 = false;
  bool hpaSup = false;
  bool dcoSup = false;
  std::string standard;
  std::vector<std::string> features;
  bool synthetic = false;  // made up by a USB bridge, not read from a drive
};

struct NvmeIdentify {
  std::uint16_t vid = 0;
  std::uint16_t ssvid = 0;
  std::string serial;
  std::string model;
  std::string firmware;
  std::uint32_t oui = 0;  // bytes 73 to 75 as a little-endian number
  bool trim = false;
  bool valid = false;
  std::uint32_t saniCap = 0;  // SANICAP as the controller reports it
  std::string standard;
  std::vector<std::string> features;
};

// Removes the characters that do not belong in a name (codes 0 to 31, 127 to
// 159 and U+FFFD), then leading and trailing white space. Text that is not
// well-formed UTF-8 is read a byte at a time as Latin-1, so a stray high byte
// from a drive stays visible as a non-ASCII character instead of vanishing;
// the result is always well-formed UTF-8.
std::string cleanID(std::string_view text);

// An ATA string field: the two bytes of every word swapped (the first character
// sits in the high byte), then cleanID. A lone last byte is kept as it is.
std::string ataString(std::span<const std::byte> bytes);

// None when fewer than kAtaIdentifySize bytes are given; bytes past the block
// are ignored.
std::optional<AtaIdentify> parseATAIdentify(std::span<const std::byte> bytes);

// None when fewer than kNvmeIdentifyMinimumSize bytes are given.
std::optional<NvmeIdentify> parseNVMeIdentify(std::span<const std::byte> bytes);

// The standard an ATA drive claims, from word 80 (major versions, one bit each)
// and word 81 (minor version code): "ATA8-ACS | ATA8-ACS R6", the major name
// alone when the minor code is unknown, empty when no known major bit is set.
std::string ataStandard(std::uint16_t major, std::uint16_t minor);

// Feature names of an IDENTIFY DEVICE answer in a fixed order; words past the
// end of `identify` read as 0.
std::vector<std::string> ataFeatures(std::span<const std::byte> identify);

// "NVM Express 1.4", "NVM Express 2.0.1", or "NVM Express 1.0 / 1.1" for a
// controller that leaves VER at 0; empty for a version no standard has.
std::string nvmeStandard(std::uint32_t version);

// Feature names of an Identify Controller answer in a fixed order; fields past
// the end of `identify` read as 0.
std::vector<std::string> nvmeFeatures(std::span<const std::byte> identify);

}  // namespace kel::drives
