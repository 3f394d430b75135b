#pragma once
// Answers recorded from real drives, as a scenario hands them over:
// hexadecimal text, a file holding the bytes, or a fixture file in the tagged
// format of the shared fixtures (records of a 4-byte ASCII tag, a 4-byte
// big-endian length and that many bytes).

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lab/device_data.h"
#include "platform/result.h"

namespace kel::lab {

// Hexadecimal digits in pairs, in either case, with white space allowed
// between the pairs (as the engine's `raw` map or a hex dump shows them).
Result<Block> parseHex(std::string_view text);

// The whole file, or why it could not be read.
Result<Block> readBlockFile(const std::filesystem::path& file);

// A recorded answer in a scenario: hexadecimal text, or {"file": "<name>"}
// with a name relative to `folder`.
Result<Block> recordedBlock(const nlohmann::json& value, const std::filesystem::path& folder);

// The records of a tagged file by tag. A record that runs past the end, a tag
// that is not four printable characters, or a tag given twice is an error.
Result<std::map<std::string, Block>> parseTaggedRecords(std::span<const std::byte> bytes);

// What a fixture file holds: a tagged file (IDFY identify, SMDT SMART data,
// SMTH thresholds, SMST the status), or a plain block of 512 bytes (ATA
// IDENTIFY DEVICE) or 4096 bytes (NVMe Identify Controller).
struct Fixture {
  std::optional<Block> ataIdentify;
  std::optional<Block> smartData;
  std::optional<Block> smartThresholds;
  std::optional<Block> nvmeIdentify;
  // From SMST. The recordings hold the "good" flag of the recording tool:
  // 0 means the drive's self-assessment failed (the one recording with 0 has
  // an attribute below its threshold).
  std::optional<bool> selfAssessmentFails;
};
Result<Fixture> readFixture(std::span<const std::byte> bytes);

}  // namespace kel::lab
