/*
 * Formats the read test's progress lines; rates are averaged over at least 1 ms, so no detail
 * divides by zero or shows an unknown time left.
 */
#include "drivetests/read_progress.h"

#include <algorithm>
#include <cstdio>

#include "drives/fmt_bytes.h"
#include "drivetests/eta.h"

namespace kel::drivetests {
namespace {

// The 1 ms floor: 4,194,304 bytes over 0 s shows as 4194 MB/s.
constexpr double kShortestTime = 0.001;

double megabytesPerSecond(std::int64_t bytes, double seconds) {
  return static_cast<double>(bytes) / 1e6 / std::max(seconds, kShortestTime);
}

}  // namespace

std::string rateDetail(std::int64_t bytes, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MB/s", megabytesPerSecond(bytes, seconds));
  return text;
}

std::string iopsDetail(std::int64_t reads, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f IOPS",
                static_cast<double>(reads) / std::max(seconds, kShortestTime));
  return text;
}

std::string quickDetail(int spot, int spots, int errors) {
  char text[96];
  std::snprintf(text, sizeof text, "%d / %d spots checked · %d errors", spot, spots, errors);
  return text;
}

std::string fullScanDetail(std::int64_t done, std::int64_t size, double seconds, int errors) {
  const double rate = megabytesPerSecond(done, seconds);
  char text[192];
  std::snprintf(text, sizeof text, "%s of %s · %.0f MB/s · ~%s left · %d errors",
                drives::fmtBytes(done).c_str(), drives::fmtBytes(size).c_str(), rate,
                eta(size - done, std::max(rate, kShortestTime)).c_str(), errors);
  return text;
}

}  // namespace kel::drivetests
