/*
 * Runs the read test's measuring phases against a ReadRun: each phase reads only through
 * run.reads, times itself on run.clock, reports through run.report and writes its figures into
 * run.result. The percents they report lie end to end: sequential 0–25, random 25–40, surface
 * 40–100. Speeds and IOPS come only from reads that returned kRead, while CountedReads counts
 * every read that was not cancelled, failed ones included. A cancelled read makes each phase
 * return at once, leaving the figures it would set only at its end unset.
 */
#include "drivetests/read_phases.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "drives/aligned_buf.h"
#include "drivetests/read_plan.h"
#include "drivetests/read_progress.h"

namespace kel::drivetests {
namespace {

using namespace std::chrono_literals;

// The same four seconds in two forms: the chrono one bounds the loop, the double one scales the
// percent.
constexpr auto kRandomPhaseTime = 4s;
constexpr double kRandomPhaseSeconds = 4;
// A cap on successful reads; failed ones skip the count.
constexpr std::int64_t kRandomReadLimit = 200'000;
constexpr std::int64_t kRandomReportEvery = 200;
// Progress never costs the scan noticeable time: a report takes the State
// lock and formats text, so the full scan reports at most this often and the
// quick scan at every 16th spot.
constexpr auto kFullScanReportEvery = 300ms;
constexpr int kQuickReportEvery = 16;

// Elapsed time in fractional seconds, the unit every rate here is built from.
double secondsBetween(platform::Clock::TimePoint from, platform::Clock::TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

// Spot n is reported at 40 + n / 1,024 × 60 percent, before it is read: spot 512 shows 70 %.
void readQuick(ReadRun& run) {
  const std::int64_t span = blockSpan(run.result.disk.size);
  const drives::AlignedBuf buffer = drives::alignedBuf(kLargeRead);
  // Only the first 1 MiB of the 4 MiB buffer is used per spot.
  const auto spotBuffer = buffer.bytes.first(kQuickSpotRead);
  for (int spot = 0; spot < kQuickSpots; ++spot) {
    if (spot % kQuickReportEvery == 0) {
      run.report(kQuickPhase, quickDetail(spot, kQuickSpots, run.result.readErrors),
                 static_cast<double>(spot) / kQuickSpots * 60 + 40);
    }
    // A failed spot still counts as a chunk; only a cancel leaves early, which also leaves
    // coverage unset.
    if (run.reads.read(spotBuffer, quickSpotOffset(span, spot)) == ReadStep::kCancelled) return;
    ++run.result.chunks;
  }
  run.result.coverage = quickCoverage(run.result.disk.size);
}

// Reads from offset 0 to the end in lengths chosen by fullScanReadLength, reporting at most every
// 300 ms with the average rate since the scan began.
void readFull(ReadRun& run) {
  const std::int64_t size = run.result.disk.size;
  const drives::AlignedBuf buffer = drives::alignedBuf(kLargeRead);
  const auto begun = run.clock.now();
  auto lastReport = begun;
  std::int64_t offset = 0;
  // The loop ends when the length is zero: on 72 MiB + 1,536 bytes with 512-byte sectors the last
  // read is 1,536 bytes, and the next length is 0.
  while (const std::int64_t length =
             fullScanReadLength(size, offset, run.result.disk.logicalSector)) {
    if (run.reads.read(buffer.bytes.first(length), offset) == ReadStep::kCancelled) return;
    ++run.result.chunks;
    offset += length;
    const auto now = run.clock.now();
    // Strictly more than 300 ms since the last report, so a scan shorter than that reports
    // nothing.
    if (now - lastReport > kFullScanReportEvery) {
      lastReport = now;
      run.report(kFullPhase,
                 fullScanDetail(offset, size, secondsBetween(begun, now), run.result.readErrors),
                 static_cast<double>(offset) / static_cast<double>(size) * 60 + 40);
    }
  }
  // Reached only without a cancel, so coverage is 100 even when reads failed.
  run.result.coverage = 100;
}

}  // namespace

// Reads the three regions in order with the one 4 MiB buffer, timing only successful reads, and
// reports after every read that was not cancelled.
void readSequential(ReadRun& run) {
  const std::int64_t span = blockSpan(run.result.disk.size);
  const SequentialRegions regions = sequentialRegions(span);
  const drives::AlignedBuf buffer = drives::alignedBuf(kLargeRead);
  std::int64_t bytes = 0;
  double seconds = 0;
  // Reads one region; false when the job was cancelled.
  const auto readRegion = [&](std::size_t region) {
    const std::int64_t start = regions.starts[region];
    for (std::int64_t offset = start;
         offset < start + regions.length && offset + kLargeRead <= span; offset += kLargeRead) {
      const auto began = run.clock.now();
      const ReadStep step = run.reads.read(buffer.bytes, offset);
      if (step == ReadStep::kCancelled) return false;
      // A failed read adds to bytesRead through CountedReads but not to the speed.
      if (step == ReadStep::kRead) {
        seconds += secondsBetween(began, run.clock.now());
        bytes += kLargeRead;
      }
      // Bytes of all regions before this read: region 1 starting at 256 MiB, read at 280 MiB with
      // 128 MiB regions, gives 152 MiB, shown as 152 / 384 × 25 ≈ 9.9 %.
      const auto done = offset + regions.length * static_cast<std::int64_t>(region) - start;
      run.report(kSequentialPhase, rateDetail(bytes, seconds),
                 static_cast<double>(done) / static_cast<double>(3 * regions.length) * 25);
    }
    return true;
  };
  for (std::size_t region = 0; region < regions.starts.size(); ++region) {
    if (!readRegion(region)) break;
  }
  // With no timed successful read, seqMBps keeps its earlier value.
  if (seconds > 0) run.result.seqMBps = static_cast<double>(bytes) / 1e6 / seconds;
}

void readRandom(ReadRun& run) {
  const std::int64_t blocks = blockSpan(run.result.disk.size) / kBlockSize;
  // The wall clock's nanoseconds as the seed, so the blocks differ from run to run.
  std::mt19937_64 generator(static_cast<std::uint64_t>(
      std::chrono::nanoseconds(run.clock.wallNow().time_since_epoch()).count()));
  // Any block but the last.
  std::uniform_int_distribution<std::int64_t> pickBlock(0, blocks - 2);
  const drives::AlignedBuf buffer = drives::alignedBuf(kBlockSize);
  const auto begun = run.clock.now();
  std::int64_t count = 0;
  double seconds = 0;
  while (count < kRandomReadLimit) {
    const auto started = run.clock.now();
    // Checked before each read, so the phase may run one read past four seconds.
    if (started - begun >= kRandomPhaseTime) break;
    const ReadStep step = run.reads.read(buffer.bytes, pickBlock(generator) * kBlockSize);
    if (step == ReadStep::kCancelled) break;
    // A failed read is neither timed nor counted; the time check still ends the loop.
    if (step == ReadStep::kFailed) continue;
    const auto finished = run.clock.now();
    // Only the read itself is timed, not the loop around it.
    seconds += secondsBetween(started, finished);
    ++count;
    if (count % kRandomReportEvery == 0) {
      // Clamped to four seconds so the percent never passes 40; 2 s elapsed shows 32.5 %.
      const double elapsed = std::min(secondsBetween(begun, finished), kRandomPhaseSeconds);
      run.report(kRandomPhase, iopsDetail(count, seconds), elapsed / kRandomPhaseSeconds * 15 + 25);
    }
  }
  if (count > 0 && seconds > 0) {
    // IOPS and latency are reciprocal: 2,000 reads in 2 s give 1,000 IOPS and 1 ms.
    run.result.randIOPS = static_cast<double>(count) / seconds;
    run.result.randLatMs = 1000 * seconds / static_cast<double>(count);
  }
}

void readSurface(ReadRun& run) {
  // Any mode other than "full" gets the quick sample.
  if (run.result.mode == "full") {
    readFull(run);
  } else {
    readQuick(run);
  }
}

}  // namespace kel::drivetests
