/*
 * Tests for the ATA and NVMe identify parsers. Recorded answers from the shared fixture tree are
 * checked field by field against expected values, and IdentifyBlock builds a plausible SATA
 * hard-drive answer whose single words each test overwrites. Table-driven cases pin cleanID,
 * ataString, ataStandard, ataFeatures, nvmeStandard and nvmeFeatures bit by bit. Sweeps then cut
 * every recorded block short at each length and flip each of its bits. ATA fixtures come either as
 * bare 512-byte blocks or as tagged record files, and ataIdentifyFixture pulls the block out of
 * either form.
 */
#include "drives/identify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "drives/bytes.h"

namespace kel::drives {
namespace {

using Bytes = std::vector<std::byte>;
using Strings = std::vector<std::string>;

// String-literal concatenation joins the two parts, so KEL_SOURCE_DIR must expand to a string
// literal.
const std::string kFixtures = KEL_SOURCE_DIR "/../shared/fixtures/";

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, which
// the callers' size assertions then report.
Bytes readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Uses istreambuf_iterator so that every byte is copied unformatted, including whitespace and
  // NULs.
  const std::vector<char> chars{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  Bytes bytes(chars.size());
  // Each char keeps its bit pattern as a std::byte; values above 127 are not altered.
  std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
  return bytes;
}

// The IDENTIFY DEVICE block of a fixture: the file itself when it is a plain
// 512-byte block, else its "IDFY" record (4-byte tag, 4-byte big-endian length,
// then the bytes).
Bytes ataIdentifyFixture(const std::string& name) {
  // A bare block is recognised by its size alone, so a record file that is exactly 512 bytes long
  // would be taken as a block.
  const Bytes file = readFile(kFixtures + "ata/" + name);
  if (file.size() == kAtaIdentifySize) return file;
  // Each record needs at least its 8-byte header, so a trailing fragment shorter than that ends
  // the scan.
  for (std::size_t at = 0; at + 8 <= file.size();) {
    const std::string tag(reinterpret_cast<const char*>(&file[at]), 4);
    std::uint32_t length = 0;
    // Builds the length most significant byte first. For example, the bytes 00 00 02 00 give 512.
    for (std::size_t i = 4; i < 8; ++i) length = (length << 8) | std::to_integer<std::uint32_t>(file[at + i]);
    // A record whose stated length runs past the end of the file stops the search, and the
    // function then returns an empty vector.
    if (at + 8 + length > file.size()) break;
    if (tag == "IDFY") return Bytes(file.begin() + at + 8, file.begin() + at + 8 + length);
    // Skips this record's header and payload to reach the next tag.
    at += 8 + length;
  }
  // Empty when no IDFY record exists. Callers assert a 512-byte result, so a missing record fails
  // the test.
  return {};
}

// A plausible answer of a SATA hard drive, for changing one word at a time.
class IdentifyBlock {
 public:
  // Model, serial and firmware fill words 27 to 46, 10 to 19 and 23 to 26. Word 49 carries the LBA
  // bit, words 60 and 61 hold the 28-bit capacity 0x0FFFFFFF, and words 100 to 103 hold the 48-bit
  // capacity 1953525168. Word 76 makes sataMax 3 and sets the NCQ bit, word 77 makes sataCur 3,
  // and words 80 and 81 name "ATA8-ACS | ATA8-ACS R6". Word 217 gives 7200 rpm.
  IdentifyBlock() : m_bytes(kAtaIdentifySize) {
    text(27, 20, "Lab Disk 1000");
    text(10, 10, "LAB0001");
    text(23, 4, "1.0");
    set(49, 0x0200);
    set(60, 0xFFFF);
    set(61, 0x0FFF);
    set(76, 0x010E);
    set(77, 0x0006);
    set(80, 0x01F0);
    set(81, 0x0028);
    set(82, 0x306B);
    set(83, 0x7C09);
    set(84, 0x4163);
    set(85, 0x7469);
    set(86, 0xBC01);
    set(87, 0x4163);
    set(100, 0x6DB0);
    set(101, 0x7470);
    set(217, 7200);
  }
  // Writes the word at byte offset 2 * word. Returning *this lets the test tables chain changes
  // such as set(...).set(...).
  IdentifyBlock& set(std::size_t word, std::uint16_t value) {
    putLe<std::uint16_t>(m_bytes, 2 * word, value);
    return *this;
  }
  // Consecutive words from `first` on.
  IdentifyBlock& words(std::size_t first, std::initializer_list<std::uint16_t> values) {
    // `first` advances once per value. For example, words(60, {0, 0}) clears words 60 and 61.
    for (const auto value : values) set(first++, value);
    return *this;
  }
  // Stores `value` as an ATA string: first character in the high byte, padded
  // with spaces.
  IdentifyBlock& text(std::size_t word, std::size_t words, std::string value) {
    // Pads with spaces, or cuts, to exactly 2 * words characters. "Lab Disk 1000" therefore
    // becomes 40 characters, 27 of them trailing spaces, which cleanID trims again.
    value.resize(2 * words, ' ');
    // Each word takes the even character in its high byte, so "La" becomes 0x4C61.
    for (std::size_t i = 0; i < words; ++i) {
      set(word + i, static_cast<std::uint16_t>(static_cast<unsigned char>(value[2 * i]) << 8 |
                                               static_cast<unsigned char>(value[2 * i + 1])));
    }
    return *this;
  }
  // Uses EXPECT rather than ASSERT and returns a default record, so a rejected block marks the
  // failure while the caller's later checks still run on empty fields.
  AtaIdentify parse() const {
    auto parsed = parseATAIdentify(m_bytes);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(AtaIdentify{});
  }

