/*
 * Checks parseATASmart and judgeATA against three kinds of input. The first is pages built from
 * attribute lists by the lab builder. The second is recorded dumps of real drives, read as tagged
 * records: SMDT holds the data page, SMTH the thresholds page and SMST the drive's status. The
 * third is a smartctl JSON decode of one of those models. Parsing tests compare fields one by one,
 * and judging tests compare status and reasons. The last two tests damage the recorded pages by
 * truncation and single-bit flips and require only the invariants in expectWellFormed and a known
 * verdict.
 */
#include "health/ata_smart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "drives/bytes.h"
#include "lab/recorded_answers.h"
#include "lab/smart_builder.h"

namespace kel::health {
namespace {

// KEL_SOURCE_DIR is a string literal macro, and adjacent-literal concatenation joins it to the
// relative path at compile time.
const std::string kAtaFixtures = KEL_SOURCE_DIR "/../shared/fixtures/ata/";

using Bytes = std::vector<std::byte>;

// The records of a recorded dump by tag, read as the lab reads fixture files.
std::map<std::string, Bytes> readTaggedRecords(const std::string& name) {
  // A missing or unparsable file gives an empty map. The callers' page-size assertions then fail
  // on the empty records instead of reading out of range.
  auto file = lab::readBlockFile(kAtaFixtures + name);
  if (!file) return {};
  auto records = lab::parseTaggedRecords(*file);
  return records ? *records : std::map<std::string, Bytes>{};
}

using lab::SmartAttribute;

// SMART READ DATA and SMART READ THRESHOLDS as a drive returns them, with the
// entries in the given order.
struct SmartPages {
  // Each SmartAttribute is written here as {id, current, worst, threshold, raw}. The builder
  // places the threshold in the thresholds page under the same id.
  explicit SmartPages(const std::vector<SmartAttribute>& entries)
      : data(lab::buildSmartData(entries, false)), thresholds(lab::buildSmartThresholds(entries)) {}
  Bytes data;
  Bytes thresholds;
};

// Runs the same path as production: build both pages, parse them, then judge. `available` is set
// first, so the tests can see judgeATA clear it on INVALID.
SmartInfo judged(const std::vector<SmartAttribute>& entries, bool thresholdExceeded) {
  const SmartPages pages(entries);
  SmartInfo info;
  info.available = true;
  info.kind = "ATA";
  info.attrs = parseATASmart(pages.data, pages.thresholds);
  judgeATA(info, thresholdExceeded);
  return info;
}

// The pointer refers into `attrs` and stays valid only while that vector is unchanged.
const SmartAttr* findAttr(const std::vector<SmartAttr>& attrs, int id) {
  const auto found = std::ranges::find(attrs, id, &SmartAttr::id);
  return found == attrs.end() ? nullptr : &*found;
}

// Properties every parse must have, whatever bytes the drive sent.
void expectWellFormed(const std::vector<SmartAttr>& attrs) {
  // The table has 30 slots and empty ones are skipped, so no page can yield more.
  EXPECT_LE(attrs.size(), 30u);
  EXPECT_TRUE(std::ranges::is_sorted(attrs, {}, &SmartAttr::id));
  for (const auto& attr : attrs) {
    EXPECT_GE(attr.id, 1);
    EXPECT_LE(attr.id, 255);
    // A 48-bit raw value is the widest the six raw bytes can hold.
    EXPECT_LT(attr.raw, std::uint64_t{1} << 48);
    if (attr.id == 190 || attr.id == 194) {
      // Temperature raw values keep only their lowest byte.
      EXPECT_LE(attr.raw, 255u);
    }
    EXPECT_FALSE(attr.name.empty());
    // Only the fail direction is forced here. A "warn" or empty flag may legitimately appear in
    // either case.
    const bool fails = attr.threshold > 0 && attr.current <= attr.threshold;
    if (fails) {
      EXPECT_EQ(attr.flag, "fail");
    }
  }
}

TEST(ParseAtaSmart, ReadsEntriesAscendingWithThresholdsNamesAndFlags) {
  // Entries are given out of id order to prove the sort. Ids 190 and 194 carry extra bytes above
  // the reading, so 0x2D0014003122 becomes 0x22, and 0x2D00140022 becomes 0x22, which is 34. Id 9
  // has the same kind of raw value but keeps it whole.
  const SmartPages pages({{197, 100, 100, 0, 0},
                          {9, 98, 98, 0, 0x2D00140022},
                          {194, 34, 20, 0, 0x2D00140022},
                          {190, 66, 55, 45, 0x2D0014003122},
                          {100, 200, 199, 0, 7},
                          {1, 110, 99, 6, 123456789}});
  const auto attrs = parseATASmart(pages.data, pages.thresholds);
  struct Expected {
    int id;
    const char* name;
    int current;
    int worst;
    int threshold;
    std::uint64_t raw;
  };
  // Listed in ascending id order, as parseATASmart returns them. Every flag is empty: 190 sits
  // above its threshold of 45, and 197 has raw 0.
  const Expected expected[] = {{1, "Raw read error rate", 110, 99, 6, 123456789},
                               {9, "Power-on hours", 98, 98, 0, 0x2D00140022},
                               {100, "Vendor specific", 200, 199, 0, 7},
                               {190, "Airflow temperature", 66, 55, 45, 0x22},
                               {194, "Temperature", 34, 20, 0, 34},
                               {197, "Current pending sectors", 100, 100, 0, 0}};
  ASSERT_EQ(attrs.size(), std::size(expected));
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(attrs[i].id, expected[i].id);
    EXPECT_EQ(attrs[i].name, expected[i].name);
    EXPECT_EQ(attrs[i].current, expected[i].current);
    EXPECT_EQ(attrs[i].worst, expected[i].worst);
    EXPECT_EQ(attrs[i].threshold, expected[i].threshold);
    EXPECT_EQ(attrs[i].raw, expected[i].raw);
    EXPECT_EQ(attrs[i].flag, "");
  }
}

TEST(ParseAtaSmart, FlagsAtThresholdAndWatchedRawCounts) {
  struct Case {
    SmartAttribute entry;
    const char* flag;
  };
  // The cases show that reaching the threshold fails even with a watched raw count of 8, and that
  // current 0 with threshold 0 does not fail. Ids 196 and 199 are not watched, so their raw counts
  // never warn.
  const Case cases[] = {
      {{5, 11, 11, 10, 0}, ""},
      {{5, 10, 10, 10, 0}, "fail"},
      {{5, 9, 9, 10, 0}, "fail"},
      {{5, 10, 10, 10, 8}, "fail"},
      {{5, 100, 100, 10, 8}, "warn"},
      {{1, 0, 5, 0, 0}, ""},
      {{5, 100, 100, 0, 0}, ""},
      {{5, 100, 100, 0, 1}, "warn"},
      {{187, 100, 100, 0, 0}, ""},
      {{187, 100, 100, 0, 1}, "warn"},
      {{197, 100, 100, 0, 0}, ""},
      {{197, 100, 100, 0, 1}, "warn"},
      {{198, 100, 100, 0, 0}, ""},
      {{198, 100, 100, 0, 1}, "warn"},
      {{196, 100, 100, 0, 9}, ""},
      {{199, 200, 200, 0, 41}, ""},
      // Only the lowest byte of a temperature counts; 0x2D00 above it is the
      // maximum seen, not a raw count.
      {{194, 100, 100, 0, 0x2D00}, ""},
  };
  for (const auto& [entry, flag] : cases) {
    SCOPED_TRACE(testing::Message() << "id " << entry.id << " current " << entry.current
                                    << " threshold " << entry.threshold << " raw " << entry.raw);
    const SmartPages pages({entry});
    const auto attrs = parseATASmart(pages.data, pages.thresholds);
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(attrs[0].flag, flag);
  }
}

TEST(ParseAtaSmart, ShortPagesAndRepeatedThresholds) {
  const SmartPages pages({{5, 100, 100, 36, 0}, {9, 100, 100, 0, 12}});
  const Bytes& data = pages.data;
  // 361 bytes is one short of the table end, so nothing is parsed. 362 bytes is exactly enough.
  EXPECT_TRUE(parseATASmart(std::span(data).first(361), pages.thresholds).empty());
  EXPECT_EQ(parseATASmart(std::span(data).first(362), pages.thresholds).size(), 2u);

  // A thresholds page that is one byte short drops every threshold, so id 5 loses its threshold of
  // 36.
  const auto noThresholds = parseATASmart(data, std::span(pages.thresholds).first(361));
  ASSERT_EQ(noThresholds.size(), 2u);
  EXPECT_EQ(noThresholds[0].threshold, 0);

  // A later threshold entry for the same id wins; an entry with id 0 is empty.
  Bytes thresholds = pages.thresholds;
  // Byte 2 + 12 × 5 = 62 is the id of the sixth slot. Setting it to 5 with threshold 100 adds a
  // second threshold for id 5. Byte 75 gives the seventh slot a threshold of 90 while its id stays
  // 0.
  thresholds[2 + 12 * 5] = std::byte{5};
  thresholds[2 + 12 * 5 + 1] = std::byte{100};
  thresholds[2 + 12 * 6 + 1] = std::byte{90};
  const auto repeated = parseATASmart(data, thresholds);
  ASSERT_EQ(repeated.size(), 2u);
  // The later value of 100 replaced 36, and current 100 ≤ 100 makes the attribute fail. The 90 in
  // the empty slot reached no attribute, so id 9 keeps 0.
  EXPECT_EQ(repeated[0].threshold, 100);
  EXPECT_EQ(repeated[0].flag, "fail");
  EXPECT_EQ(repeated[1].threshold, 0);
}

TEST(JudgeAta, RulesInOrderWithTheirLimits) {
  struct Case {
    const char* name;
    std::vector<SmartAttribute> entries;
    bool thresholdExceeded;
    const char* status;
    std::vector<std::string> reasons;
  };
  // The "warning before a failure" case gives id 10 before id 5. Sorting puts id 5's warning
  // first, and the status is still FAILED. One non-zero worst value is enough to avoid INVALID.
  const Case cases[] = {
      {"no attributes", {}, false, "PASSED", {}},
      {"one above its threshold", {{5, 11, 11, 10, 0}}, false, "PASSED", {}},
      {"at its threshold",
       {{5, 10, 10, 10, 0}},
       false,
       "FAILED",
       {"Reallocated sectors (#5) is at/below its failure threshold"}},
      {"threshold 0 never fails", {{1, 0, 0, 0, 0}, {9, 100, 100, 0, 5}}, false, "PASSED", {}},
      {"reallocated", {{5, 100, 100, 10, 8}}, false, "WARNING", {"Reallocated sectors: 8"}},
      {"reported uncorrectable",
       {{187, 100, 100, 0, 1}},
       false,
       "WARNING",
       {"Reported uncorrectable errors: 1"}},
      {"pending", {{197, 100, 100, 0, 1}}, false, "WARNING", {"Current pending sectors: 1"}},
      {"offline uncorrectable",
       {{198, 100, 100, 0, 1}},
       false,
       "WARNING",
       {"Offline uncorrectable: 1"}},
      {"watched attributes at 0",
       {{5, 100, 100, 10, 0}, {187, 100, 100, 0, 0}, {197, 100, 100, 0, 0}, {198, 100, 100, 0, 0}},
       false,
       "PASSED",
       {}},
      {"unwatched raw count", {{196, 100, 100, 0, 7}}, false, "PASSED", {}},
      {"self-assessment",
       {{9, 100, 100, 0, 5}},
       true,
       "FAILED",
       {"Drive's own SMART self-assessment reports failure"}},
      {"self-assessment first, warning not softening it",
       {{197, 100, 100, 0, 3}},
       true,
       "FAILED",
       {"Drive's own SMART self-assessment reports failure", "Current pending sectors: 3"}},
      {"failing attribute reports only its failure",
       {{5, 10, 10, 10, 8}, {197, 100, 100, 0, 2}},
       false,
       "FAILED",
       {"Reallocated sectors (#5) is at/below its failure threshold",
        "Current pending sectors: 2"}},
      {"warning before a failure in id order",
       {{10, 50, 50, 60, 0}, {5, 100, 100, 10, 1}},
       false,
       "FAILED",
       {"Reallocated sectors: 1", "Spin retry count (#10) is at/below its failure threshold"}},
      {"one worst value above 0", {{1, 0, 0, 0, 0}, {9, 0, 1, 0, 5}}, false, "PASSED", {}},
      {"every health value 0",
       {{1, 0, 0, 0, 0}, {5, 0, 0, 10, 3}},
       true,
       "INVALID",
       {"every attribute's health value is 0"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const SmartInfo info = judged(test.entries, test.thresholdExceeded);
    EXPECT_EQ(info.status, test.status);
    EXPECT_EQ(info.reasons, test.reasons);
    // INVALID must agree with every other field: `invalid` set, `available` cleared and `error`
    // non-empty. Any other status leaves `available` as judged() set it and `error` empty.
    const bool invalid = std::string(test.status) == "INVALID";
    EXPECT_EQ(info.invalid, invalid);
    EXPECT_EQ(info.available, !invalid);
    EXPECT_EQ(info.error.empty(), !invalid);
  }
}

TEST(JudgeAta, ImpossibleDataExplainsItselfAndReplacesEarlierVerdict) {
  SmartInfo info;
  info.available = true;
  info.status = "PASSED";
  info.reasons = {"from an earlier read"};
  // An empty thresholds span gives threshold 0. The single all-zero attribute is therefore judged
  // impossible, not failing.
  info.attrs = parseATASmart(SmartPages({{1, 0, 0, 0, 0}}).data, {});
  judgeATA(info, false);
  EXPECT_EQ(info.status, "INVALID");
  EXPECT_EQ(info.reasons, std::vector<std::string>{"every attribute's health value is 0"});
  EXPECT_FALSE(info.available);
  EXPECT_TRUE(info.invalid);
  // Pins the exact wording of the error text that judgeATA produces from the reason.
  EXPECT_EQ(info.error,
            "The drive returned health data that can't be real (every attribute's health value is "
            "0). This usually means a USB dock or the Windows driver didn't pass the real data – "
            "connect the drive directly (M.2 slot / SATA port) and test again. If it still "
            "happens, the drive's controller may be faulty or counterfeit.");
}

// Expected fields for a few chosen attributes of one recorded drive, checked after parsing.
struct SpotAttr {
  int id;
  int current;
  int worst;
  int threshold;
  std::uint64_t raw;
  const char* flag;
};

// One dump: its file name, how many attributes its table holds, the spot checks, and the verdict
// expected when judged with the drive's recorded status.
struct RecordedDrive {
  const char* file;
  std::size_t attrCount;
  std::vector<SpotAttr> spots;
  const char* status;
  std::vector<std::string> reasons;
};

// Expected values decoded by hand from the dumps' bytes.
const std::vector<RecordedDrive>& recordedDrives() {
  // Static, so the list is built once and shared by the three tests that replay the dumps. In the
  // WD20EARS dump, id 5 fails because current 118 ≤ 140, while the Maxtor's id 5 (77 above 63)
  // only warns on its raw count.
  static const std::vector<RecordedDrive> drives = {
      {"Biwintech_SSD_SX500.bin",
       25,
       {{169, 98, 98, 10, 22020117, ""},
        {187, 100, 0, 0, 0, ""},
        {194, 30, 30, 0, 30, ""},
        {233, 100, 100, 0, 7038167040, ""}},
       "PASSED",
       {}},
      {"GIGABYTE_GP-GSTFS31100TNTD.bin",
       11,
       {{170, 80, 80, 10, 430, ""}, {194, 67, 67, 0, 33, ""}, {241, 100, 100, 0, 15089, ""}},
       "PASSED",
       {}},
      {"Hitachi_HDS721010CLA632.bin",
       24,
       {{5, 100, 100, 5, 2818091, "warn"},
        {190, 70, 63, 0, 30, ""},
        {194, 200, 166, 0, 30, ""},
        {197, 100, 100, 0, 1, "warn"}},
       "WARNING",
       {"Reallocated sectors: 2818091", "Reported uncorrectable errors: 1114112",
        "Current pending sectors: 1"}},
      {"IBM_IC25N020ATCS04-0.bin",
       18,
       {{3, 116, 100, 33, 73014444033, ""},
        {5, 100, 100, 5, 262166, "warn"},
        {194, 157, 96, 0, 35, ""}},
       "WARNING",
       {"Reallocated sectors: 262166"}},
      {"KINGSTON_SA400S37240G_SBFK71B1.bin",
       26,
       {{1, 0, 100, 0, 0, ""}, {231, 7, 7, 0, 93, ""}, {246, 100, 100, 0, 642100, ""}},
       "PASSED",
       {}},
      {"KINGSTON_SA400S37480G_SBFKQ13.bin",
       26,
       {{170, 100, 100, 10, 9, ""}, {194, 30, 49, 0, 30, ""}, {199, 100, 100, 0, 786432, ""}},
       "PASSED",
       {}},
      {"Maxtor_6Y120P0.bin",
       30,
       {{5, 77, 1, 63, 1783, "warn"},
        {8, 252, 238, 187, 61795, ""},
        {196, 1, 1, 0, 1579, ""},
        {198, 252, 1, 0, 1, "warn"}},
       "WARNING",
       {"Reallocated sectors: 1783", "Current pending sectors: 1727", "Offline uncorrectable: 1"}},
      {"Patriot_Burst_240GB.bin",
       11,
       {{170, 38, 38, 10, 629, ""}, {218, 100, 100, 50, 2, ""}},
       "PASSED",
       {}},
      {"SAMSUNG_HS122JC.bin",
       14,
       {{5, 252, 252, 10, 0, ""},
        {197, 1, 1, 0, 282013244, "warn"},
        {198, 92, 92, 0, 23498636, "warn"}},
       "WARNING",
       {"Current pending sectors: 282013244", "Offline uncorrectable: 23498636"}},
      {"SAMSUNG_MMCRE28G5MXP-0VBH1.bin",
       17,
       {{177, 99, 99, 17, 1, ""}, {178, 85, 85, 10, 9, ""}, {232, 85, 85, 10, 51, ""}},
       "PASSED",
       {}},
      {"SiliconPower_SSD_SBFM61.3.bin",
       11,
       {{170, 100, 100, 0, 128, ""}, {173, 100, 100, 0, 3932250, ""}},
       "PASSED",
       {}},
      {"TOSHIBA_THNSNH128GBST.bin",
       18,
       {{9, 100, 100, 0, 37383, ""}, {169, 100, 100, 10, 100, ""}, {194, 66, 52, 20, 34, ""}},
       "PASSED",
       {}},
      {"WDC_WD20EARS-00MVWB0.bin",
       17,
       {{5, 118, 118, 140, 655, "fail"},
        {10, 100, 253, 0, 0, ""},
        {197, 1, 1, 0, 65529, "warn"},
        {198, 200, 200, 0, 46, "warn"}},
       "FAILED",
       {"Drive's own SMART self-assessment reports failure",
        "Reallocated sectors (#5) is at/below its failure threshold",
        "Current pending sectors: 65529", "Offline uncorrectable: 46"}},
  };
  return drives;
}

// The recorded status is the drive's "good" flag as a big-endian integer:
// 1 when SMART RETURN STATUS reported no threshold exceeded. The WD20EARS,
// whose reallocated sectors are below their threshold, is the one with 0.
bool recordedThresholdExceeded(const Bytes& status) { return drives::le32(status, 0) == 0; }

// Each dump must carry full 512-byte data and threshold pages and a 4-byte status, or the drive is
// skipped with an assertion failure.
TEST(ParseAtaSmart, RecordedDrivesReadAndJudged) {
  for (const auto& drive : recordedDrives()) {
    SCOPED_TRACE(drive.file);
    auto records = readTaggedRecords(drive.file);
    ASSERT_EQ(records["SMDT"].size(), 512u);
    ASSERT_EQ(records["SMTH"].size(), 512u);
    ASSERT_EQ(records["SMST"].size(), 4u);
    SmartInfo info;
    info.available = true;
    info.attrs = parseATASmart(records["SMDT"], records["SMTH"]);
    expectWellFormed(info.attrs);
    EXPECT_EQ(info.attrs.size(), drive.attrCount);
    for (const auto& spot : drive.spots) {
      SCOPED_TRACE(spot.id);
      const SmartAttr* attr = findAttr(info.attrs, spot.id);
      ASSERT_NE(attr, nullptr);
      EXPECT_EQ(attr->current, spot.current);
      EXPECT_EQ(attr->worst, spot.worst);
      EXPECT_EQ(attr->threshold, spot.threshold);
      EXPECT_EQ(attr->raw, spot.raw);
      EXPECT_EQ(attr->flag, spot.flag);
    }
    // The recorded status supplies the drive's own verdict. This is why only the WD20EARS dump
    // puts the self-assessment reason first.
    judgeATA(info, recordedThresholdExceeded(records["SMST"]));
    EXPECT_EQ(info.status, drive.status);
    EXPECT_EQ(info.reasons, drive.reasons);
  }
}

// smartctl decoded the same model's table at another moment: the dump has
// 37383 power-on hours, smartctl's table 29029. Ids and thresholds must agree
// everywhere; values only where use does not move them.
TEST(ParseAtaSmart, AgreesWithSmartctlOnTheSameModel) {
  // The same model as one of the dumps, so ids and thresholds can be compared with smartctl's
  // decode.
  auto records = readTaggedRecords("TOSHIBA_THNSNH128GBST.bin");
  const auto attrs = parseATASmart(records["SMDT"], records["SMTH"]);
  std::ifstream jsonFile(kAtaFixtures + "TOSHIBA_THNSNH128GBST.json");
  const auto smartctl = nlohmann::json::parse(jsonFile)["ata_smart_attributes"]["table"];
  // These attributes changed between the dump and the smartctl reading, so only their id and
  // threshold are compared.
  const int movedByUse[] = {9, 12, 173, 192, 194};
  // Both lists are in ascending id order, so equal sizes let entries be paired by index.
  ASSERT_EQ(attrs.size(), smartctl.size());
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    const auto& decoded = smartctl[i];
    SCOPED_TRACE(decoded["id"].get<int>());
    EXPECT_EQ(attrs[i].id, decoded["id"].get<int>());
    EXPECT_EQ(attrs[i].threshold, decoded["thresh"].get<int>());
    if (std::ranges::find(movedByUse, attrs[i].id) != std::end(movedByUse)) continue;
    EXPECT_EQ(attrs[i].current, decoded["value"].get<int>());
    EXPECT_EQ(attrs[i].worst, decoded["worst"].get<int>());
    EXPECT_EQ(attrs[i].raw, decoded["raw"]["value"].get<std::uint64_t>());
  }
  // The counters that grow with use have grown, never shrunk.
  for (int id : {9, 12, 192}) {
    SCOPED_TRACE(id);
    const auto decoded = std::ranges::find_if(
        smartctl, [id](const auto& entry) { return entry["id"].template get<int>() == id; });
    ASSERT_NE(decoded, smartctl.end());
    ASSERT_NE(findAttr(attrs, id), nullptr);
    // Strictly greater: the dump was taken later, for example 37383 power-on hours against 29029.
    EXPECT_GT(findAttr(attrs, id)->raw, (*decoded)["raw"]["value"].get<std::uint64_t>());
  }
}

// Judges without setting `available` or `kind`. The tests using it check only attributes, status
// and reasons.
SmartInfo judgedAttrs(std::vector<SmartAttr> attrs) {
  SmartInfo info;
  info.attrs = std::move(attrs);
  judgeATA(info, false);
  return info;
}

TEST(ParseAtaSmart, TruncatedRecordedPages) {
  for (const auto& drive : recordedDrives()) {
    SCOPED_TRACE(drive.file);
    auto records = readTaggedRecords(drive.file);
    const std::span<const std::byte> data = records["SMDT"];
    const std::span<const std::byte> thresholds = records["SMTH"];
    const SmartInfo whole = judgedAttrs(parseATASmart(data, thresholds));
    // Covers every prefix from 0 to 511 bytes of the data page.
    for (std::size_t length = 0; length < data.size(); ++length) {
      SCOPED_TRACE(length);
      const SmartInfo info = judgedAttrs(parseATASmart(data.first(length), thresholds));
      // Below 362 bytes no attribute is parsed, and an empty list is judged PASSED, not INVALID.
      if (length < 362) {
        EXPECT_TRUE(info.attrs.empty());
        EXPECT_EQ(info.status, "PASSED");
      } else {
        // From 362 bytes on, the whole table is present, so the trimmed tail changes nothing.
        EXPECT_EQ(info.attrs.size(), whole.attrs.size());
        EXPECT_EQ(info.reasons, whole.reasons);
      }
      // Truncating only the thresholds page keeps every attribute but zeroes all thresholds below
      // 362 bytes.
      const auto withoutThresholds = parseATASmart(data, thresholds.first(length));
      ASSERT_EQ(withoutThresholds.size(), whole.attrs.size());
      for (std::size_t i = 0; i < withoutThresholds.size(); ++i) {
        EXPECT_EQ(withoutThresholds[i].threshold, length < 362 ? 0 : whole.attrs[i].threshold);
      }
      // Stops at the first failing length so one fault does not produce hundreds of messages.
      if (HasFailure()) return;
    }
  }
}

TEST(ParseAtaSmart, BitFlippedRecordedPages) {
  const std::vector<std::string> verdicts = {"PASSED", "WARNING", "FAILED", "INVALID"};
  for (const auto& drive : recordedDrives()) {
    SCOPED_TRACE(drive.file);
    auto records = readTaggedRecords(drive.file);
    for (const std::string flipped : {"SMDT", "SMTH"}) {
      // One bit in every byte, its position moving from byte to byte.
      for (std::size_t byte = 0; byte < 512; ++byte) {
        SCOPED_TRACE(testing::Message() << flipped << " byte " << byte);
        Bytes page = records[flipped];
        // Flips bit `byte % 8`, so byte 0 flips bit 0, byte 9 flips bit 1 and byte 15 flips bit 7.
        page[byte] ^= static_cast<std::byte>(1u << (byte % 8));
        const SmartInfo info =
            judgedAttrs(flipped == "SMDT" ? parseATASmart(page, records["SMTH"])
                                          : parseATASmart(records["SMDT"], page));
        // Even damaged ids, health values and thresholds must keep the parse invariants and end in
        // one of the four known verdicts.
        expectWellFormed(info.attrs);
        EXPECT_NE(std::ranges::find(verdicts, info.status), verdicts.end());
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace kel::health
