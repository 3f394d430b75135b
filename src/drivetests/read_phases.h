#pragma once
// The measuring phases of the read test: sequential speed in three regions,
// random 4 KiB reads, and the surface, sampled ("quick") or whole ("full").
// Each phase makes its buffer once, reads only through CountedReads, and
// stops at once when a read finds the job cancelled; the figures gathered so
// far stay in the result.

#include <cstdint>
#include <functional>
#include <string>

#include "drivetests/counted_read.h"
#include "drivetests/test_result.h"
#include "platform/platform.h"

namespace kel::drivetests {

// What the phases work with; everything referred to outlives the run.
struct ReadRun {
  CountedReads& reads;
  // Every time and speed is taken from it.
  platform::Clock& clock;
  // Shows the phase, its second line and the percent of the whole test.
  std::function<void(const char* phase, std::string detail, double percent)> report;
  // Holds the drive record the phases read from and the figures they set.
  TestResult& result;
};

// 0–25 %: 4 MiB reads through the three regions of sequentialRegions;
// seqMBps from the successful reads.
void readSequential(ReadRun& run);

// 25–40 %: 4 KiB reads at random blocks for 4 seconds or 200,000 successful
// reads, whichever comes first; randIOPS and randLatMs from the successful
// reads. The generator is seeded from the clock.
void readRandom(ReadRun& run);

// 40–100 %: the whole drive in 4 MiB reads when the mode is "full", else
// 1,024 spots of 1 MiB; chunks counts the reads, coverage is set when the
// scan completes.
void readSurface(ReadRun& run);

}  // namespace kel::drivetests
