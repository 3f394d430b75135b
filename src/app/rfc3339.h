#pragma once
// Time stamps as records carry them: RFC 3339 texts with the local zone's
// offset, and the local calendar reading behind them.

#include <chrono>
#include <cstdint>
#include <string>

namespace kel::app {

// A moment as a clock on the wall reads it, and how far that clock is ahead
// of UTC.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t nanosecond = 0;
  std::chrono::seconds offset{0};  // local time minus UTC
};

// The reading of `time` on a clock `offset` ahead of UTC.
LocalTime atOffset(std::chrono::system_clock::time_point time, std::chrono::seconds offset);

// The reading of `time` in the system's local zone, with the offset the zone
// had at that moment (summer time included). A moment the system cannot
// convert (the Windows C library refuses times before 1970) reads as UTC.
// Safe to call from any thread.
LocalTime localTime(std::chrono::system_clock::time_point time);

// "2026-03-05T14:07:09.5+01:00": fractional seconds with up to nine digits and
// without trailing zeros, left out when zero; "Z" for offset zero. Seconds of
// an offset are dropped, as RFC 3339 has no place for them.
std::string formatRfc3339(const LocalTime& time);

// formatRfc3339(localTime(time)): the form of every time in the JSON answers.
std::string rfc3339Local(std::chrono::system_clock::time_point time);

}  // namespace kel::app
