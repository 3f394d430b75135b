/*
 * Integer geometry of the read test: block span, sequential regions, quick spot offsets and
 * full-scan read lengths, all rounded down to whole units.
 */
#include "drivetests/read_plan.h"

#include <algorithm>

namespace kel::drivetests {
namespace {

std::int64_t roundDown(std::int64_t value, std::int64_t unit) { return value / unit * unit; }

}  // namespace

std::int64_t blockSpan(std::int64_t size) { return roundDown(size, kBlockSize); }

SequentialRegions sequentialRegions(std::int64_t span) {
  const std::int64_t length =
      span >= kGiB ? 256 * kMiB : std::max(roundDown(span / 4, kLargeRead), kLargeRead);
  return SequentialRegions{
      .length = length,
      .starts = {0, roundDown(span / 2, kLargeRead),
                 std::max<std::int64_t>(span - length - kLargeRead, 0)},
  };
}

std::int64_t quickSpotOffset(std::int64_t span, int spot) {
  // Multiplies before dividing to keep precision: 64 MiB span, spot 1 gives 63 MiB / 1,023 =
  // 64,575, rounded down to 61,440.
  return roundDown((span - kQuickSpotRead) * spot / (kQuickSpots - 1), kBlockSize);
}

double quickCoverage(std::int64_t size) {
  // 1 GiB over 512 MiB is 200 %, clamped to 100.
  return std::min(static_cast<double>(kGiB) / static_cast<double>(size) * 100, 100.0);
}

std::int64_t fullScanReadLength(std::int64_t size, std::int64_t offset,
                                std::int64_t logicalSector) {
  const std::int64_t sector = std::max<std::int64_t>(logicalSector, 512);
  return roundDown(std::min(kLargeRead, size - offset), sector);
}

}  // namespace kel::drivetests
