// Reading recorded answers: hexadecimal text, files, and the tagged fixture
// files of the shared fixtures folder, whole, cut short and with bits flipped.

#include "lab/recorded_answers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

// The fixtures path is built from the KEL_SOURCE_DIR macro.
const std::filesystem::path kFixtures = KEL_SOURCE_DIR "/../shared/fixtures";

std::vector<std::filesystem::path> fixtureFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures / folder)) {
    if (entry.path().extension() == ".bin") files.push_back(entry.path());
  }
  // Sorting makes the order of files independent of how the directory iterator lists them.
  std::ranges::sort(files);
  return files;
}

// Where the records of a well-formed tagged file end.
std::vector<std::size_t> recordEnds(const Block& bytes) {
  // Reads each big-endian length by hand rather than through the code under test. It stops once
  // fewer than 8 header bytes remain. Example: two records of 512 bytes give ends 520 and 1040.
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const std::size_t length = std::to_integer<std::size_t>(bytes[at + 4]) << 24 |
                               std::to_integer<std::size_t>(bytes[at + 5]) << 16 |
                               std::to_integer<std::size_t>(bytes[at + 6]) << 8 |
                               std::to_integer<std::size_t>(bytes[at + 7]);
    at += 8 + length;
    ends.push_back(at);
  }
  return ends;
}

TEST(LabRecordedAnswers, ReadsHexadecimalText) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // The good cases cover empty text giving an empty block, digits in mixed case, and spaces,
  // newlines and tabs between pairs.
  const Case good[] = {
      {"", {}},
      {"00ff7A", {0x00, 0xFF, 0x7A}},
      {"40 00\nff 3f\t37 c8", {0x40, 0x00, 0xFF, 0x3F, 0x37, 0xC8}},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseHex(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    ASSERT_EQ(parsed->size(), c.bytes.size());
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ((*parsed)[i], std::byte{c.bytes[i]});
  }
  // The bad cases are an odd digit count, a space inside a pair, a non-hex letter, punctuation,
  // and a "0x" prefix.
  for (const char* bad : {"0", "0 0", "0g", "00-11", "0x00"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseHex(bad).has_value());
  }
}

TEST(LabRecordedAnswers, TakesHexOrAFileInTheFolder) {
  testing::TempFolder folder;
  // Writes the three bytes 01 02 03 with an explicit length, so the string does not stop at a zero
  // byte.
  std::ofstream(folder.path() / "id.bin", std::ios::binary) << std::string("\x01\x02\x03", 3);
  const auto fromFile = recordedBlock({{"file", "id.bin"}}, folder.path());
  ASSERT_TRUE(fromFile.has_value()) << fromFile.error().message;
  EXPECT_EQ(*fromFile, (Block{std::byte{1}, std::byte{2}, std::byte{3}}));
  EXPECT_EQ(recordedBlock("0102", folder.path())->size(), 2u);
  EXPECT_FALSE(recordedBlock({{"file", "missing.bin"}}, folder.path()).has_value());
  // A number is neither a string nor an object.
  EXPECT_FALSE(recordedBlock(42, folder.path()).has_value());
  // The extra "hex" key makes the object's size 2, which recordedBlock refuses.
  EXPECT_FALSE(recordedBlock({{"file", "id.bin"}, {"hex", "00"}}, folder.path()).has_value());
}

TEST(LabRecordedAnswers, ReadsEveryAtaFixture) {
  const auto files = fixtureFiles("ata");
  ASSERT_EQ(files.size(), 15u) << "13 tagged recordings and 2 plain identify blocks";
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto bytes = readBlockFile(file);
    ASSERT_TRUE(bytes.has_value());
    const auto fixture = readFixture(*bytes);
    ASSERT_TRUE(fixture.has_value()) << fixture.error().message;
    ASSERT_TRUE(fixture->ataIdentify.has_value());
    EXPECT_EQ(fixture->ataIdentify->size(), 512u);
    EXPECT_FALSE(fixture->nvmeIdentify.has_value());
    // Plain identify blocks are exactly 512 bytes, so any other size means the file is tagged.
    const bool tagged = bytes->size() != 512;
    EXPECT_EQ(fixture->smartData.has_value(), tagged);
    EXPECT_EQ(fixture->smartThresholds.has_value(), tagged);
    // The one recording whose status flag is 0 has attribute 5 (current 118)
    // below its threshold (140): the flag says "good", not "failed".
    const bool failing = file.filename() == "WDC_WD20EARS-00MVWB0.bin";
    // Plain blocks carry no SMST record, so the flag must stay empty for them.
    EXPECT_EQ(fixture->selfAssessmentFails, tagged ? std::optional(failing) : std::nullopt);
  }
  const auto nvme = readFixture(*readBlockFile(kFixtures / "nvme/TOSHIBA_THNSN5512GPU7.bin"));
  ASSERT_TRUE(nvme.has_value());
  ASSERT_TRUE(nvme->nvmeIdentify.has_value());
  EXPECT_EQ(nvme->nvmeIdentify->size(), 4096u);
}

TEST(LabRecordedAnswers, RefusesCutAndBentFixturesWithoutCrashing) {
  for (const auto& file : fixtureFiles("ata")) {
    const Block whole = *readBlockFile(file);
    // Plain blocks have no records to cut at, so they are skipped.
    if (whole.size() == 512) continue;
    SCOPED_TRACE(file.filename().string());
    const auto ends = recordEnds(whole);
    // Every shorter prefix must fail except one ending exactly on a record boundary. Length 0 is
    // untagged and of the wrong size, and it is never in `ends`.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const auto cut = readFixture(std::span(whole).first(length));
      const bool boundary = std::ranges::find(ends, length) != ends.end();
      EXPECT_EQ(cut.has_value(), boundary) << "cut to " << length << " bytes";
    }
    // The 128 bits cover the first 16 bytes: the tag, the length and the start of the first
    // record's data. A flipped copy may still parse, but any block it yields must be 512 bytes.
    for (std::size_t bit = 0; bit < 8 * 16; ++bit) {
      Block bent = whole;
      bent[bit / 8] ^= static_cast<std::byte>(1u << (bit % 8));
      const auto read = readFixture(bent);
      if (!read) continue;
      for (const auto* block : {&read->ataIdentify, &read->smartData, &read->smartThresholds}) {
        if (*block) {
          EXPECT_EQ((*block)->size(), 512u);
        }
      }
    }
  }
  // 100 zero bytes match no tag and are neither 512 nor 4096 long.
  EXPECT_FALSE(readFixture(Block(100)).has_value()) << "neither tagged nor an identify block";
}

}  // namespace
}  // namespace kel::lab
