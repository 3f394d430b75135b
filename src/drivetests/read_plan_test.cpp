#include "drivetests/read_plan.h"

#include <gtest/gtest.h>

namespace kel::drivetests {
namespace {

TEST(ReadPlan, RegionsSpotsAndCoverageByDriveSize) {
  const struct {
    const char* name;
    std::int64_t size;
    std::int64_t length;
    std::array<std::int64_t, 3> starts;
    std::array<std::int64_t, 4> spots;  // quick spots 0, 1, 511 and 1023
    double coverage;
  } cases[] = {
      {"64 MiB: a quarter of the drive per region",
       64 * kMiB,
       16 * kMiB,
       {0, 32 * kMiB, 44 * kMiB},
       {0, 61'440, 32'997'376, 63 * kMiB},
       100},
      {"512 MiB",
       512 * kMiB,
       128 * kMiB,
       {0, 256 * kMiB, 380 * kMiB},
       {0, 520'192, 267'649'024, 511 * kMiB},
       100},
      // 500 GB is not a whole number of 4 MiB; the middle region starts below it.
      {"1 TB: 256 MiB regions, 1 GiB of spots",
       1'000'000'000'000,
       256 * kMiB,
       {0, 499'998'785'536, 1'000'000'000'000 - 260 * kMiB},
       {0, 977'514'496, 499'510'714'368, 1'000'000'000'000 - kMiB},
       0.1073741824},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t span = blockSpan(c.size);
    const SequentialRegions regions = sequentialRegions(span);
    EXPECT_EQ(regions.length, c.length);
    EXPECT_EQ(regions.starts, c.starts);
    const int spots[] = {0, 1, 511, 1023};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quickSpotOffset(span, spots[i]), c.spots[i]) << spots[i];
    EXPECT_DOUBLE_EQ(quickCoverage(c.size), c.coverage);
  }
}

TEST(ReadPlan, SpanAndSmallRegionsKeepToWholeUnits) {
  // A drive that is not a whole number of 4096-byte blocks.
  EXPECT_EQ(blockSpan(512 * kMiB + 3 * 512), 512 * kMiB);
  // A quarter of 70 MiB is 17.5 MiB: 16 MiB in whole 4 MiB; the last region
  // ends 4 MiB before the end.
  const SequentialRegions odd = sequentialRegions(70 * kMiB);
  EXPECT_EQ(odd.length, 16 * kMiB);
  EXPECT_EQ(odd.starts, (std::array<std::int64_t, 3>{0, 32 * kMiB, 50 * kMiB}));
  // Below 16 MiB a quarter is less than one read; a region is never shorter.
  const SequentialRegions tiny = sequentialRegions(12 * kMiB);
  EXPECT_EQ(tiny.length, 4 * kMiB);
  EXPECT_EQ(tiny.starts, (std::array<std::int64_t, 3>{0, 4 * kMiB, 4 * kMiB}));
  // Just under 1 GiB the quarter rule still applies.
  EXPECT_EQ(sequentialRegions(kGiB - 4096).length, 252 * kMiB);
}

TEST(ReadPlan, FullScanReadsAreWholeSectorsUpToTheEnd) {
  const std::int64_t size = 72 * kMiB + 1536;
  const struct {
    std::int64_t offset;
    std::int64_t sector;
    std::int64_t length;
  } cases[] = {
      {0, 512, 4 * kMiB},         {68 * kMiB, 512, 4 * kMiB},
      {72 * kMiB, 512, 1536},  // the rest, three sectors
      {72 * kMiB, 4096, 0},    // less than one sector is left: the scan ends
      {72 * kMiB, 0, 1536},    // an unknown sector size counts as 512
      {72 * kMiB + 1536, 512, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << " / " << c.sector);
    EXPECT_EQ(fullScanReadLength(size, c.offset, c.sector), c.length);
  }
}

}  // namespace
}  // namespace kel::drivetests
