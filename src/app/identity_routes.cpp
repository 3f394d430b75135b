/*
 * Serves the identity check and the lock switch for a listed drive. /api/verify takes the drive
 * from the query and runs verifyIdentity on the listed record. When the page sends a fingerprint
 * that no longer matches, it marks the result failed and puts that mismatch first. /api/lock
 * checks the body with decodeDiskReq and then the types of the extra keys, that the drive is
 * listed and, for an unlock, the confirm word. Only then does it change the unlock set and the
 * drive's unlocked flag.
 */
#include "app/identity_routes.h"

#include <string>
#include <utility>

#include "app/disk_request.h"
#include "app/json_response.h"
#include "jobs/fingerprint.h"
#include "jobs/identity.h"
#include "jobs/job_start.h"

namespace kel::app {
namespace {

constexpr const char* kUnlockWord = "UNLOCK";

// Always answered with 200: the answer is the outcome of the check, whatever
// it found.
jobs::IDVerify verifyRequest(const httplib::Request& request, AppContext& context) {
  const auto disk = diskFromQuery(request);
  // A disk of -1 marks that no number could be read.
  if (!disk) return jobs::IDVerify{.disk = -1, .error = disk.error().message};
  const auto listed = context.disks.find(*disk);
  if (!listed) return jobs::IDVerify{.disk = *disk, .error = "unknown drive – refresh the list"};

  jobs::IDVerify verify = jobs::verifyIdentity(context.platform, *listed);
  const std::string fp = request.get_param_value("fp");
  // An empty or missing fp skips this comparison, so only a fingerprint that is given and does not
  // match fails it.
  if (!fp.empty() && !jobs::checkFingerprint(fp, *listed)) {
    verify.ok = false;
    // When the hardware could not be compared, this is the only check.
    if (!verify.checks) verify.checks.emplace();
    // It goes in at the front so the page shows it first. A mismatch therefore gives one more
    // check than a match.
    verify.checks->insert(verify.checks->begin(), jobs::IDCheck{.name = "Same drive as on screen",
                                                                .expected = fp,
                                                                .found = jobs::fingerprint(*listed),
                                                                .ok = false});
  }
  return verify;
}

// The keys /api/lock reads besides `disk`, each of its own type when present.
struct LockRequest {
  bool unlock = false;
  std::string confirm;
};

// Returns nothing when `unlock` is neither null nor a boolean, or when `confirm` or `fp` is
// neither null nor text. A null counts as absent, so the defaults false and "" stand.
std::optional<LockRequest> readLockRequest(const nlohmann::json& body) {
  LockRequest read;
  const auto unlock = body.find("unlock");
  if (unlock != body.end() && !unlock->is_null()) {
    if (!unlock->is_boolean()) return std::nullopt;
    read.unlock = unlock->get<bool>();
  }
  for (const char* key : {"confirm", "fp"}) {
    const auto text = body.find(key);
    if (text != body.end() && !text->is_null() && !text->is_string()) return std::nullopt;
  }
  if (const auto confirm = body.find("confirm"); confirm != body.end() && confirm->is_string()) {
    read.confirm = confirm->get<std::string>();
  }
  return read;
}

}  // namespace

void registerIdentityRoutes(httplib::Server& server, AppContext& context) {
  server.Get("/api/verify",
             [&context](const httplib::Request& request, httplib::Response& response) {
               writeJSON(response, 200, verifyRequest(request, context));
             });

  server.Post("/api/lock",
              [&context](const httplib::Request& request, httplib::Response& response) {
                const auto diskRequest = decodeDiskReq(request, response, context.disks);
                if (!diskRequest) return;
                const auto lockRequest = readLockRequest(diskRequest->body);
                if (!lockRequest) {
                  writeError(response, 400, kMalformed);
                  return;
                }
                const auto listed = context.disks.find(diskRequest->disk);
                if (!listed) {
                  writeError(response, 400, jobs::kUnknownDriveText);
                  return;
                }
                // Only an exact match passes, so "unlock" and " UNLOCK" are both refused. Locking
                // needs no word.
                if (lockRequest->unlock && lockRequest->confirm != kUnlockWord) {
                  writeError(response, 400, "Type UNLOCK to confirm");
                  return;
                }
                if (lockRequest->unlock) {
                  context.unlocks.unlock(*listed);
                } else {
                  context.unlocks.lock(*listed);
                }
                // The unlock set and the list each have their own lock, taken
                // one after the other.
                context.disks.update(listed->number, [&](drives::Disk& disk) {
                  // Only a protected drive is marked unlocked, and locking always clears the flag.
                  disk.unlocked = lockRequest->unlock && disk.isProtected;
                });
                writeJSON(response, 200, {{"ok", true}, {"unlocked", lockRequest->unlock}});
              });
}

}  // namespace kel::app
