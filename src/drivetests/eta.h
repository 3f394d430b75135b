#pragma once
// The time a long drive job still needs, as the progress lines show it.

#include <cstdint>
#include <string>

namespace kel::drivetests {

// The time to move `remainingBytes` at `mbPerSecond` (decimal MB), rounded to
// whole seconds and written as hours, minutes and seconds without leading zero
// units: "1h2m3s", "4m0s", "7s". "?" when the rate is not above zero.
std::string eta(std::int64_t remainingBytes, double mbPerSecond);

}  // namespace kel::drivetests
