#include "lab/smart_builder.h"

#include <algorithm>

#include "drives/bytes.h"
#include "lab/ata_checksum.h"
#include "lab/wire_layouts.h"

namespace kel::lab {

namespace {

// The attribute table's place in both pages: 30 entries of 12 bytes from
// byte 2 (ID, flags, current, worst, raw, reserved; thresholds: ID, threshold).
constexpr std::size_t kEntries = 2;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kMaxEntries = 30;
constexpr std::uint16_t kTableRevision = 0x0010;

// SMART READ DATA, after the attribute table (ACS-3, SMART READ DATA).
constexpr std::size_t kOfflineStatus = 362;
constexpr std::size_t kSelfTestStatus = 363;
constexpr std::size_t kOfflineSeconds = 364;
constexpr std::size_t kOfflineCapability = 367;
constexpr std::size_t kSmartCapability = 368;
constexpr std::size_t kErrorLogging = 370;
constexpr std::size_t kShortMinutes = 372;
constexpr std::size_t kExtendedMinutes = 373;
constexpr std::size_t kConveyanceMinutes = 374;
constexpr std::size_t kExtendedMinutesWord = 375;

// Pre-failure attributes: their threshold predicts a failure.
constexpr int kPreFailure[] = {1, 3, 5, 7, 10};
constexpr std::uint16_t kFlagPreFailure = 0x0001;
constexpr std::uint16_t kFlagsOnline = 0x0032;  // online, event count, self-preserving
constexpr std::uint16_t kFlagsTemperature = 0x0022;

std::span<std::byte> entry(Block& block, std::size_t index) {
  return std::span(block).subspan(kEntries + index * kEntrySize, kEntrySize);
}

std::uint8_t clampedByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int clampedCount(std::uint64_t value, int cap) {
  return static_cast<int>(std::min<std::uint64_t>(value, static_cast<std::uint64_t>(cap)));
}

}  // namespace

std::uint16_t typicalFlags(int id) {
  if (id == 194 || id == 190) return kFlagsTemperature;
  const bool preFailure = std::ranges::find(kPreFailure, id) != std::end(kPreFailure);
  return static_cast<std::uint16_t>(kFlagsOnline | (preFailure ? kFlagPreFailure : 0));
}

std::vector<SmartAttribute> typicalAttributes(const SmartFigures& figures, bool rotating) {
  // Power-on hours count down from 100 by about one per tenth of a year.
  const int hoursValue = std::max(1, 100 - clampedCount(figures.powerOnHours / 876, 99));
  const auto raw = [](std::uint64_t value) {
    return std::min<std::uint64_t>(value, 0xFFFFFFFFFFFF);
  };
  std::vector<SmartAttribute> table;
  const auto add = [&table](int id, int current, int threshold, std::uint64_t value) {
    table.push_back({id, current, current, threshold, value, typicalFlags(id)});
  };
  if (rotating) {
    add(1, 100, 6, 0);
    add(3, 97, 0, 0);
    add(4, 100, 20, raw(figures.powerCycles));
    add(5, 100, 10, raw(figures.reallocated));
    add(7, 100, 30, 0);
    add(9, hoursValue, 0, raw(figures.powerOnHours));
    add(10, 100, 97, 0);
    add(12, 100, 20, raw(figures.powerCycles));
    add(187, 100, 0, 0);
    add(194, figures.temperature, 0, clampedByte(figures.temperature));
    add(197, 100, 0, raw(figures.pending));
    add(198, 100, 0, raw(figures.uncorrectable));
    add(199, 200, 0, raw(figures.crcErrors));
  } else {
    add(5, 100, 10, raw(figures.reallocated));
    add(9, hoursValue, 0, raw(figures.powerOnHours));
    add(12, 100, 0, raw(figures.powerCycles));
    add(187, 100, 0, 0);
    add(194, 100 - figures.temperature, 0, clampedByte(figures.temperature));
    add(197, 100, 0, raw(figures.pending));
    add(198, 100, 0, raw(figures.uncorrectable));
    add(199, 100, 0, raw(figures.crcErrors));
  }
  return table;
}

Block buildSmartData(std::span<const SmartAttribute> attributes, bool rotating) {
  Block block(wire::kAtaSectorSize);
  drives::putLe<std::uint16_t>(block, 0, kTableRevision);
  const std::size_t count = std::min(attributes.size(), kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& attribute = attributes[i];
    auto bytes = entry(block, i);
    bytes[0] = std::byte{clampedByte(attribute.id)};
    drives::putLe<std::uint16_t>(bytes, 1, attribute.flags);
    bytes[3] = std::byte{clampedByte(attribute.current)};
    bytes[4] = std::byte{clampedByte(attribute.worst)};
    for (std::size_t b = 0; b < 6; ++b) {
      bytes[5 + b] = static_cast<std::byte>((attribute.raw >> (8 * b)) & 0xFF);
    }
  }
  // Off-line collection done (with automatic off-line on for hard drives),
  // last self-test completed without error, short, extended, conveyance
  // (hard drives), selective self-tests and error logging supported.
  block[kOfflineStatus] = std::byte{static_cast<std::uint8_t>(rotating ? 0x82 : 0x02)};
  block[kSelfTestStatus] = std::byte{0x00};
  drives::putLe<std::uint16_t>(block, kOfflineSeconds, rotating ? 600 : 0);
  block[kOfflineCapability] = std::byte{static_cast<std::uint8_t>(rotating ? 0x7B : 0x5B)};
  drives::putLe<std::uint16_t>(block, kSmartCapability, 0x0003);
  block[kErrorLogging] = std::byte{0x01};
  block[kShortMinutes] = std::byte{static_cast<std::uint8_t>(rotating ? 1 : 2)};
  if (rotating) {
    // Longer than 254 minutes does not fit the byte: 0xFF points to the word.
    block[kExtendedMinutes] = std::byte{0xFF};
    drives::putLe<std::uint16_t>(block, kExtendedMinutesWord, 256);
    block[kConveyanceMinutes] = std::byte{2};
  } else {
    block[kExtendedMinutes] = std::byte{30};
  }
  putAtaChecksum(block);
  return block;
}

Block buildSmartThresholds(std::span<const SmartAttribute> attributes) {
  Block block(wire::kAtaSectorSize);
  drives::putLe<std::uint16_t>(block, 0, kTableRevision);
  const std::size_t count = std::min(attributes.size(), kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    auto bytes = entry(block, i);
    bytes[0] = std::byte{clampedByte(attributes[i].id)};
    bytes[1] = std::byte{clampedByte(attributes[i].threshold)};
  }
  putAtaChecksum(block);
  return block;
}

Block withoutAttributes(const Block& data) {
  Block block = data;
  block.resize(wire::kAtaSectorSize);
  std::fill_n(block.begin() + kEntries, kMaxEntries * kEntrySize, std::byte{0});
  putAtaChecksum(block);
  return block;
}

Block buildSummaryErrorLog() {
  // ACS-3 Summary SMART Error log: version 1, no newest entry, error count 0.
  Block block(wire::kAtaSectorSize);
  block[0] = std::byte{0x01};
  putAtaChecksum(block);
  return block;
}

Block buildSelfTestLog() {
  // ACS-3 SMART Self-test log: revision 1, no descriptor, index 0.
  Block block(wire::kAtaSectorSize);
  drives::putLe<std::uint16_t>(block, 0, 0x0001);
  putAtaChecksum(block);
  return block;
}

}  // namespace kel::lab
