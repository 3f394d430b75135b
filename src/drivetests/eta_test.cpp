#include "drivetests/eta.h"

#include <gtest/gtest.h>

namespace kel::drivetests {
namespace {

TEST(Eta, WholeSecondsWithoutLeadingZeroUnits) {
  const struct {
    std::int64_t remaining;
    double rate;
    const char* text;
  } cases[] = {
      {3'723'000'000, 1, "1h2m3s"},  // 3,723 s
      {3'600'000'000, 1, "1h0m0s"},  // inner zero units stay
      {240'000'000, 1, "4m0s"},
      {7'000'000, 1, "7s"},
      {0, 250, "0s"},
      {1'499'000, 1, "1s"},  // rounded to the nearest second
      {1'500'000, 1, "2s"},
      {500'000'000'000, 0.001, "138888h53m20s"},  // the floor the read test puts under its rate
      {1'000'000, 0, "?"},
      {1'000'000, -3, "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eta(c.remaining, c.rate), c.text);
  }
}

}  // namespace
}  // namespace kel::drivetests
