#pragma once
// The read test: a job that reads a drive and never writes. It measures
// sequential speed in three regions and random 4 KiB reads, reads 1,024 spots
// over the whole drive ("quick") or every byte ("full"), looks for data that
// repeats at a power-of-two period, and files its result with a verdict for
// resale.

#include <filesystem>

#include "jobs/job_start.h"
#include "jobs/state.h"
#include "platform/platform.h"

namespace kel::drivetests {

// What the test works with besides its ticket; the references outlive it.
struct ReadTestServices {
  jobs::State& state;
  platform::Clock& clock;
  platform::Devices& devices;
  std::filesystem::path dataFolder;  // where the activity log lies
};

// The job body of the read test of `ticket` (mode "quick" or "full"). Reports
// progress only through setJob, gives a sign of life before and after every
// read, and checks for cancel before every read. On every way out it stamps
// the finish, judges, and files the result in `results` through finishJob
// with the ticket's generation; when that filed it and the test was not
// cancelled, it appends the activity-log row. A drive under 64 MiB is not
// read; one that cannot be opened is not read either, and its error is also
// shown on the job.
void runTest(const ReadTestServices& services, const jobs::JobTicket& ticket);

}  // namespace kel::drivetests
