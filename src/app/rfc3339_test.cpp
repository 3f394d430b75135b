/*
 * Checks formatRfc3339 over atOffset at fixed offsets: fractions, negative offsets, rollover into
 * a new year and onto a leap day, and a moment before 1970. It then checks a reading's fields one
 * by one and, on Linux, checks localTime in zones set through TZ.
 */
#include "app/rfc3339.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kel::app {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Rfc3339, FormatsAMomentAtAnOffset) {
  const sys_days march5 = 2026y / March / 5;
  const struct {
    system_clock::time_point time;
    seconds offset;
    const char* expected;
  } cases[] = {
      {march5 + 14h + 7min + 9s, 0s, "2026-03-05T14:07:09Z"},
      {march5 + 14h + 7min + 9s + 500ms, 1h, "2026-03-05T15:07:09.5+01:00"},
      {march5 + 14h + 7min + 9s + 123456789ns, -(5h + 30min),
       "2026-03-05T08:37:09.123456789-05:30"},
      {march5 + 1ns, 0s, "2026-03-05T00:00:00.000000001Z"},
      {sys_days(2026y / December / 31) + 23h + 30min, 1h, "2027-01-01T00:30:00+01:00"},
      {sys_days(2024y / February / 28) + 23h, 2h, "2024-02-29T01:00:00+02:00"},
      {sys_days(1970y / January / 1) - 750ms, 0s, "1969-12-31T23:59:59.25Z"},
  };
  // In the last case, 750 ms before 1970 floors to 23:59:59 with 250 ms left, printed as .25.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.expected);
    EXPECT_EQ(formatRfc3339(atOffset(testCase.time, testCase.offset)), testCase.expected);
  }
}

TEST(Rfc3339, ReadingAtAnOffsetKeepsTheFractionAndTheOffset) {
  // 23:59:59 plus two hours crosses midnight into 6 March at 01:59:59, and the 42 ns fraction is
  // kept.
  const auto reading = atOffset(sys_days(2026y / March / 5) + 23h + 59min + 59s + 42ns, 2h);
  EXPECT_EQ(reading.year, 2026);
  EXPECT_EQ(reading.month, 3);
  EXPECT_EQ(reading.day, 6);
  EXPECT_EQ(reading.hour, 1);
  EXPECT_EQ(reading.minute, 59);
  EXPECT_EQ(reading.second, 59);
  EXPECT_EQ(reading.nanosecond, 42);
  EXPECT_EQ(reading.offset, 2h);
}

#if defined(__linux__)
// The local zone comes from TZ; POSIX zone rules need no zone database.
class LocalZone {
 public:
  // Saves the old TZ, sets the rule and calls tzset so that the C library rereads the zone.
  explicit LocalZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) m_old = old;
    ::setenv("TZ", rule, 1);
    ::tzset();
  }
  // Restores the old TZ, or removes it when there was none.
  ~LocalZone() {
    if (m_old) {
      ::setenv("TZ", m_old->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was unset, which is not the same as TZ set to an empty text.
  std::optional<std::string> m_old;
};

// In POSIX rules the sign is reversed: CET-1 is one hour ahead of UTC and EST5 five hours behind.
// July falls in CEST at +02:00, and IST-5:30 at 20:00 UTC crosses into the next day.
TEST(Rfc3339, LocalTimeCarriesTheZoneOffsetOfThatMoment) {
  const struct {
    const char* zone;
    system_clock::time_point time;
    const char* expected;
  } cases[] = {
      {"UTC0", sys_days(2026y / January / 15) + 12h, "2026-01-15T12:00:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", sys_days(2026y / January / 15) + 12h + 250ms,
       "2026-01-15T13:00:00.25+01:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", sys_days(2026y / July / 15) + 12h,
       "2026-07-15T14:00:00+02:00"},
      {"IST-5:30", sys_days(2026y / July / 15) + 20h, "2026-07-16T01:30:00+05:30"},
      {"EST5", sys_days(2026y / July / 15) + 2h, "2026-07-14T21:00:00-05:00"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.expected);
    // One zone per iteration, restored when the case ends.
    const LocalZone zone(testCase.zone);
    EXPECT_EQ(rfc3339Local(testCase.time), testCase.expected);
  }
}
#endif

}  // namespace
}  // namespace kel::app
