// The image behind a lab drive: storage that repeats, reads past the page
// cache, and images that already exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "lab/sparse_image.h"
#include "testing/temp_folder.h"

namespace kel::lab {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::vector<std::byte> pattern(std::size_t length, int seed) {
  std::vector<std::byte> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::byte>((i * 7 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

// `length` bytes inside `storage` starting `skew` bytes after a 4096-byte boundary.
std::span<std::byte> window(std::vector<std::byte>& storage, std::size_t length, std::size_t skew) {
  storage.resize(length + 8192);
  const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
  const std::size_t start = (4096 - address % 4096) % 4096 + skew;
  return std::span(storage).subspan(start, length);
}

TEST(LabSparseImage, ARepeatingStorageWrapsAtItsPeriod) {
  testing::TempFolder folder;
  const auto path = folder.path() / "fake.img";
  auto opened = SparseImage::open(path, 64 * kMiB, 8 * kMiB);
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;
  EXPECT_TRUE(opened->fresh);
  EXPECT_EQ(std::filesystem::file_size(path), 8 * kMiB) << "only the real storage is kept";
  EXPECT_EQ(image.size(), 64 * kMiB);

  const auto written = pattern(1024, 1);
  ASSERT_EQ(*image.writeAt(8 * kMiB - 512, written), 1024u);
  std::vector<std::byte> back(1024);
  ASSERT_EQ(*image.readAt(40 * kMiB - 512, back), 1024u);
  EXPECT_EQ(back, written) << "the same storage, four periods on";
  std::vector<std::byte> start(512);
  ASSERT_EQ(*image.readAt(0, start), 512u);
  EXPECT_TRUE(std::equal(start.begin(), start.end(), written.begin() + 512))
      << "a transfer across the end of the storage goes on at its start";

  EXPECT_EQ(*image.writeAt(64 * kMiB - 512, written), 512u) << "the drive still ends at its size";
  EXPECT_EQ(*image.readAt(64 * kMiB, back), 0u);
}

TEST(LabSparseImage, DirectReadsSeeWhatCachedReadsSee) {
  testing::TempFolder folder;
  auto opened = SparseImage::open(folder.path() / "drive.img", 16 * kMiB);
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  auto& image = *opened->image;
  const auto first = pattern(64 * 1024, 2);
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
    const auto direct = window(storage, first.size(), skew);
    ASSERT_EQ(*image.readAt(12288, direct, true), first.size());
    EXPECT_TRUE(std::ranges::equal(direct, first));

    const auto again = pattern(4096, 3 + static_cast<int>(skew));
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto opened = SparseImage::open(path, c.size, c.repeatEvery);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    EXPECT_EQ(opened->fresh, !c.kept);
    std::vector<std::byte> back(content.size());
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

}  // namespace
}  // namespace kel::lab
