// The image behind a lab drive: storage that repeats, storage that holds old
// data, reads past the page cache, and images that already exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "lab/sparse_image.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Byte i is (7i + seed) mod 251. Since 4096 is no multiple of 251, two 4096-byte blocks of it do
// not match. Example: seed 1 gives 1, 8, 15, and byte 36 is 253 mod 251 = 2.
std::vector<std::byte> pattern(std::size_t length, int seed) {
  std::vector<std::byte> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::byte>((i * 7 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

// `length` bytes inside `storage` starting `skew` bytes after a 4096-byte boundary.
std::span<std::byte> window(std::vector<std::byte>& storage, std::size_t length, std::size_t skew) {
  // The 8192 extra bytes leave room for up to 4095 bytes of padding to the boundary plus a skew
  // below 4096.
  storage.resize(length + 8192);
  const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
  // Example: an address 3856 past a boundary needs 240 bytes of padding, so a skew of 1 starts at
  // 241; an aligned address needs 0, not 4096. The span points into `storage`, which must not be
  // resized afterwards.
  const std::size_t start = (4096 - address % 4096) % 4096 + skew;
  return std::span(storage).subspan(start, length);
}

TEST(LabSparseImage, ARepeatingStorageWrapsAtItsPeriod) {
  testing::TempFolder folder;
  const auto path = folder.path() / "fake.img";
  // A 64 MiB drive whose storage repeats every 8 MiB.
  auto opened = SparseImage::open(path, 64 * kMiB, {.repeatEvery = 8 * kMiB});
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;
  EXPECT_TRUE(opened->fresh);
  EXPECT_EQ(std::filesystem::file_size(path), 8 * kMiB) << "only the real storage is kept";
  EXPECT_EQ(image.size(), 64 * kMiB);

  const auto written = pattern(1024, 1);
  // The write straddles the end of the storage: 512 bytes at its end, 512 at its start.
  ASSERT_EQ(*image.writeAt(8 * kMiB - 512, written), 1024u);
  std::vector<std::byte> back(1024);
  // 40 MiB - 512 is 8 MiB - 512 plus four periods, so it is the same file offset.
  ASSERT_EQ(*image.readAt(40 * kMiB - 512, back), 1024u);
  EXPECT_EQ(back, written) << "the same storage, four periods on";
  std::vector<std::byte> start(512);
  ASSERT_EQ(*image.readAt(0, start), 512u);
  EXPECT_TRUE(std::equal(start.begin(), start.end(), written.begin() + 512))
      << "a transfer across the end of the storage goes on at its start";

  // Only 512 of the 1024 bytes fit before the drive's end.
  EXPECT_EQ(*image.writeAt(64 * kMiB - 512, written), 512u) << "the drive still ends at its size";
  EXPECT_EQ(*image.readAt(64 * kMiB, back), 0u);
}

TEST(LabSparseImage, DirectReadsSeeWhatCachedReadsSee) {
  testing::TempFolder folder;
  auto opened = SparseImage::open(folder.path() / "drive.img", 16 * kMiB);
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;
  const auto first = pattern(64 * 1024, 2);
  // 12288 is three 4096-byte blocks, so the offset suits O_DIRECT.
  ASSERT_TRUE(image.writeAt(12288, first).has_value());

  std::vector<std::byte> cached(first.size());
  ASSERT_EQ(*image.readAt(12288, cached), first.size());
  EXPECT_EQ(cached, first);
  // An aligned buffer goes past the cache where the file system allows it; a
  // skewed one cannot and is read through the cache. Both see the same bytes,
  // also those written a moment ago and not yet flushed.
  for (const std::size_t skew : {0, 1}) {
    SCOPED_TRACE(skew);
    std::vector<std::byte> storage;
    // Skew 0 gives an aligned buffer. Skew 1 gives one that O_DIRECT cannot take, so it ends up
    // read through the cache.
    const auto direct = window(storage, first.size(), skew);
    ASSERT_EQ(*image.readAt(12288, direct, true), first.size());
    EXPECT_TRUE(std::ranges::equal(direct, first));

    const auto again = pattern(4096, 3 + static_cast<int>(skew));
    // Written without a flush before the direct read that follows.
    ASSERT_TRUE(image.writeAt(kMiB, again).has_value());
    ASSERT_EQ(*image.readAt(kMiB, direct.first(4096), true), 4096u);
    EXPECT_TRUE(std::ranges::equal(direct.first(4096), again));
  }
}

TEST(LabSparseImage, AnImageOfTheRightLengthIsUsedAsItIs) {
  testing::TempFolder folder;
  const auto path = folder.path() / "real.img";
  const auto content = pattern(2 * kMiB, 4);
  {
    // The ofstream closes at the end of this block, so the bytes are in the file before open looks
    // at its length.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
  }
  struct Case {
    std::uint64_t size;
    std::optional<std::uint64_t> repeatEvery;
    bool kept;
  };
  // The last case remakes the image, so it comes last.
  const Case cases[] = {
      {2 * kMiB, std::nullopt, true}, {16 * kMiB, 2 * kMiB, true}, {4 * kMiB, std::nullopt, false}};
  // Each opened image is destroyed at the end of its iteration, closing its descriptors before the
  // next open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // Case 2 keeps the file because its 2 MiB period, not the 16 MiB drive, sets the file's
    // length. Case 3 wants 4 MiB and so remakes the file.
    auto opened = SparseImage::open(path, c.size, {.repeatEvery = c.repeatEvery});
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    EXPECT_EQ(opened->fresh, !c.kept);
    std::vector<std::byte> back(content.size());
    // Reads 2 MiB even from the 4 MiB image, where all of it must be zeros.
    ASSERT_EQ(*opened->image->readAt(0, back), content.size());
    if (c.kept) {
      EXPECT_EQ(back, content);
      EXPECT_EQ(std::filesystem::file_size(path), content.size());
    } else {
      EXPECT_TRUE(std::ranges::all_of(back, [](std::byte b) { return b == std::byte{0}; }));
      EXPECT_EQ(std::filesystem::file_size(path), c.size);
    }
  }
}

bool uniform(std::span<const std::byte> bytes) {
  // An empty span gives true without calling the lambda, so front() is reached only when there is
  // a byte.
  return std::ranges::all_of(bytes, [&bytes](std::byte b) { return b == bytes.front(); });
}

TEST(LabSparseImage, OldDataReadsTheSameAtEveryAlignmentAndUnderWhatIsWritten) {
  testing::TempFolder folder;
  auto opened = SparseImage::open(folder.path() / "used.img", 64 * kMiB,
                                  {.repeatEvery = 8 * kMiB, .oldData = true});
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;

  // Never written: bytes that differ from block to block, and the same again
  // one period on, whichever way a read is cut.
  std::vector<std::byte> whole(64 * 1024);
  // Never written, these 64 KiB are pure old data and serve as the reference for the reads below.
  ASSERT_EQ(*image.readAt(3 * kMiB, whole), whole.size());
  EXPECT_FALSE(uniform(std::span(whole).first(4096)));
  EXPECT_FALSE(
      std::ranges::equal(std::span(whole).first(4096), std::span(whole).subspan(4096, 4096)));
  // A skew of 4093 makes the 1000-byte read cross a 4096-byte boundary.
  for (const std::size_t skew : {0, 1, 7, 4093}) {
    SCOPED_TRACE(skew);
    std::vector<std::byte> piece(1000);
    ASSERT_EQ(*image.readAt(3 * kMiB + skew, piece), piece.size());
    EXPECT_TRUE(std::ranges::equal(piece, std::span(whole).subspan(skew, piece.size())));
    // Five 8 MiB periods further on, this is the same file offset.
    ASSERT_EQ(*image.readAt(3 * kMiB + 5 * 8 * kMiB + skew, piece), piece.size());
    EXPECT_TRUE(std::ranges::equal(piece, std::span(whole).subspan(skew, piece.size())));
  }
  std::vector<std::byte> storage;
  const auto direct = window(storage, 4096, 0);
  ASSERT_EQ(*image.readAt(3 * kMiB, direct, true), 4096u);
  EXPECT_TRUE(std::ranges::equal(direct, std::span(whole).first(4096))) << "past the cache too";

  // Written: reads back as written, also where a write wraps to the start.
  struct Case {
    std::uint64_t offset;
    std::size_t length;
  };
  // The cases are an aligned 4096 bytes, then a write that wraps from 700 bytes before the end of
  // the storage to 800 bytes at its start. Last come 7 bytes inside that start, written after the
  // wrap case was read back.
  const Case cases[] = {{5 * kMiB, 4096}, {8 * kMiB - 700, 1500}, {13, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const auto written = pattern(c.length, static_cast<int>(c.offset % 251));
    ASSERT_EQ(*image.writeAt(c.offset, written), c.length);
    // The write's own offset, and three periods on.
    for (const std::uint64_t at : {c.offset, c.offset + 3 * 8 * kMiB}) {
      std::vector<std::byte> back(c.length);
      ASSERT_EQ(*image.readAt(at, back), c.length);
      EXPECT_EQ(back, written);
    }
  }
}

TEST(LabSparseImage, TellsWhereSomethingWasWritten) {
  testing::TempFolder folder;
  auto opened = SparseImage::open(folder.path() / "drive.img", 64 * kMiB);
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;
  const auto block = pattern(512, 5);
  // Writes 512 bytes each at 512, 9 MiB and 40 MiB - 512.
  for (const std::uint64_t offset : {std::uint64_t{512}, 9 * kMiB, 40 * kMiB - 512})
    ASSERT_TRUE(image.writeAt(offset, block).has_value());

  // In whole blocks of the file system, and only between the ends asked for.
  const auto ranges = image.writtenIn(kMiB, 40 * kMiB - 256);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_GE(ranges[0].offset, kMiB);
  EXPECT_LE(ranges[0].offset, 9 * kMiB);
  EXPECT_GE(ranges[0].offset + ranges[0].length, 9 * kMiB + 512);
  EXPECT_LT(ranges[0].length, 8 * kMiB) << "not the whole file";
  EXPECT_LE(ranges[1].offset, 40 * kMiB - 512);
  EXPECT_EQ(ranges[1].offset + ranges[1].length, 40 * kMiB - 256);
  // No write falls between 20 and 30 MiB.
  EXPECT_TRUE(image.writtenIn(20 * kMiB, 30 * kMiB).empty());
}

}  // namespace
}  // namespace kel::lab
