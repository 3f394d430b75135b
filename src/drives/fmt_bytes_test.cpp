#include "drives/fmt_bytes.h"

#include <gtest/gtest.h>

namespace kel::drives {
namespace {

TEST(FmtBytes, DecimalUnitsAtTheirThresholds) {
  struct Case {
    std::int64_t bytes;
    const char* expected;
  } cases[] = {
      {0, "0 MB"},
      {999'999'999, "1000 MB"},
      {1'000'000'000, "1.0 GB"},
      {500'107'862'016, "500.1 GB"},
      {999'999'999'999, "1000.0 GB"},
      {1'000'000'000'000, "1.00 TB"},
      {2'000'398'934'016, "2.00 TB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(fmtBytes(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace kel::drives
