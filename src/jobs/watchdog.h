#pragma once
// The stall watchdog: one per job, on a worker of its own. A drive that stops
// answering can block a read or write for minutes or for ever; the watchdog
// tells the user while the drive hesitates, and when the silence lasts too
// long it declares the job failed on the body's behalf, so the drive is free
// again and the stuck body's late result is dropped.

#include <filesystem>

#include "jobs/job_start.h"
#include "jobs/state.h"
#include "platform/platform.h"

namespace kel::jobs {

// Watches the job `ticket` names until the job ends or is replaced, or until
// it declares the job failed: then it stores the failure record of the job's
// kind, asks the body to stop, removes the job and writes the activity-log
// row where the kind has one (to `dataFolder`). Time comes from `clock`.
void watchdog(State& state, platform::Clock& clock, const std::filesystem::path& dataFolder,
              const JobTicket& ticket);

}  // namespace kel::jobs
