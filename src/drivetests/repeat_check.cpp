/*
 * Detects, by reading only, a drive whose data wraps at a power of two. findRepeat places probe
 * blocks over the drive's upper half with probeOffset and skips any probe that failed or holds one
 * repeated byte. It compares each remaining probe with the block at its offset modulo each power
 * of two from 2^30 up to just below that offset, and tallies the matches per exponent. Every read
 * goes through hookedRead, so the caller's hooks can stop the check between reads. repeatNote
 * turns a found period into the message text.
 */
#include "drivetests/repeat_check.h"

#include <algorithm>
#include <array>

#include "drives/aligned_buf.h"
#include "drives/fmt_bytes.h"
#include "drivetests/read_plan.h"

namespace kel::drivetests {
namespace {

constexpr int kProbes = 48;
constexpr int kMinTellingProbes = 8;
constexpr double kMatchShare = 0.8;
// No real flash drive is smaller than 1 GiB any more; 2^62 is the largest
// power of two an offset can hold.
constexpr int kFirstExponent = 30;
constexpr int kLastExponent = 62;

// A block of one repeated byte (blank, erased or never written) matches its
// echo on any drive.
bool uniform(std::span<const std::byte> block) {
  return std::ranges::all_of(block, [first = block.front()](std::byte b) { return b == first; });
}

std::int64_t probeOffset(std::int64_t size, int probe) {
  const std::int64_t half = size / 2;
  // Spreads the probes from half the size up to about two blocks short of the end, then rounds
  // down to a multiple of kBlockSize. It multiplies before dividing so small steps are not lost.
  // For 40 GiB, probe 0 lands at exactly 20 GiB.
  return (half + probe * (half - 2 * kBlockSize) / kProbes) / kBlockSize * kBlockSize;
}

}  // namespace

RepeatFinding findRepeat(drives::RawReader& reader, std::int64_t size, const ReadHooks& hooks) {
  RepeatFinding finding;
  if (size < kRepeatCheckMinSize) return finding;
  const drives::AlignedBuf probe = drives::alignedBuf(kBlockSize);
  const drives::AlignedBuf echo = drives::alignedBuf(kBlockSize);
  // Indexed by exponent; only entries kFirstExponent to kLastExponent are ever counted.
  std::array<int, kLastExponent + 1> tally{};
  int telling = 0;
  for (int index = 0; index < kProbes; ++index) {
    const std::int64_t offset = probeOffset(size, index);
    const ReadStep step = hookedRead(reader, hooks, probe.bytes, offset);
    if (step == ReadStep::kCancelled) {
      finding.cancelled = true;
      return finding;
    }
    if (step == ReadStep::kFailed || uniform(probe.bytes)) continue;
    // Only powers below the offset are tried: at or above it the remainder is the offset itself,
    // so the probe would be compared with itself.
    for (int exponent = kFirstExponent;
         exponent <= kLastExponent && (std::int64_t{1} << exponent) < offset; ++exponent) {
      const ReadStep echoStep =
          hookedRead(reader, hooks, echo.bytes, offset % (std::int64_t{1} << exponent));
      if (echoStep == ReadStep::kCancelled) {
        finding.cancelled = true;
        return finding;
      }
      // A failed echo read adds no match, but the probe still counts as telling below.
      if (echoStep == ReadStep::kRead && std::ranges::equal(probe.bytes, echo.bytes)) {
        ++tally[exponent];
      }
    }
    ++telling;
  }
  // A blank or unreadable drive leaves telling at 0, so it gives no period.
  if (telling < kMinTellingProbes) return finding;
  int best = kFirstExponent;
  for (int exponent = kFirstExponent + 1; exponent <= kLastExponent; ++exponent) {
    // Strict comparison keeps the smaller power on a tie. A drive wrapping at 2^33 also matches at
    // 2^34 for probes above 16 GiB, and the smaller one is its real size.
    if (tally[exponent] > tally[best]) best = exponent;
  }
  // With 48 telling probes the winner needs 38.4, so at least 39 matches.
  if (tally[best] >= kMatchShare * telling) finding.period = std::int64_t{1} << best;
  return finding;
}

std::string repeatNote(std::int64_t period) {
  const std::string bytes = drives::fmtBytes(period);
  return "Data on this drive repeats every " + bytes +
         " – typical of a fake drive whose real size is about " + bytes;
}

}  // namespace kel::drivetests
