// libFuzzer target: the first half of the input is a SMART READ DATA answer,
// the second half a SMART READ THRESHOLDS answer; every result is judged both
// with and without the drive's own failure verdict.

#include <cstddef>
#include <cstdint>
#include <span>

#include "health/ata_smart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = std::as_bytes(std::span(data, size));
  const std::size_t half = size / 2;
  for (bool thresholdExceeded : {false, true}) {
    kel::health::SmartInfo info;
    info.attrs = kel::health::parseATASmart(input.first(half), input.subspan(half));
    kel::health::judgeATA(info, thresholdExceeded);
  }
  return 0;
}
