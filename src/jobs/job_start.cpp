/*
 * Gives every job route one start path. JobStarter::start looks the drive up in the shared list
 * and runs the plan's checks on that record. It then registers the job in the shared State to get
 * its generation, and hands the body and the optional watchdog to the injected worker starter.
 * When a step fails, it undoes only what the earlier steps did. startDetached is the program's
 * worker starter; it turns a failed thread creation into an error result.
 */
#include "jobs/job_start.h"

#include <system_error>
#include <thread>
#include <utility>

namespace kel::jobs {
namespace {

// Every refusal has the body {"error": message}; only the status differs.
JobAnswer refuse(int status, std::string message) {
  return JobAnswer{.status = status, .body = {{"error", std::move(message)}}};
}

}  // namespace

Result<void> startDetached(std::function<void()> work) {
  try {
    // std::thread reports a thread it cannot create by throwing std::system_error, so the catch is
    // the only way this failure is seen.
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& error) {
    return Error{.code = 0,
                 .message = std::string("no thread could be started (") + error.what() + ")"};
  }
  return {};
}

JobStarter::JobStarter(State& state, const drives::DiskList& disks, StartWorker startWorker)
    : m_state(state), m_disks(disks), m_startWorker(std::move(startWorker)) {}

JobAnswer JobStarter::start(JobPlan plan) {
  const auto disk = m_disks.find(plan.disk);
  if (!disk) return refuse(400, kUnknownDriveText);
  for (const auto& check : plan.checks) {
    if (auto refusal = check(*disk)) return refuse(refusal->status, std::move(refusal->message));
  }

  // The busy rule runs only after every check has passed, so a refused check never registers a job
  // or uses up a generation.
  const auto generation = m_state.startJob(plan.disk, plan.mode, plan.firstPhase);
  if (!generation) {
    if (plan.release) plan.release();
    return refuse(409, kBusyText);
  }

  const JobTicket ticket{.disk = *disk, .mode = plan.mode, .generation = *generation};
  // Each worker gets its own copy of the function and the ticket, so it does not depend on `plan`
  // once start returns.
  if (auto started = m_startWorker([body = plan.body, ticket] { body(ticket); }); !started) {
    // The store function is empty: the untaken job leaves no result record, and the generation
    // only removes the job this call registered.
    m_state.finishJob(plan.disk, *generation, [](StateData&) {});
    if (plan.release) plan.release();
    return refuse(500,
                  "Could not start the job: " + started.error().message + " – nothing was done.");
  }
  if (plan.watchdog) {
    if (auto started = m_startWorker([watchdog = plan.watchdog, ticket] { watchdog(ticket); });
        !started) {
      // The body cleans up as on any cancel. The generation keeps the request
      // from reaching a job started on the drive in the meantime.
      m_state.withLocked([&](StateData& data) {
        const auto job = data.jobs.find(plan.disk);
        if (job != data.jobs.end() && job->second.gen == *generation) job->second.cancel = true;
      });
      return refuse(500, "Could not watch the job for stalls: " + started.error().message +
                             " – the job was cancelled.");
    }
  }
  return JobAnswer{.status = 200, .body = {{"ok", true}}};
}

}  // namespace kel::jobs
