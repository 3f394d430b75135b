#pragma once
// The outcome of a read test, as the results state files it and the page and
// the activity log read it.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "drives/disk.h"

namespace kel::drivetests {

struct TestResult {
  drives::Disk disk;  // the drive record as listed when the test started
  std::string mode;   // "quick" or "full"
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point finished;
  double seconds = 0;
  double seqMBps = 0;    // decimal MB per second; 0 when nothing was timed
  double randIOPS = 0;   // successful random 4 KiB reads per second
  double randLatMs = 0;  // mean time of one successful random read
  std::int64_t bytesRead = 0;  // requested by all counted reads, failed ones included
  double coverage = 0;         // per cent of the drive read by the surface phase
  int chunks = 0;              // reads issued by the surface phase
  int readErrors = 0;          // failed counted reads; -1: the drive was not read at all
  std::vector<std::int64_t> errOffsets;  // the first 20 failed reads, in the order they failed
  std::string verdict;                   // "PASS", "WARN", "FAIL" or "INCOMPLETE"
  std::vector<std::string> reasons;
  std::vector<std::string> advice;
  bool fakeSuspect = false;  // the data repeats at a power-of-two period
  std::string fakeNote;
  bool cancelled = false;
};

// {"disk", "mode", "started", "finished", "seconds", "seqMBps", "randIOPS",
// "randLatMs", "bytesRead", "coverage", "chunks", "readErrors", "errOffsets",
// "verdict", "reasons", "advice", "fakeSuspect", "fakeNote", "cancelled"}.
void to_json(nlohmann::ordered_json& out, const TestResult& result);

}  // namespace kel::drivetests
