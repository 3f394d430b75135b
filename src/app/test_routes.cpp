/*
 * Handles POST /api/test. It decodes the drive request, picks quick or full mode, and builds a job
 * plan with three parts: a check that refuses a protected drive the user has not unlocked, a body
 * that runs the read test, and a watchdog. JobStarter then runs the checks and starts the job, and
 * its status and body become the response.
 */
#include "app/test_routes.h"

#include <optional>
#include <string>

#include "app/data_folder.h"
#include "app/disk_request.h"
#include "app/json_response.h"
#include "drivetests/read_test_job.h"
#include "jobs/job_start.h"
#include "jobs/unlock_set.h"
#include "jobs/watchdog.h"

namespace kel::app {

void registerTestRoutes(httplib::Server& server, AppContext& context) {
  // The read test never writes, so it needs no confirmation code or
  // fingerprint; a protected drive only needs the user's unlock.
  server.Post("/api/test", [&context](const httplib::Request& request,
                                      httplib::Response& response) {
    const auto decoded = decodeDiskReq(request, response, context.disks);
    // When decoding yields nothing, the request goes no further and no job is started.
    if (!decoded) return;
    const auto mode = decoded->body.find("mode");
    // Only the exact string "full" selects the full scan; "Full", a non-string or a missing mode
    // gives quick.
    const bool full = mode != decoded->body.end() && mode->is_string() && *mode == "full";
    // The data folder is resolved once and captured by value in the body and watchdog, which run
    // after this request returns.
    const std::filesystem::path dataFolder = dataDir(context.platform.host);

    jobs::JobPlan plan{
        .disk = decoded->disk, .mode = full ? "full" : "quick", .firstPhase = "Starting"};
    // The lock state is checked against the drive the starter hands to the check.
    plan.checks = {[&context](const drives::Disk& disk) -> std::optional<jobs::Refusal> {
      if (jobs::isProtectedDrive(disk) && !context.unlocks.isUnlocked(disk)) {
        return jobs::Refusal{.status = 403, .message = kLockedForReadText};
      }
      return std::nullopt;
    }};
    plan.body = [&context, dataFolder](jobs::JobTicket ticket) {
      drivetests::runTest({.state = context.state,
                           .clock = context.platform.clock,
                           .devices = context.platform.devices,
                           .dataFolder = dataFolder},
                          ticket);
    };
    plan.watchdog = [&context, dataFolder](jobs::JobTicket ticket) {
      jobs::watchdog(context.state, context.platform.clock, dataFolder, ticket);
    };
    const jobs::JobAnswer answer =
        jobs::JobStarter(context.state, context.disks, jobs::startDetached).start(std::move(plan));
    writeJSON(response, answer.status, answer.body);
  });
}

}  // namespace kel::app
