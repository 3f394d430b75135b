#pragma once
// Composes the one-sector SMART structures of an ATA drive after ACS-3: the
// SMART READ DATA and READ THRESHOLDS answers (attribute tables in the
// vendor-specific layout every drive uses), and the summary error log and
// self-test log of a drive that has logged nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "lab/device_data.h"

namespace kel::lab {

struct SmartAttribute {
  int id = 0;
  int current = 100;
  int worst = 100;
  int threshold = 0;
  std::uint64_t raw = 0;  // 48 bits
  std::uint16_t flags = 0;
};

// The figures a description may give; the rest of a drive's table is the
// one of a sound drive.
struct SmartFigures {
  std::uint64_t powerOnHours = 0;
  std::uint64_t powerCycles = 0;
  std::uint64_t reallocated = 0;    // 5
  std::uint64_t pending = 0;        // 197
  std::uint64_t uncorrectable = 0;  // 198
  std::uint64_t crcErrors = 0;      // 199
  int temperature = 30;             // 194, °C
};

// The attributes of a typical hard drive (`rotating`) or SATA SSD with these
// figures, ascending by ID.
std::vector<SmartAttribute> typicalAttributes(const SmartFigures& figures, bool rotating);

// The usual flag word of an attribute: pre-failure for the attributes that
// predict a failure, online for all.
std::uint16_t typicalFlags(int id);

// SMART READ DATA with up to 30 attributes (more are left out), the
// off-line and self-test capabilities of a drive that supports self-tests,
// and its checksum.
Block buildSmartData(std::span<const SmartAttribute> attributes, bool rotating);
// SMART READ THRESHOLDS for the same attributes.
Block buildSmartThresholds(std::span<const SmartAttribute> attributes);
// `data` with every attribute entry cleared and the checksum made right
// again: a drive that reports an empty table.
Block withoutAttributes(const Block& data);

// SMART READ LOG 0x01 (summary error log) and 0x06 (self-test log) without
// entries.
Block buildSummaryErrorLog();
Block buildSelfTestLog();

}  // namespace kel::lab
