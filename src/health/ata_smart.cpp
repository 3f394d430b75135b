/*
 * Turns the raw answer bytes of ATA SMART READ DATA and SMART READ THRESHOLDS into named, flagged
 * attribute records, and turns those records into a verdict. parseATASmart first builds a by-id
 * threshold lookup from the thresholds page. It then walks the 30 twelve-byte entries of the data
 * page, skipping empty slots, and fills each SmartAttr from fixed byte offsets. attributeFlag
 * marks each record "fail" or "warn", and the records are sorted by id. judgeATA must run after
 * parsing, because it reads only those flag strings and the health values to build `status` and
 * `reasons`.
 */
#include "health/ata_smart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "drives/bytes.h"

namespace kel::health {
namespace {

// ATA SMART data structure and SMART thresholds structure (both 512 bytes):
// 30 entries of 12 bytes from byte 2.
constexpr std::size_t kSmartEntryCount = 30;
constexpr std::size_t kSmartEntrySize = 12;
constexpr std::size_t kSmartTableOffset = 2;
// 2 + 30 × 12 = 362. Any page shorter than this is treated as having no table at all, while bytes
// past 362 of a 512-byte page are never read.
constexpr std::size_t kSmartTableEnd = kSmartTableOffset + kSmartEntryCount * kSmartEntrySize;
static_assert(kSmartTableEnd == 362);

// Offsets inside an attribute entry of SMART READ DATA. The threshold entry
// has the id at byte 0 and the threshold at byte 1.
constexpr std::size_t kEntryId = 0;
// Bytes 1–2 and 11 of a data entry are not read, so an attribute record carries only the id, the
// current and worst values, and the raw value.
constexpr std::size_t kEntryCurrent = 3;
constexpr std::size_t kEntryWorst = 4;
constexpr std::size_t kEntryRaw = 5;  // 6 bytes, little-endian
constexpr std::size_t kThresholdValue = 1;

// One row of the id-to-name table. The view points at a string literal, so the name it hands out
// never dangles.
struct AttributeName {
  int id;
  std::string_view name;
};

// Looked up with a linear search. Some names occur under two ids (for example 173 and 177), but
// each id appears once.
constexpr std::array<AttributeName, 71> kAttributeNames{{
    {1, "Raw read error rate"},
    {2, "Throughput performance"},
    {3, "Spin-up time"},
    {4, "Start/stop count"},
    {5, "Reallocated sectors"},
    {7, "Seek error rate"},
    {8, "Seek time performance"},
    {9, "Power-on hours"},
    {10, "Spin retry count"},
    {11, "Calibration retry count"},
    {12, "Power cycle count"},
    {13, "Soft read error rate"},
    {160, "Uncorrectable sectors"},
    {161, "Valid spare blocks"},
    {163, "Initial bad blocks"},
    {164, "Total erase count"},
    {165, "Max erase count"},
    {166, "Min erase count"},
    {167, "Average erase count"},
    {168, "SATA PHY error count"},
    {169, "Remaining life"},
    {170, "Available reserved space"},
    {171, "Program fail count"},
    {172, "Erase fail count"},
    {173, "Wear leveling count"},
    {174, "Unexpected power loss"},
    {175, "Program fail count (chip)"},
    {176, "Erase fail count (chip)"},
    {177, "Wear leveling count"},
    {178, "Used reserved blocks (chip)"},
    {179, "Used reserved blocks (total)"},
    {180, "Unused reserved blocks"},
    {181, "Program fail count"},
    {182, "Erase fail count"},
    {183, "SATA downshift / runtime bad blocks"},
    {184, "End-to-end error"},
    {187, "Reported uncorrectable errors"},
    {188, "Command timeout"},
    {189, "High fly writes / factory bad blocks"},
    {190, "Airflow temperature"},
    {191, "G-sense error rate"},
    {192, "Unsafe shutdown count"},
    {193, "Load cycle count"},
    {194, "Temperature"},
    {195, "ECC recovered"},
    {196, "Reallocation events"},
    {197, "Current pending sectors"},
    {198, "Offline uncorrectable"},
    {199, "UDMA CRC errors"},
    {202, "Percent lifetime remaining"},
    {206, "Flying height"},
    {210, "RAIN successful recovery"},
    {218, "CRC error count"},
    {230, "Drive life protection"},
    {231, "SSD life left"},
    {232, "Available reserved space"},
    {233, "Media wearout / NAND writes"},
    {234, "Erase count (vendor)"},
    {235, "Good blocks / power-fail backup"},
    {241, "Total LBAs written"},
    {242, "Total LBAs read"},
    {244, "Average erase count"},
    {245, "Max erase count"},
    {246, "Total host writes"},
    {247, "Host program pages"},
    {248, "FTL program pages"},
    {249, "NAND writes"},
    {250, "Read error retry rate"},
    {251, "Minimum spares remaining"},
    {252, "Newly added bad blocks"},
    {254, "Free fall protection"},
}};

// Raw counts that mean lost or endangered data whenever they are above zero,
// whatever the drive's normalised value says.
constexpr std::array<int, 4> kWatchedAttributes{5, 187, 197, 198};

// Any id not in the table, such as 100, gets "Vendor specific". This way every parsed attribute
// has a non-empty name.
std::string_view attributeName(int id) {
  const auto found = std::ranges::find(kAttributeNames, id, &AttributeName::id);
  return found == kAttributeNames.end() ? std::string_view("Vendor specific") : found->name;
}

// Yields 0..255 and does no bounds check. Callers only pass offsets below 362 after checking that
// the span is at least that long.
int smartByte(std::span<const std::byte> bytes, std::size_t offset) {
  return std::to_integer<int>(bytes[offset]);
}

// Joins the low 32 bits at `offset` with the next 16 bits shifted up by 32, so the result is
// always below 2^48. For example, bytes 22 00 14 00 2D 00 give 0x2D00140022.
std::uint64_t smartRaw48(std::span<const std::byte> bytes, std::size_t offset) {
  return drives::le32(bytes, offset) | std::uint64_t{drives::le16(bytes, offset + 4)} << 32;
}

// Indexed by attribute id; 0 where the drive lists no threshold.
std::array<int, 256> thresholdsById(std::span<const std::byte> thresholds) {
  // Zero-filled, and its 256 slots cover every possible one-byte id, so indexing by any parsed id
  // stays in range.
  std::array<int, 256> byId{};
  // A short thresholds page leaves every threshold at 0, so no attribute can reach "fail" by
  // threshold. Warnings on watched raw counts still apply.
  if (thresholds.size() < kSmartTableEnd) return byId;
  for (std::size_t entry = 0; entry < kSmartEntryCount; ++entry) {
    const std::size_t offset = kSmartTableOffset + entry * kSmartEntrySize;
    const int id = smartByte(thresholds, offset + kEntryId);
    // Id 0 marks an unused slot. When two entries share an id, the later one overwrites the
    // earlier.
    if (id != 0) byId[id] = smartByte(thresholds, offset + kThresholdValue);
  }
  return byId;
}

// "fail" is checked first and wins over "warn". With threshold 10, a current value of 10 fails,
// while a current value of 100 with raw 8 on id 5 only warns. A threshold of 0 never fails, even
// when the current value is 0.
std::string attributeFlag(const SmartAttr& attr) {
  if (attr.threshold > 0 && attr.current <= attr.threshold) return "fail";
  if (std::ranges::find(kWatchedAttributes, attr.id) != kWatchedAttributes.end() && attr.raw > 0) {
    return "warn";
  }
  return "";
}

}  // namespace

std::vector<SmartAttr> parseATASmart(std::span<const std::byte> data,
                                     std::span<const std::byte> thresholds) {
  const auto thresholdOf = thresholdsById(thresholds);
  std::vector<SmartAttr> attrs;
  // With no table, the caller gets an empty vector, and judgeATA treats that as PASSED with no
  // reasons.
  if (data.size() < kSmartTableEnd) return attrs;
  for (std::size_t entry = 0; entry < kSmartEntryCount; ++entry) {
    const std::size_t offset = kSmartTableOffset + entry * kSmartEntrySize;
    SmartAttr attr;
    attr.id = smartByte(data, offset + kEntryId);
    // Skipping empty slots means the result holds at most 30 records, each with an id from 1 to
    // 255.
    if (attr.id == 0) continue;
    attr.current = smartByte(data, offset + kEntryCurrent);
    attr.worst = smartByte(data, offset + kEntryWorst);
    attr.raw = smartRaw48(data, offset + kEntryRaw);
    // The id is at most 255, so it always indexes inside the 256-slot lookup.
    attr.threshold = thresholdOf[attr.id];
    // The temperature attributes keep the lowest and highest temperature seen
    // in the upper bytes of their raw value; the lowest byte is the reading.
    if (attr.id == 194 || attr.id == 190) attr.raw &= 0xFF;
    // The flag is computed last because attributeFlag reads the threshold and the masked raw value
    // set just above.
    attr.name = attributeName(attr.id);
    attr.flag = attributeFlag(attr);
    attrs.push_back(std::move(attr));
  }
  // The sort is stable, so entries with the same id keep the drive's order. Reasons later come out
  // in id order whatever order the drive listed its entries in.
  std::ranges::stable_sort(attrs, {}, &SmartAttr::id);
  return attrs;
}

// Reasons accumulate in a fixed order: the drive's own failure verdict first, then one reason per
// flagged attribute in ascending id order.
void judgeATA(SmartInfo& info, bool thresholdExceeded) {
  info.reasons.clear();
  // all_of is true for an empty list, which is why the check below also requires at least one
  // attribute.
  const bool allHealthZero = std::ranges::all_of(
      info.attrs, [](const SmartAttr& attr) { return attr.current == 0 && attr.worst == 0; });
  // Implausible data overrides everything, including a reported self-assessment failure. For
  // example, {1: 0/0} and {5: 0/0, raw 3} with thresholdExceeded set still yield INVALID, and no
  // other reason is added.
  if (!info.attrs.empty() && allHealthZero) {
    markImpossible(info, {"every attribute's health value is 0"});
    return;
  }
  // Set before any reasons are added, so a record judged earlier cannot keep its old status.
  info.status = "PASSED";
  if (thresholdExceeded) addFailure(info, "Drive's own SMART self-assessment reports failure");
  for (const auto& attr : info.attrs) {
    // The else-if means each attribute contributes at most one reason. A failing watched attribute
    // reports its threshold failure, not its raw count.
    if (attr.flag == "fail") {
      addFailure(info, attr.name + " (#" + std::to_string(attr.id) +
                           ") is at/below its failure threshold");
    } else if (attr.flag == "warn") {
      addWarning(info, attr.name + ": " + std::to_string(attr.raw));
    }
  }
}

}  // namespace kel::health
