/*
 * atOffset does the calendar arithmetic with std::chrono. localTime asks the C library for the
 * zone's reading under a mutex, derives the offset from it and then goes through atOffset, so both
 * give the same fields and fraction. formatRfc3339 prints such a reading, and rfc3339Local chains
 * the two.
 */
#include "app/rfc3339.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace kel::app {
namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// std::localtime hands out one buffer shared by the whole process on glibc.
std::mutex localtimeMutex;

}  // namespace

LocalTime atOffset(system_clock::time_point time, seconds offset) {
  // floor, not a cast, so moments before 1970 round down: -750 ms gives whole = -1 s and a
  // fraction of 250 ms.
  const auto whole = floor<seconds>(time);
  const auto wall = whole + offset;
  const auto day = floor<days>(wall);
  const std::chrono::year_month_day date(day);
  // The time since that day's midnight, split into hours, minutes and seconds.
  const std::chrono::hh_mm_ss clock(wall - day);
  return LocalTime{
      .year = static_cast<int>(date.year()),
      .month = static_cast<int>(static_cast<unsigned>(date.month())),
      .day = static_cast<int>(static_cast<unsigned>(date.day())),
      .hour = static_cast<int>(clock.hours().count()),
      .minute = static_cast<int>(clock.minutes().count()),
      .second = static_cast<int>(clock.seconds().count()),
      .nanosecond = std::chrono::duration_cast<nanoseconds>(time - whole).count(),
      .offset = offset,
  };
}

LocalTime localTime(system_clock::time_point time) {
  const auto whole = floor<seconds>(time);
  const std::time_t stamp = system_clock::to_time_t(whole);
  std::tm local{};
  {
    const std::lock_guard lock(localtimeMutex);
    const std::tm* converted = std::localtime(&stamp);
    if (converted == nullptr) return atOffset(time, seconds(0));
    // Copied while the lock is held, because the next call may overwrite the shared buffer.
    local = *converted;
  }
  // The offset is what the zone's calendar reading is ahead of the moment.
  const std::chrono::sys_days date =
      std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday;
  const auto wall = date + std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
                    seconds(local.tm_sec);
  // The local reading, taken as if it were UTC, minus the moment: 12:00 UTC read as 13:00 in CET
  // gives 3600 s.
  return atOffset(time, wall - whole);
}

std::string formatRfc3339(const LocalTime& time) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year,
                             time.month, time.day, time.hour, time.minute, time.second);
  std::string result(text, static_cast<std::size_t>(length));
  if (time.nanosecond != 0) {
    // Nine digits, then the trailing zeros are trimmed: 500000000 ns prints .500000000 and becomes
    // .5. The loop stops because a non-zero value has a non-zero digit.
    std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(time.nanosecond));
    std::string fraction(text);
    while (fraction.back() == '0') fraction.pop_back();
    result += fraction;
  }
  // duration_cast truncates toward zero, so -(5 h 30 min) gives -330 and prints -05:30, and
  // leftover seconds are dropped.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(time.offset).count();
  if (minutes == 0) return result + "Z";
  const long long magnitude = minutes < 0 ? -minutes : minutes;
  length = std::snprintf(text, sizeof text, "%c%02lld:%02lld", minutes < 0 ? '-' : '+',
                         magnitude / 60, magnitude % 60);
  return result + std::string(text, static_cast<std::size_t>(length));
}

std::string rfc3339Local(system_clock::time_point time) { return formatRfc3339(localTime(time)); }

}  // namespace kel::app
