#include "drivetests/read_progress.h"

#include <gtest/gtest.h>

namespace kel::drivetests {
namespace {

TEST(ReadProgress, DetailLines) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {rateDetail(412'000'000, 1.0), "412 MB/s"},
      {rateDetail(4'194'304, 0), "4194 MB/s"},  // no time yet: 1 ms stands in
      {iopsDetail(36'000, 2.0), "18000 IOPS"},
      {iopsDetail(200, 0), "200000 IOPS"},
      {quickDetail(512, 1024, 3), "512 / 1024 spots checked · 3 errors"},
      // 380 GB left at 400 MB/s.
      {fullScanDetail(120'000'000'000, 500'000'000'000, 300, 2),
       "120.0 GB of 500.0 GB · 400 MB/s · ~15m50s left · 2 errors"},
      // Nothing read yet: the rate is 0 and the time left is taken at
      // 0.001 MB/s rather than left unknown.
      {fullScanDetail(0, 64'000'000, 0.5, 0),
       "0 MB of 64 MB · 0 MB/s · ~17h46m40s left · 0 errors"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace kel::drivetests
