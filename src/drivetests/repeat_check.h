#pragma once
// The read-only check for a counterfeit drive whose controller wraps its
// addresses: such a drive reports more than it holds, and the data at an
// offset reads the same as at that offset modulo its real size, a power of
// two. Nothing is written, so the check only sees data that is already there.

#include <cstdint>
#include <optional>
#include <string>

#include "drives/raw_reader.h"
#include "drivetests/hooked_read.h"

namespace kel::drivetests {

// Smaller drives are not checked.
inline constexpr std::int64_t kRepeatCheckMinSize = 4'294'967'296;

struct RepeatFinding {
  bool cancelled = false;              // stopped before a read; no conclusion
  std::optional<std::int64_t> period;  // the power of two the data repeats at
};

// Probes 48 blocks of 4 KiB in the upper half of the drive and compares each
// with the block at its offset modulo every power of two from 1 GiB up.
// Failed reads and blocks of one repeated byte tell nothing and are skipped;
// with 8 or more telling probes, the period that most of them match (the
// smallest on a tie) is reported when at least 80 % of them match it. Reads
// are hooked, not counted.
RepeatFinding findRepeat(drives::RawReader& reader, std::int64_t size, const ReadHooks& hooks);

// "Data on this drive repeats every 8.6 GB – typical of a fake drive whose
// real size is about 8.6 GB".
std::string repeatNote(std::int64_t period);

}  // namespace kel::drivetests
