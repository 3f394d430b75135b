#pragma once
// The start of every job route in one place: look the drive up, run the
// route's checks in the route's order, apply the busy rule, register the job,
// start its body and its watchdog each on a worker of its own, and answer at
// once. A route adds its own checks as entries of its plan's list.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "drives/disk.h"
#include "drives/disk_list.h"
#include "jobs/state.h"
#include "platform/result.h"

namespace kel::jobs {

// Why a route does not start its job: the HTTP status and the sentence for
// the user.
struct Refusal {
  int status = 400;
  std::string message;
};

inline constexpr const char* kUnknownDriveText = "Unknown drive";
// Also the refusal of the immediate actions that register no job but may not
// run beside one.
inline constexpr const char* kBusyText = "This drive is already busy with another test";

// One check of a job route before its job is registered, given the drive's
// record as the last drive listing has it. Nothing when the drive may go ahead.
using JobCheck = std::function<std::optional<Refusal>(const drives::Disk& disk)>;

// What a job's body and its watchdog each receive: their own copy of the drive
// record, the mode and the job's generation.
struct JobTicket {
  drives::Disk disk;
  std::string mode;
  Generation generation = 0;
};

// One job route's start, filled in by its handler once the request is read.
struct JobPlan {
  int disk = 0;
  std::string mode;
  std::string firstPhase;
  // In the order the route's rules give; most routes use this order:
  // protection of the system drive (403), a usable and responsive drive,
  // the typed confirmation, the fingerprint of the drive on screen (409), the
  // identity on the hardware (409), the action's own conditions, and last the
  // preparation of the job's target (a test file), which alone may leave
  // something behind.
  std::vector<JobCheck> checks;
  // Undoes what the preparation left behind when the job does not start after
  // all checks passed (the drive is busy, or no worker could be started).
  std::function<void()> release;
  // The work, with the options it captured from the request. It calls
  // finishJob with the ticket's generation on every way out.
  std::function<void(JobTicket)> body;
  // Watches the job for stalls. Empty for the jobs that bound their work by
  // time limits of their own (partition operations, TRIM runs).
  std::function<void(JobTicket)> watchdog;
};

// The route's answer: 200 with {"ok":true}, or the refusal's status with
// {"error": sentence}. The outcome of a started job arrives through the state.
struct JobAnswer {
  int status = 200;
  nlohmann::ordered_json body;
};

// Runs `work` on a thread of its own; an error when no thread could be made.
using StartWorker = std::function<Result<void>(std::function<void()> work)>;

// The program's way to start a worker: a detached thread. A job outlives the
// request that started it, and the program ends without waiting for jobs.
Result<void> startDetached(std::function<void()> work);

class JobStarter {
 public:
  // The State and the list outlive the starter and every job started through
  // it.
  JobStarter(State& state, const drives::DiskList& disks, StartWorker startWorker);

  // Takes the drive's record from the list (400 "Unknown drive" when it is
  // not there), runs the plan's checks in order and answers the first
  // refusal, registers the job (409 kBusyText when the drive already has one,
  // after `release`), starts the body and then the watchdog each on a worker
  // of its own, and answers {"ok":true}. Holds no lock while a check runs.
  // When no worker can be made it answers 500: without a body the job is
  // taken back and `release` runs; without a watchdog the body is asked to
  // stop, since an unwatched stall would keep the drive busy for good.
  JobAnswer start(JobPlan plan);

 private:
  State& m_state;
  const drives::DiskList& m_disks;
  StartWorker m_startWorker;
};

}  // namespace kel::jobs
