/*
 * Turns bytes still to move and a rate into a duration rounded to whole seconds, written as hours,
 * minutes and seconds for the progress lines.
 */
#include "drivetests/eta.h"

#include <cmath>

namespace kel::drivetests {

std::string eta(std::int64_t remainingBytes, double mbPerSecond) {
  // The negated comparison also sends a NaN rate to "?".
  if (!(mbPerSecond > 0)) return "?";
  const auto seconds = static_cast<std::int64_t>(
      std::llround(static_cast<double>(remainingBytes) / 1e6 / mbPerSecond));
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + "h";
  // Minutes are written whenever hours are, so 3,600 s gives "1h0m0s".
  if (hours > 0 || minutes > 0) text += std::to_string(minutes) + "m";
  return text + std::to_string(seconds % 60) + "s";
}

}  // namespace kel::drivetests
