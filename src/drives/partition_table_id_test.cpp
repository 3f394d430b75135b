/*
 * Checks diskIDFrom against drive starts saved from real partitioning and formatting tools, a
 * blank drive, a GPT header placed for 4096-byte sectors, and every truncation and single-bit
 * change of each saved start.
 */
#include "drives/partition_table_id.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kel::drives {
namespace {

// Reads a saved start byte by byte and expects exactly 1024 bytes, the two 512-byte sectors
// diskIDFrom needs.
std::vector<std::byte> fixture(const std::string& name) {
  std::ifstream file(KEL_SOURCE_DIR "/src/drives/testdata/" + name, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::byte> data(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) data[i] = static_cast<std::byte>(bytes[i]);
  EXPECT_EQ(data.size(), 1024u) << name;
  return data;
}

const struct {
  const char* file;
  const char* id;
} kFixtures[] = {
    {"start-gpt.bin", "5E1D2C3B-4A59-4687-9A1B-C2D3E4F50617"},  // the GUID sgdisk was given
    {"start-mbr.bin", "1A2B3C4D"},                              // sfdisk's label-id
    // File systems made on the whole drive, without a partition table.
    {"start-fat12.bin", ""},
    {"start-fat16.bin", ""},
    {"start-fat32.bin", ""},
    {"start-ntfs.bin", ""},
    {"start-exfat.bin", ""},
};

TEST(DiskIDFrom, FindsTheTableIDOfRealToolsImagesAndNoneOnAFileSystem) {
  for (const auto& testCase : kFixtures) {
    SCOPED_TRACE(testCase.file);
    EXPECT_EQ(diskIDFrom(fixture(testCase.file), 512), testCase.id);
  }
}

TEST(DiskIDFrom, ABlankDriveHasNone) {
  EXPECT_EQ(diskIDFrom(std::vector<std::byte>(1024), 512), "");
  EXPECT_EQ(diskIDFrom(std::vector<std::byte>(8192), 4096), "");
}

TEST(DiskIDFrom, TheGptHeaderIsLookedForInTheSecondLogicalSector) {
  // sgdisk's header moved to where a drive with 4096-byte sectors keeps it.
  const auto gpt = fixture("start-gpt.bin");
  // The protective MBR stays at byte 0 and the GPT header moves to byte 4096, the start of the
  // second 4096-byte sector.
  std::vector<std::byte> large(8192);
  std::copy(gpt.begin(), gpt.begin() + 512, large.begin());
  std::copy(gpt.begin() + 512, gpt.end(), large.begin() + 4096);
  EXPECT_EQ(diskIDFrom(large, 4096), "5E1D2C3B-4A59-4687-9A1B-C2D3E4F50617");
  // Read as 512-byte sectors, only the protective MBR's signature is seen.
  EXPECT_EQ(diskIDFrom(large, 512), "00000000");
  // 4096-byte sectors need both sectors whole.
  EXPECT_EQ(diskIDFrom(gpt, 4096), "");
}

TEST(DiskIDFrom, TruncatedAndBitFlippedStartsNeverReadPastTheData) {
  for (const auto& testCase : kFixtures) {
    SCOPED_TRACE(testCase.file);
    const auto start = fixture(testCase.file);
    // Every length below 1024 is under two 512-byte sectors, so each truncation must give no ID.
    for (std::size_t length = 0; length < start.size(); ++length) {
      EXPECT_EQ(diskIDFrom(std::span(start).first(length), 512), "") << length;
    }
    for (std::size_t index = 0; index < start.size(); ++index) {
      for (int bit = 0; bit < 8; ++bit) {
        auto flipped = start;
        flipped[index] ^= static_cast<std::byte>(1 << bit);
        const std::string id = diskIDFrom(flipped, 512);
        // A flipped bit may create or destroy a signature, so any result passes as long as it has
        // one of the three shapes: empty, eight hex digits or a 36-character GUID.
        EXPECT_TRUE(id.empty() || id.size() == 8 || id.size() == 36) << index << " " << bit;
      }
    }
  }
  // A sector size of 0 is below 512 and yields no ID even with data present.
  EXPECT_EQ(diskIDFrom(std::vector<std::byte>(1024), 0), "");
}

}  // namespace
}  // namespace kel::drives
