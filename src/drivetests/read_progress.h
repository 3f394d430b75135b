#pragma once
// What the read test shows the user while it runs: its phase names and the
// second line of each phase.

#include <cstdint>
#include <string>

namespace kel::drivetests {

inline constexpr const char* kSequentialPhase = "Sequential read speed";
inline constexpr const char* kRandomPhase = "Random 4K reads";
inline constexpr const char* kQuickPhase = "Surface sample scan";
inline constexpr const char* kFullPhase = "Full surface scan";
inline constexpr const char* kRepeatPhase = "Checking for fake capacity (read-only)";

// "412 MB/s": the average rate so far, over at least 1 ms.
std::string rateDetail(std::int64_t bytes, double seconds);
// "18234 IOPS": successful reads per second of read time, over at least 1 ms.
std::string iopsDetail(std::int64_t reads, double seconds);
// "512 / 1024 spots checked · 0 errors".
std::string quickDetail(int spot, int spots, int errors);
// "120.0 GB of 500.1 GB · 412 MB/s · ~15m51s left · 0 errors": bytes done and
// the drive's size, the average rate since the scan began (over at least
// 1 ms), the time the rest takes at that rate, and the read errors so far.
std::string fullScanDetail(std::int64_t done, std::int64_t size, double seconds, int errors);

}  // namespace kel::drivetests
