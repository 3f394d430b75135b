#pragma once
// What the watchdog files when a job's drive stops answering: a failure record
// of the job's kind, with words meant for the buyer's decision, and the
// activity-log row where that kind writes one.

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "jobs/job_start.h"
#include "jobs/state.h"

namespace kel::jobs {

// The time a failure record covers: from the watchdog's start to the moment it
// gave up.
struct StallSpan {
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point finished;
  double seconds = 0;
};

struct StallFailure {
  // The result map of the job's kind; the record replaces the drive's entry.
  ResultMap StateData::*map = nullptr;
  // The record with the keys of its kind; keys of fields the failure does not
  // set are left out.
  nlohmann::ordered_json record;
  // Appends the kind's activity-log row to the data folder; empty for kinds
  // that log nothing. Runs after the State lock is released.
  std::function<void(const std::filesystem::path& dataFolder)> writeLog;
};

// The failure of the job `ticket` names. Modes are matched in this order:
// "selftest…", "refresh", "bench", "burnin", "sustain", "surface…", "erase…",
// "fake…", and anything else is a read test.
StallFailure stallFailure(const JobTicket& ticket, const StallSpan& span);

}  // namespace kel::jobs
