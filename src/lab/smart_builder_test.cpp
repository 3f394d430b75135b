// Composed SMART pages read back by offset from the ACS layout: entries at
// 2 + 12k, the capability bytes, and the checksum checked by summing.

#include "lab/smart_builder.h"

#include <gtest/gtest.h>

#include "drives/bytes.h"

namespace kel::lab {
namespace {

// Adds every byte modulo 256. A page whose ATA checksum is right sums to zero, so every composed
// page in these tests is expected to give 0.
unsigned byteSum(const Block& block) {
  unsigned sum = 0;
  for (const std::byte b : block) sum += std::to_integer<unsigned>(b);
  return sum % 256;
}

// One byte as an unsigned number, so EXPECT_EQ prints numbers rather than std::byte values.
unsigned at(const Block& block, std::size_t offset) {
  return std::to_integer<unsigned>(block[offset]);
}

// Reads eight bytes from offset 5 of entry `entry` and masks them to 48 bits. The two extra bytes
// are this entry's reserved byte and the next entry's ID, and the mask drops them.
std::uint64_t raw48(const Block& block, std::size_t entry) {
  return drives::le64(block, 2 + 12 * entry + 5) & 0xFFFFFFFFFFFF;
}

// The raw values are chosen to expose a misplaced field: 8 is small, 0x2D0014000022 has bytes set
// high and low, and 0xFFFFFFFFFFFF fills all 48 bits.
TEST(LabSmartPages, PlaceAttributesAndThresholdsEntryByEntry) {
  const SmartAttribute attributes[] = {
      {.id = 5, .current = 100, .worst = 99, .threshold = 10, .raw = 8, .flags = 0x0033},
      {.id = 194,
       .current = 66,
       .worst = 52,
       .threshold = 0,
       .raw = 0x2D0014000022,
       .flags = 0x0022},
      {.id = 241,
       .current = 100,
       .worst = 100,
       .threshold = 0,
       .raw = 0xFFFFFFFFFFFF,
       .flags = 0x0032},
  };
  // rotating is true, so the extended self-test time goes through the 0xFF byte and word 375. The
  // builder writes 256 minutes there.
  const Block data = buildSmartData(attributes, true);
  ASSERT_EQ(data.size(), 512u);
  EXPECT_EQ(drives::le16(data, 0), 0x0010) << "revision";
  for (std::size_t k = 0; k < std::size(attributes); ++k) {
    SCOPED_TRACE(attributes[k].id);
    const std::size_t entry = 2 + 12 * k;
    EXPECT_EQ(at(data, entry), static_cast<unsigned>(attributes[k].id));
    EXPECT_EQ(drives::le16(data, entry + 1), attributes[k].flags);
    EXPECT_EQ(at(data, entry + 3), static_cast<unsigned>(attributes[k].current));
    EXPECT_EQ(at(data, entry + 4), static_cast<unsigned>(attributes[k].worst));
    EXPECT_EQ(raw48(data, k), attributes[k].raw);
    EXPECT_EQ(at(data, entry + 11), 0u) << "reserved";
  }
  // Offset 38 is where a fourth entry would begin. It stays zero because the block starts zeroed.
  EXPECT_EQ(at(data, 2 + 12 * 3), 0u) << "no fourth entry";
  // The builder writes 0x7B for a hard drive, and 0x7B has bit 0x10 set.
  EXPECT_EQ(at(data, 367) & 0x10, 0x10u) << "self-tests supported";
  EXPECT_EQ(at(data, 373), 0xFFu) << "the extended test takes longer than 254 minutes";
  EXPECT_GT(drives::le16(data, 375), 254);
  EXPECT_EQ(byteSum(data), 0u);

  const Block thresholds = buildSmartThresholds(attributes);
  for (std::size_t k = 0; k < std::size(attributes); ++k) {
    EXPECT_EQ(at(thresholds, 2 + 12 * k), static_cast<unsigned>(attributes[k].id));
    EXPECT_EQ(at(thresholds, 3 + 12 * k), static_cast<unsigned>(attributes[k].threshold));
  }
  EXPECT_EQ(byteSum(thresholds), 0u);
}

// IDs 1 to 31 overflow the table by one. Entry 29 must hold ID 30, and ID 31 would have landed at
// offset 2 + 12 × 30 = 362. That byte must still be the non-rotating off-line status 0x02.
TEST(LabSmartPages, KeepThirtyAttributesAtMost) {
  std::vector<SmartAttribute> many;
  for (int id = 1; id <= 31; ++id) many.push_back({.id = id});
  const Block data = buildSmartData(many, false);
  EXPECT_EQ(at(data, 2 + 12 * 29), 30u);
  EXPECT_EQ(at(data, 362), 0x02u) << "the first byte after the table is the off-line status";
  EXPECT_EQ(byteSum(data), 0u);
}

// With 18342 hours, 18342 / 876 = 20, so attribute 9's current value is 80. The temperature of 34
// appears both as the 194 raw value and, on the SSD, as current 100 − 34 = 66.
TEST(LabSmartPages, TypicalTablesCarryTheFigures) {
  const SmartFigures figures{.powerOnHours = 18342,
                             .powerCycles = 2211,
                             .reallocated = 24,
                             .pending = 8,
                             .uncorrectable = 1,
                             .crcErrors = 3,
                             .temperature = 34};
  for (const bool rotating : {true, false}) {
    SCOPED_TRACE(rotating);
    const auto table = typicalAttributes(figures, rotating);
    EXPECT_TRUE(std::ranges::is_sorted(table, {}, &SmartAttribute::id));
    const auto raw = [&table](int id) -> std::optional<std::uint64_t> {
      const auto found = std::ranges::find(table, id, &SmartAttribute::id);
      return found == table.end() ? std::nullopt : std::optional(found->raw);
    };
    EXPECT_EQ(raw(5), 24u);
    EXPECT_EQ(raw(9), 18342u);
    EXPECT_EQ(raw(12), 2211u);
    EXPECT_EQ(raw(194), 34u);
    EXPECT_EQ(raw(197), 8u);
    EXPECT_EQ(raw(198), 1u);
    EXPECT_EQ(raw(199), 3u);
    // Attribute 10 is added only in the rotating table.
    EXPECT_EQ(raw(10).has_value(), rotating) << "spin retries only on a spinning drive";
    for (const auto& attribute : table) {
      // Also holds for attribute 10 on a hard drive, whose current value 100 stays above its
      // threshold 97.
      EXPECT_GT(attribute.current, attribute.threshold) << "a sound drive: " << attribute.id;
    }
  }
}

// Default figures are enough here: the test only checks that bytes 2 to 361, the 30 × 12 bytes of
// the table, are cleared. The revision word and the capability bytes must survive.
TEST(LabSmartPages, EmptiesTheTableButKeepsTheRest) {
  const auto table = typicalAttributes({}, true);
  const Block data = buildSmartData(table, true);
  const Block empty = withoutAttributes(data);
  for (std::size_t offset = 2; offset < 362; ++offset) EXPECT_EQ(at(empty, offset), 0u);
  EXPECT_EQ(drives::le16(empty, 0), 0x0010);
  // The comparison stops before byte 511, the checksum, which changes once the table is zeroed.
  EXPECT_TRUE(std::equal(data.begin() + 362, data.begin() + 511, empty.begin() + 362));
  EXPECT_EQ(byteSum(empty), 0u);
}

// Both logs are zero apart from their version or revision and the checksum. The error count at 452
// and the self-test index at 508 are therefore 0.
TEST(LabSmartPages, LogsWithoutEntries) {
  const Block errors = buildSummaryErrorLog();
  EXPECT_EQ(at(errors, 0), 1u) << "version";
  EXPECT_EQ(at(errors, 1), 0u) << "no newest entry";
  EXPECT_EQ(drives::le16(errors, 452), 0) << "device error count";
  EXPECT_EQ(byteSum(errors), 0u);

  const Block selfTests = buildSelfTestLog();
  EXPECT_EQ(drives::le16(selfTests, 0), 1) << "revision";
  EXPECT_EQ(at(selfTests, 508), 0u) << "no newest descriptor";
  EXPECT_EQ(byteSum(selfTests), 0u);
}

}  // namespace
}  // namespace kel::lab