 private:
  // Always kAtaIdentifySize bytes, so parse() sees exactly one block.
  Bytes m_bytes;
};

// Each recorded drive's full decode is compared against expected values, one field at a time.
TEST(ParseATAIdentify, RecordedDrives) {
  // Fields left out are expected false, 0 or empty.
  struct Case {
    const char* file;
    const char* model;
    const char* serial;
    const char* firmware;
    int sataMax = 0;
    int sataCur = 0;
    bool trim = false;
    bool nonRotating = false;
    int rpm = 0;
    const char* formFactor = "";
    const char* wwn = "";
    std::uint32_t oui = 0;
    std::uint64_t maxLBA = 0;
    bool lba48 = false;
    bool hpaSup = false;
    bool dcoSup = false;
    const char* standard = "";
    Strings features;
  };
  // Expected values from hdparm 9.65's decode (`hdparm --Istdin`) of each block:
  // model, serial, firmware; the highest "GenN signaling speed"; "Data Set
  // Management TRIM supported"; "Nominal Media Rotation Rate"; "Form Factor";
  // "Logical Unit WWN Device Identifier" and "IEEE OUI"; "LBA48 user
  // addressable sectors" or, without it, "LBA user addressable sectors";
  // "48-bit Address", "Host Protected Area" and "Device Configuration Overlay"
  // among the supported features; the highest named number of "Standards:
  // Supported" and the minor revision code of "Used"; the features from the
  // supported list (SMART feature set, 48-bit Address, Advanced Power
  // Management, Automatic Acoustic Management, NCQ, TRIM, DEVSLP, Write cache,
  // Security Mode). hdparm does not decode the negotiated speed: sataCur is
  // bits 3 to 1 of word 77 of a hex dump.
  const Case cases[] = {
      {.file = "Biwintech_SSD_SX500.bin",
       .model = "Biwintech SSD SX500 512GB",
       .serial = "BTSA31100200936",
       .firmware = "T200328",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .wwn = "5000 0000 0000 0016",
       .oui = 0x000000,
       .maxLBA = 1000215216,
       .lba48 = true,
       .standard = "ACS-2",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "GIGABYTE_GP-GSTFS31100TNTD.bin",
       .model = "GIGABYTE GP-GSTFS31100TNTD",
       .serial = "SN211808944725",
       .firmware = "SBFMBB.3",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .maxLBA = 2000409264,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-4",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "Hitachi_HDS721010CLA632.bin",
       .model = "Hitachi HDS721010CLA632",
       .serial = "JP2940J82ZYLXV",
       .firmware = "JP4OA41A",
       .sataMax = 3,
       .sataCur = 3,
       .rpm = 7200,
       .formFactor = "3.5\"",
       .wwn = "5000 CCA3 96EA 414B",
       .oui = 0x000CCA,
       .maxLBA = 1953525168,
       .lba48 = true,
       .dcoSup = true,
       .standard = "ATA8-ACS | ATA8-ACS R4",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "VolatileWriteCache", "Security"}},
      {.file = "IBM_IC25N020ATCS04-0.bin",
       .model = "IC25N020ATCS04-0",
       .serial = "CSH206D9D8M7KF",
       .firmware = "CA2OA71A",
       .maxLBA = 39070080,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ATA/ATAPI-5 | ATA/ATAPI-5 T13 1321D revision 3",
       .features = {"S.M.A.R.T.", "APM", "VolatileWriteCache", "Security"}},
      {.file = "KINGSTON_SA400S37240G_SBFK71B1.bin",
       .model = "KINGSTON SA400S37240G",
       .serial = "50026B7782159949",
       .firmware = "SBFK71B1",
       .sataMax = 3,
       .sataCur = 2,
       .trim = true,
       .nonRotating = true,
       .wwn = "5002 6B77 8215 9949",
       .oui = 0x0026B7,
       .maxLBA = 468862128,
       .lba48 = true,
       .hpaSup = true,
       .standard = "ACS-3 | ACS-3 R4",
       .features = {"S.M.A.R.T.", "48bit LBA", "APM", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "KINGSTON_SA400S37480G_SBFKQ13.bin",
       .model = "KINGSTON SA400S37480G",
       .serial = "50026B7784FFEE22",
       .firmware = "SBFKQ1.3",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .wwn = "5002 6B77 84FF EE22",
       .oui = 0x0026B7,
       .maxLBA = 937703088,
       .lba48 = true,
       .hpaSup = true,
       .standard = "ACS-3 | ACS-3 R4",
       .features = {"S.M.A.R.T.", "48bit LBA", "APM", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "Maxtor_6Y120P0.bin",
       .model = "Maxtor 6Y120P0",
       .serial = "Y3NJWLDE",
       .firmware = "YAR41BW0",
       .maxLBA = 240121728,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ATA/ATAPI-7 | ATA/ATAPI-7 T13 1532D revision 0",
       .features = {"S.M.A.R.T.", "APM", "AAM", "VolatileWriteCache", "Security"}},
      {.file = "Patriot_Burst_240GB.bin",
       .model = "Patriot Burst",
       .serial = "A472078A0F3000421567",
       .firmware = "SBFM91.3",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .maxLBA = 468862128,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-4",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      // hdparm names minor code 0x001C "ATA/ATAPI-6 T13 1410D revision 1"; our
      // minor table names that code "ATA/ATAPI-4 published".
      {.file = "SAMSUNG_HS122JC.bin",
       .model = "SAMSUNG HS122JC",
       .serial = "S18GJ16Q308351",
       .firmware = "GQ100-01",
       .maxLBA = 234441648,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ATA/ATAPI-7 | ATA/ATAPI-4 published",
       .features = {"S.M.A.R.T.", "APM", "AAM", "VolatileWriteCache", "Security"}},
      // Minor code 0x001A is not in our table: the major name stands alone.
      {.file = "SAMSUNG_MMCRE28G5MXP-0VBH1.bin",
       .model = "SAMSUNG MMCRE28G5MXP-0VBH1",
       .serial = "YCB540G940SY940A3468",
       .firmware = "VBM19C1Q",
       .sataMax = 2,
       .trim = true,
       .nonRotating = true,
       .wwn = "5000 0F00 5642 4431",
       .oui = 0x0000F0,
       .maxLBA = 250069680,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ATA/ATAPI-7",
       .features = {"S.M.A.R.T.", "48bit LBA", "AAM", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "Samsung_SSD_860_EVO_500GB.bin",
       .model = "Samsung SSD 860 EVO 500GB",
       .serial = "S3Z1NB0K862928X",
       .firmware = "RVT01B6Q",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .wwn = "5002 538E 4067 C96B",
       .oui = 0x002538,
       .maxLBA = 976773168,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-4 | ACS-4 R5",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "DevSleep", "VolatileWriteCache", "Security"}},
      {.file = "SiliconPower_SSD_SBFM61.3.bin",
       .model = "SPCC Solid State Disk",
       .serial = "11EF071311F000190022",
       .firmware = "SBFM61.3",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .maxLBA = 500118192,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-4",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      // hdparm prints form factor 7 as "unknown (0x0007)"; ACS-4 names it M.2.
      {.file = "StarDrive-SBFM61.2.bin",
       .model = "SATA SSD",
       .serial = "A45A078A198600476509",
       .firmware = "SBFM61.2",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "M.2",
       .maxLBA = 468862128,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-4",
       .features = {"S.M.A.R.T.", "48bit LBA", "NCQ", "TRIM", "VolatileWriteCache", "Security"}},
      {.file = "TOSHIBA_THNSNH128GBST.bin",
       .model = "TOSHIBA THNSNH128GBST",
       .serial = "53HS111PTE4Y",
       .firmware = "HTRAN101",
       .sataMax = 3,
       .sataCur = 3,
       .trim = true,
       .nonRotating = true,
       .formFactor = "2.5\"",
       .wwn = "5000 80DB 1000 804C",
       .oui = 0x00080D,
       .maxLBA = 250069680,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ACS-2",
       .features = {"S.M.A.R.T.", "48bit LBA", "APM", "NCQ", "TRIM", "DevSleep", "VolatileWriteCache",
                    "Security"}},
      {.file = "WDC_WD20EARS-00MVWB0.bin",
       .model = "WDC WD20EARS-00MVWB0",
       .serial = "WD-WMAZA0075739",
       .firmware = "50.0AB50",
       .sataMax = 2,
       .wwn = "5001 4EE6 AADF D43A",
       .oui = 0x0014EE,
       .maxLBA = 3907029168,
       .lba48 = true,
       .hpaSup = true,
       .dcoSup = true,
       .standard = "ATA8-ACS",
       .features = {"S.M.A.R.T.", "48bit LBA", "AAM", "NCQ", "VolatileWriteCache", "Security"}},
  };
  // SCOPED_TRACE names the fixture in every failure message from this iteration.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes block = ataIdentifyFixture(c.file);
    // An ASSERT returns from the whole test, so one fixture without a block skips every case after
    // it.
    ASSERT_EQ(block.size(), kAtaIdentifySize);
    const auto identify = parseATAIdentify(block);
    ASSERT_TRUE(identify.has_value());
    EXPECT_EQ(identify->model, c.model);
    EXPECT_EQ(identify->serial, c.serial);
    EXPECT_EQ(identify->firmware, c.firmware);
    EXPECT_EQ(identify->sataMax, c.sataMax);
    EXPECT_EQ(identify->sataCur, c.sataCur);
    EXPECT_EQ(identify->trim, c.trim);
    EXPECT_EQ(identify->nonRotating, c.nonRotating);
    EXPECT_EQ(identify->rpm, c.rpm);
    EXPECT_EQ(identify->formFactor, c.formFactor);
    EXPECT_EQ(identify->wwn, c.wwn);
    EXPECT_EQ(identify->oui, c.oui);
    EXPECT_EQ(identify->maxLBA, c.maxLBA);
    EXPECT_EQ(identify->lba48, c.lba48);
    EXPECT_EQ(identify->hpaSup, c.hpaSup);
    EXPECT_EQ(identify->dcoSup, c.dcoSup);
    EXPECT_EQ(identify->standard, c.standard);
    // Vector equality, so the feature names must match in both content and order.
    EXPECT_EQ(identify->features, c.features);
    // Every one is a drive answering for itself ("ATA device", "LBA" among its
    // capabilities in hdparm's decode).
    EXPECT_TRUE(identify->valid);
    // None of the recorded drives is a bridge's made-up answer.
    EXPECT_FALSE(identify->synthetic);
  }
}

// A full 4096-byte Identify Controller answer, checked against values read from its own hex dump.
TEST(ParseNVMeIdentify, RecordedController) {
  const Bytes block = readFile(kFixtures + "nvme/TOSHIBA_THNSN5512GPU7.bin");
  ASSERT_EQ(block.size(), 4096u);
  const auto identify = parseNVMeIdentify(block);
  ASSERT_TRUE(identify.has_value());
  // As the fixtures' README gives them.
  EXPECT_EQ(identify->vid, 0x1179);
  EXPECT_EQ(identify->ssvid, 0x1179);
  EXPECT_EQ(identify->model, "THNSN5512GPU7 TOSHIBA");
  EXPECT_EQ(identify->firmware, "410557LA");
  EXPECT_EQ(identify->serial, "37RSDEADBEEF");
  EXPECT_TRUE(identify->valid);
  // From a hex dump of the block: IEEE bytes 00 08 0D, VER 0, OACS 0x0007,
  // APSTA 0x01, HCTMA 0, SANICAP 0, ONCS 0x001E, VWC 0x01.
  EXPECT_EQ(identify->oui, 0x0D0800u);
  // ONCS 0x001E has bit 2 set, which is the TRIM bit that NvmeFeatures.EachFieldBit pins at offset
  // 520.
  EXPECT_TRUE(identify->trim);
  EXPECT_EQ(identify->saniCap, 0u);
  // VER is 0, which nvmeStandard reports as the two early versions together.
  EXPECT_EQ(identify->standard, "NVM Express 1.0 / 1.1");
  // S.M.A.R.T. always comes first. TRIM comes from ONCS, VolatileWriteCache from VWC 0x01, Format
  // NVM and Security from OACS bits 1 and 0, and APST from APSTA. Sanitize, Self-test and Thermal
  // throttling are absent because SANICAP, OACS bit 4 and HCTMA are clear.
  EXPECT_EQ(identify->features,
            (Strings{"S.M.A.R.T.", "TRIM", "VolatileWriteCache", "Format NVM", "Security", "APST"}));
}

TEST(CleanID, RemovesControlsAndTrims) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"  Samsung SSD 860  ", "Samsung SSD 860"},
      {std::string("WDC\0 WD20\x01\x1F", 11), "WDC WD20"},
      {"\tModel\r\n", "Model"},
      {"x\x7Fy", "xy"},
      {"x\xC2\x80y\xC2\x9Fz", "xyz"},        // U+0080 and U+009F
      {"x\xC2\xA0y", "x\xC2\xA0y"},          // U+00A0 is kept
      {"x\xEF\xBF\xBDy", "xy"},              // U+FFFD
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},        // well-formed UTF-8 is kept
      {"Caf\xE9", "Caf\xC3\xA9"},            // a lone byte reads as Latin-1
      {"x\x85y", "xy"},                      // a lone byte in 128 to 159
      {"\xE2\x82", "\xC3\xA2"},              // a cut-off sequence
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},      // an overlong '/'
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0"},  // a surrogate
      {" \x01 \x02 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(cleanID(c.text), c.expected);
  }
}

TEST(AtaString, SwapsTheBytesOfEachWord) {
  // Swapping each pair gives "Hello World  " followed by two NULs, and cleanID removes the NULs
  // and the padding.
  const std::string stored("eHll ooWlr d  \0\0", 16);
  EXPECT_EQ(ataString(std::as_bytes(std::span(stored))), "Hello World");
  // "iH" swaps to "Hi". The odd last byte 'X' has no partner and stays as it is.
  const std::string odd("iHX", 3);
  EXPECT_EQ(ataString(std::as_bytes(std::span(odd))), "HiX");
}

TEST(AtaStandard, MajorBitsAndMinorCodes) {
  struct Case {
    std::uint16_t major;
    std::uint16_t minor;
    const char* expected;
  } cases[] = {
      {0x0000, 0x0028, ""},
      {0xFFFF, 0x0028, ""},
      {0x01F0, 0x0028, "ATA8-ACS | ATA8-ACS R6"},
      {0x7FF0, 0x0000, "ACS-5"},  // bits 13 and 14 have no name
      {0x7FF0, 0x0028, "ACS-5 | ATA8-ACS R6"},
      {0x0FF0, 0x1234, "ACS-4"},
      {0x0010, 0x001C, "ATA/ATAPI-4 | ATA/ATAPI-4 published"},
      {0x0020, 0x0013, "ATA/ATAPI-5 | ATA/ATAPI-5 T13 1321D revision 3"},
      {0x0040, 0x0022, "ATA/ATAPI-6 | ATA/ATAPI-6 published"},
      {0x0080, 0x0021, "ATA/ATAPI-7 | ATA/ATAPI-7 T13 1532D revision 4a"},
      {0x0200, 0x0082, "ACS-2 | ACS-2 published"},
      {0x0400, 0x010A, "ACS-3 | ACS-3 published"},
      {0x0800, 0x005E, "ACS-4 | ACS-4 R5"},
      {0x6000, 0x0028, ""},  // only unnamed bits
      {0x000E, 0x0028, ""},  // only bits below 4
      {0x8010, 0x0000, "ATA/ATAPI-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.major << " " << c.minor);
    EXPECT_EQ(ataStandard(c.major, c.minor), c.expected);
  }
}

// Each case writes a single word into an otherwise zero block, so exactly one feature is expected.
TEST(AtaFeatures, EachBitOnlyInAnInformativeWord) {
  struct Case {
    std::size_t word;
    std::uint16_t value;
    Strings expected;
  } cases[] = {
      {82, 0x4001, {"S.M.A.R.T."}},
      {83, 0x4400, {"48bit LBA"}},
      {83, 0x4008, {"APM"}},
      {83, 0x4200, {"AAM"}},
      {76, 0x0100, {"NCQ"}},
      {169, 0x0001, {"TRIM"}},
      {169, 0xFFFF, {"TRIM"}},  // TRIM is the one bit read on its own
      {78, 0x0100, {"DevSleep"}},
      {82, 0x4020, {"VolatileWriteCache"}},
      {82, 0x4002, {"Security"}},
      {82, 0xFFFF, {}},
      {83, 0xFFFF, {}},
      {76, 0xFFFF, {}},
      {78, 0xFFFF, {}},
      {82, 0x4000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "word " << c.word << " = " << std::hex << c.value);
    Bytes block(kAtaIdentifySize);
    putLe<std::uint16_t>(block, 2 * c.word, c.value);
    EXPECT_EQ(ataFeatures(block), c.expected);
  }

  Bytes all(kAtaIdentifySize);
  putLe<std::uint16_t>(all, 2 * 76, 0x0100);
  putLe<std::uint16_t>(all, 2 * 78, 0x0100);
  // 0x0023 sets bits 0, 1 and 5 of word 82, which give S.M.A.R.T., Security and
  // VolatileWriteCache.
  putLe<std::uint16_t>(all, 2 * 82, 0x0023);
  // 0x0608 sets bits 3, 9 and 10 of word 83, which give APM, AAM and 48bit LBA.
  putLe<std::uint16_t>(all, 2 * 83, 0x0608);
  putLe<std::uint16_t>(all, 2 * 169, 0x0001);
  // The names come out in the function's fixed order, not the order of the words that set them.
  EXPECT_EQ(ataFeatures(all), (Strings{"S.M.A.R.T.", "48bit LBA", "APM", "AAM", "NCQ", "TRIM", "DevSleep",
                                       "VolatileWriteCache", "Security"}));
  // An empty span reads every word as 0, so no feature is named.
  EXPECT_EQ(ataFeatures({}), Strings{});
}

// A block counts as synthetic when words 82 to 87 hold only 0 and 0xFFFF, in any mix, or when word
// 49 lacks the LBA bit. It also counts when both capacities and the major version word are all 0,
// though any one of them alone is not enough.
TEST(ParseATAIdentify, SyntheticAnswersKeepOnlyTheirIdentity) {
  struct Case {
    const char* name;
    IdentifyBlock block;
    bool synthetic;
  } cases[] = {
      {"a drive's answer", IdentifyBlock(), false},
      {"feature words all 0", IdentifyBlock().words(82, {0, 0, 0, 0, 0, 0}), true},
      {"feature words all 0xFFFF",
       IdentifyBlock().words(82, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), true},
      {"feature words 0 and 0xFFFF mixed", IdentifyBlock().words(82, {0, 0xFFFF, 0, 0xFFFF, 0, 0}), true},
      {"one feature word informative", IdentifyBlock().words(82, {0, 0, 0, 0, 0}), false},
      {"LBA not supported", IdentifyBlock().set(49, 0x0100), true},
      {"no capacity and no major version", IdentifyBlock().words(60, {0, 0}).words(100, {0, 0}).set(80, 0),
       true},
      {"no capacity but a major version", IdentifyBlock().words(60, {0, 0}).words(100, {0, 0}), false},
      {"no major version but a capacity", IdentifyBlock().set(80, 0), false},
      {"only the 48-bit capacity", IdentifyBlock().words(60, {0, 0}).set(80, 0), false},
      {"only the 48-bit capacity's top word",
       IdentifyBlock().words(60, {0, 0}).words(100, {0, 0, 0, 1}).set(80, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto identify = c.block.parse();
    EXPECT_EQ(identify.synthetic, c.synthetic);
    // The identity and the physical words are read either way.
    EXPECT_EQ(identify.model, "Lab Disk 1000");
    EXPECT_EQ(identify.rpm, 7200);
    EXPECT_EQ(identify.sataMax, 3);
    if (c.synthetic) {
      EXPECT_EQ(identify.standard, "");
      EXPECT_EQ(identify.features, Strings{});
      EXPECT_EQ(identify.maxLBA, 0u);
      EXPECT_FALSE(identify.lba48);
      EXPECT_FALSE(identify.hpaSup);
      EXPECT_FALSE(identify.dcoSup);
    } else {
      EXPECT_FALSE(identify.features.empty());
    }
  }
}

TEST(ParseATAIdentify, CapacityWordsAndTheirValidityBits) {
  const auto drive = IdentifyBlock().parse();
  // Words 100 to 103 give 0x7470 * 65536 + 0x6DB0 = 1953525168.
  EXPECT_EQ(drive.maxLBA, 1953525168u);
  EXPECT_TRUE(drive.lba48);
  EXPECT_TRUE(drive.dcoSup);
  EXPECT_FALSE(drive.hpaSup);
  EXPECT_EQ(drive.standard, "ATA8-ACS | ATA8-ACS R6");

  // With the low two 48-bit words zero, the parser falls back to the 28-bit capacity in words 60
  // and 61.
  EXPECT_EQ(IdentifyBlock().words(100, {0, 0}).parse().maxLBA, 0x0FFFFFFFu);
  // Word 103 becomes the top 16 bits of a 64-bit count.
  EXPECT_EQ(IdentifyBlock().set(103, 0x0001).parse().maxLBA, 0x0001'0000'7470'6DB0u);
  // Bit 10 of word 82 is the HPA bit, which the default 0x306B leaves clear.
  EXPECT_TRUE(IdentifyBlock().set(82, 0x4400).parse().hpaSup);
  // Bits 15 and 14 other than 01 make word 83 meaningless.
  const auto unsure = IdentifyBlock().set(83, 0x8C00).parse();
  EXPECT_FALSE(unsure.lba48);
  EXPECT_FALSE(unsure.dcoSup);
  // A word of all ones is no feature word.
  EXPECT_FALSE(IdentifyBlock().set(82, 0xFFFF).parse().hpaSup);
}

TEST(ParseATAIdentify, Validity) {
  struct Case {
    const char* name;
    IdentifyBlock block;
    bool valid;
    const char* model;
  } cases[] = {
      {"an ATA device", IdentifyBlock(), true, "Lab Disk 1000"},
      {"an ATAPI device", IdentifyBlock().set(0, 0x8580), false, "Lab Disk 1000"},
      {"a model with UTF-8", IdentifyBlock().text(27, 20, "Caf\xC3\xA9 Disk"), false, "Caf\xC3\xA9 Disk"},
      {"a model with a byte above 126", IdentifyBlock().text(27, 20, "Caf\xE9 Disk"), false,
       "Caf\xC3\xA9 Disk"},
      {"an empty model", IdentifyBlock().text(27, 20, ""), false, ""},
      {"a model of NUL bytes", IdentifyBlock().text(27, 20, std::string(40, '\0')), false, ""},
      {"NULs and controls inside", IdentifyBlock().text(27, 20, std::string("Lab\0 Disk\x07 1000", 15)), true,
       "Lab Disk 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto identify = c.block.parse();
    EXPECT_EQ(identify.valid, c.valid);
    EXPECT_EQ(identify.model, c.model);
  }
}

TEST(ParseATAIdentify, RotationRate) {
  struct Rotation {
    std::uint16_t word217;
    bool nonRotating;
    int rpm;
  } rotations[] = {{0, false, 0},       {1, true, 0},        {2, false, 2},
                   {5400, false, 5400}, {7200, false, 7200}, {0xFFFE, false, 0xFFFE},
                   {0xFFFF, false, 0}};
  for (const auto& c : rotations) {
    SCOPED_TRACE(c.word217);
    const auto identify = IdentifyBlock().set(217, c.word217).parse();
    EXPECT_EQ(identify.nonRotating, c.nonRotating);
    EXPECT_EQ(identify.rpm, c.rpm);
  }
}

TEST(ParseATAIdentify, FormFactorFromTheLowNibble) {
  const char* formFactors[16] = {"",         "5.25\"", "3.5\"", "2.5\"", "1.8\"", "<1.8\"", "mSATA", "M.2",
                                 "MicroSSD", "CFast",  "",      "",      "",      "",       "",      ""};
  for (std::uint16_t code = 0; code < 16; ++code) {
    SCOPED_TRACE(code);
    // Setting the upper twelve bits shows that only the low nibble is read. Codes 10 to 15 have no
    // name.
    EXPECT_EQ(IdentifyBlock().set(168, 0xFFF0 | code).parse().formFactor, formFactors[code]);
    // A synthetic answer keeps its form factor.
    EXPECT_EQ(IdentifyBlock().set(49, 0).set(168, code).parse().formFactor, formFactors[code]);
  }
}

TEST(ParseATAIdentify, SataGenerations) {
  struct Link {
    std::uint16_t word76;
    std::uint16_t word77;
    int sataMax;
    int sataCur;
  } links[] = {
      {0x010E, 0x0006, 3, 3}, {0x0106, 0x0004, 2, 2}, {0x0002, 0x0002, 1, 1}, {0x0100, 0x0002, 0, 1},
      {0x0000, 0x0006, 0, 0}, {0xFFFF, 0x0006, 0, 0}, {0x000E, 0xFFFF, 3, 7},
  };
  for (const auto& c : links) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word76 << " " << c.word77);
    const auto identify = IdentifyBlock().set(76, c.word76).set(77, c.word77).parse();
    EXPECT_EQ(identify.sataMax, c.sataMax);
    EXPECT_EQ(identify.sataCur, c.sataCur);
  }
}

TEST(ParseATAIdentify, WorldWideNameOnlyForNaa5) {
  // NAA 5 is the top nibble of word 108. The OUI is the next 24 bits, so 5000 CCA3 gives 0x000CCA.
  const auto registered = IdentifyBlock().words(108, {0x5000, 0xCCA3, 0x96EA, 0x414B}).parse();
  EXPECT_EQ(registered.wwn, "5000 CCA3 96EA 414B");
  EXPECT_EQ(registered.oui, 0x000CCAu);
  // NAA 6 is not decoded, so both the text and the OUI stay empty.
  const auto extended = IdentifyBlock().words(108, {0x6ABC, 0xDEF0, 0x1234, 0x5678}).parse();
  EXPECT_EQ(extended.wwn, "");
  EXPECT_EQ(extended.oui, 0u);
}

TEST(ParseATAIdentify, LongerAnswerReadsTheFirstBlock) {
  Bytes longer = ataIdentifyFixture("Samsung_SSD_860_EVO_500GB.bin");
  ASSERT_EQ(longer.size(), kAtaIdentifySize);
  // The 0xFF bytes past the first block must not change the result.
  longer.resize(4096, std::byte{0xFF});
  const auto identify = parseATAIdentify(longer);
  ASSERT_TRUE(identify.has_value());
  EXPECT_EQ(identify->model, "Samsung SSD 860 EVO 500GB");
  EXPECT_EQ(identify->maxLBA, 976773168u);
}

// Every recorded block, cut short at every length and with each single bit
// flipped: no answer under one block, and otherwise a record whose model is
// clean and, when called valid, printable ASCII.
TEST(ParseATAIdentify, TruncatedAndFlippedRecordedDrives) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures + "ata")) {
    if (entry.path().extension() == ".bin") files.push_back(entry.path().filename().string());
  }
  // This count must match the table in RecordedDrives, so a new fixture needs both changes.
  ASSERT_EQ(files.size(), 15u);
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    Bytes block = ataIdentifyFixture(file);
    ASSERT_EQ(block.size(), kAtaIdentifySize);
    // Every prefix from 0 to 511 bytes must be rejected outright.
    for (std::size_t length = 0; length < kAtaIdentifySize; ++length) {
      ASSERT_FALSE(parseATAIdentify(std::span(block).first(length)).has_value()) << length;
    }
    for (std::size_t bitNumber = 0; bitNumber < 8 * block.size(); ++bitNumber) {
      // Flips one bit. The matching flip at the end of the iteration restores it, so each parse
      // sees exactly one changed bit.
      block[bitNumber / 8] ^= std::byte(1u << (bitNumber % 8));
      const auto identify = parseATAIdentify(block);
      ASSERT_TRUE(identify.has_value());
      // The model must already be clean, so cleaning it a second time changes nothing.
      ASSERT_EQ(cleanID(identify->model), identify->model) << bitNumber;
      if (identify->valid) {
        ASSERT_TRUE(std::all_of(identify->model.begin(), identify->model.end(), [](char c) {
          return c >= 32 && c <= 126;
        })) << bitNumber;
      }
      block[bitNumber / 8] ^= std::byte(1u << (bitNumber % 8));
    }
  }
}

TEST(NvmeStandard, Versions) {
  struct Case {
    std::uint32_t version;
    const char* expected;
  } cases[] = {
      {0x00000000, "NVM Express 1.0 / 1.1"},
      {0x00010200, "NVM Express 1.2"},
      {0x00010201, "NVM Express 1.2.1"},
      {0x00010400, "NVM Express 1.4"},
      {0x00020001, "NVM Express 2.0.1"},
      {0x00090000, "NVM Express 9.0"},
      {0x0009FFFF, "NVM Express 9.255.255"},
      {0x000A0000, ""},
      {0x0000FFFF, ""},
      {0x00000100, ""},
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    EXPECT_EQ(nvmeStandard(c.version), c.expected);
  }
}

TEST(NvmeFeatures, EachFieldBit) {
  struct Case {
    std::size_t offset;
    std::uint8_t value;
    Strings expected;
  } cases[] = {
      {520, 0x04, {"S.M.A.R.T.", "TRIM"}},
      {520, 0xFB, {"S.M.A.R.T."}},
      {525, 0x01, {"S.M.A.R.T.", "VolatileWriteCache"}},
      {256, 0x10, {"S.M.A.R.T.", "Self-test"}},
      {256, 0x02, {"S.M.A.R.T.", "Format NVM"}},
      {256, 0x01, {"S.M.A.R.T.", "Security"}},
      {328, 0x01, {"S.M.A.R.T.", "Sanitize"}},
      {328, 0x04, {"S.M.A.R.T.", "Sanitize"}},
      {328, 0xF8, {"S.M.A.R.T."}},
      {265, 0x01, {"S.M.A.R.T.", "APST"}},
      {322, 0x01, {"S.M.A.R.T.", "Thermal throttling"}},
      {0, 0xFF, {"S.M.A.R.T."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << c.offset << " = " << std::hex << int(c.value));
    Bytes block(4096);
    block[c.offset] = std::byte(c.value);
    EXPECT_EQ(nvmeFeatures(block), c.expected);
  }

  Bytes all(4096);
  // Setting every bit in all six fields gives each name once, in the fixed order.
  for (const std::size_t offset : {256, 265, 322, 328, 520, 525}) all[offset] = std::byte{0xFF};
  EXPECT_EQ(nvmeFeatures(all), (Strings{"S.M.A.R.T.", "TRIM", "VolatileWriteCache", "Self-test", "Format NVM",
                                        "Sanitize", "Security", "APST", "Thermal throttling"}));
  // Even an empty span names S.M.A.R.T., and the NVMe fuzz test relies on that.
  EXPECT_EQ(nvmeFeatures({}), Strings{"S.M.A.R.T."});
}

TEST(ParseNVMeIdentify, ValidityAndLength) {
  const Bytes recorded = readFile(kFixtures + "nvme/TOSHIBA_THNSN5512GPU7.bin");
  ASSERT_EQ(recorded.size(), 4096u);
  struct Case {
    const char* name;
    std::size_t offset;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"as recorded", 0, "", true},
      {"VID 0", 0, std::string("\0\0", 2), false},
      {"VID 0xFFFF", 0, "\xFF\xFF", false},
      {"blank model", 24, std::string(40, ' '), false},
      {"model with a byte above 126", 24, "THNSN\xE9", false},
      {"model with a NUL inside", 24, std::string("THN\0SN", 6), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block = recorded;
    // Overwrites the bytes at `offset` in the copy, which leaves the rest of the recorded block in
    // place.
    std::transform(c.bytes.begin(), c.bytes.end(), block.begin() + c.offset,
                   [](char b) { return std::byte(b); });
    const auto identify = parseNVMeIdentify(block);
    ASSERT_TRUE(identify.has_value());
    EXPECT_EQ(identify->valid, c.valid);
  }

  // Every prefix below kNvmeIdentifyMinimumSize must be rejected.
  for (std::size_t length = 0; length < kNvmeIdentifyMinimumSize; ++length) {
    EXPECT_FALSE(parseNVMeIdentify(std::span(recorded).first(length)).has_value()) << length;
  }
  // Exactly kNvmeIdentifyMinimumSize bytes is enough, because every field read lies in that range.
  const auto shortest = parseNVMeIdentify(std::span(recorded).first(kNvmeIdentifyMinimumSize));
  ASSERT_TRUE(shortest.has_value());
  EXPECT_EQ(shortest->model, "THNSN5512GPU7 TOSHIBA");
}

TEST(ParseNVMeIdentify, FlippedBitsOfRecordedController) {
  Bytes block = readFile(kFixtures + "nvme/TOSHIBA_THNSN5512GPU7.bin");
  ASSERT_EQ(block.size(), 4096u);
  // Only the first kNvmeIdentifyMinimumSize bytes are flipped, since the parser reads nothing
  // beyond them.
  for (std::size_t bitNumber = 0; bitNumber < 8 * kNvmeIdentifyMinimumSize; ++bitNumber) {
    block[bitNumber / 8] ^= std::byte(1u << (bitNumber % 8));
    const auto identify = parseNVMeIdentify(block);
    ASSERT_TRUE(identify.has_value());
    // Since S.M.A.R.T. is always listed, front() is never called on an empty vector.
    ASSERT_EQ(identify->features.front(), "S.M.A.R.T.");
    if (identify->valid) {
      ASSERT_TRUE(std::all_of(identify->model.begin(), identify->model.end(), [](char c) {
        return c >= 32 && c <= 126;
      })) << bitNumber;
    }
    block[bitNumber / 8] ^= std::byte(1u << (bitNumber % 8));
  }
}

}  // namespace
}  // namespace kel::drives
