#pragma once
// Where the read test reads and how much: pure arithmetic on the drive's size,
// so the geometry of every phase can be checked without a drive.

#include <array>
#include <cstdint>

namespace kel::drivetests {

inline constexpr std::int64_t kMiB = 1'048'576;
inline constexpr std::int64_t kGiB = 1'073'741'824;
// Smaller drives are not read: their storage is usually gone and only the
// controller answers.
inline constexpr std::int64_t kMinTestSize = 64 * kMiB;
// The sequential, full-scan and quick buffers are this large.
inline constexpr std::int64_t kLargeRead = 4 * kMiB;
// The random reads and the repeat check's probes.
inline constexpr std::int64_t kBlockSize = 4096;
inline constexpr std::int64_t kQuickSpotRead = kMiB;
inline constexpr int kQuickSpots = 1024;

// The drive's size rounded down to whole 4096-byte blocks: the part that the
// sequential, random and quick phases address.
std::int64_t blockSpan(std::int64_t size);

// The three regions of the sequential phase: at the start, in the middle and
// near the end, each `length` bytes long.
struct SequentialRegions {
  std::int64_t length = 0;
  std::array<std::int64_t, 3> starts{};
};

// Regions of 256 MiB on drives of 1 GiB and more; on smaller drives a quarter
// of the span in whole 4 MiB, at least 4 MiB. `span` is blockSpan(size).
SequentialRegions sequentialRegions(std::int64_t span);

// The offset of quick spot `spot` (0 to 1023): spread evenly from 0 to the
// last whole MiB, on a 4096-byte boundary.
std::int64_t quickSpotOffset(std::int64_t span, int spot);

// Per cent of the drive the quick scan's 1,024 spots of 1 MiB cover; at most
// 100.
double quickCoverage(std::int64_t size);

// The length of the full scan's read at `offset`: 4 MiB, or what is left of
// the drive rounded down to whole logical sectors (at least 512 bytes each).
// Zero ends the scan.
std::int64_t fullScanReadLength(std::int64_t size, std::int64_t offset, std::int64_t logicalSector);

}  // namespace kel::drivetests
