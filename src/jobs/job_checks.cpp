/*
 * Builds the ready-made JobCheck closures. Each takes the listed drive record and answers nothing
 * to let the job go on, or a Refusal with an HTTP status and a message. The closures hold their
 * typed texts and sentences by value. refuseLocked holds `unlocks` and requireSameHardware holds
 * `platform` by reference, so those must outlive the checks.
 */
#include "jobs/job_checks.h"

#include <utility>

#include "jobs/confirm_code.h"
#include "jobs/fingerprint.h"
#include "jobs/identity.h"

namespace kel::jobs {
namespace {

// The listing marks protection, and an older copy of a record may not carry
// the mark: either counts.
bool isProtected(const drives::Disk& disk) { return disk.isProtected || isProtectedDrive(disk); }

}  // namespace

JobCheck refuseProtected(std::string sentence) {
  return [sentence = std::move(sentence)](const drives::Disk& disk) -> std::optional<Refusal> {
    if (!isProtected(disk)) return std::nullopt;
    return Refusal{.status = 403, .message = sentence};
  };
}

JobCheck refuseLocked(const UnlockSet& unlocks, std::string sentence) {
  return [&unlocks,
          sentence = std::move(sentence)](const drives::Disk& disk) -> std::optional<Refusal> {
    // The unlock set is asked when the check runs, not when it was built, so unlocks and locks
    // made in between count.
    if (!isProtected(disk) || unlocks.isUnlocked(disk)) return std::nullopt;
    return Refusal{.status = 403, .message = sentence};
  };
}

JobCheck requireConfirmationCode(std::string typed, std::string sentence) {
  // The sentence overload is the status-400 case of the Refusal overload.
  return requireConfirmationCode(std::move(typed),
                                 Refusal{.status = 400, .message = std::move(sentence)});
}

JobCheck requireConfirmationCode(std::string typed, Refusal refusal) {
  return [typed = std::move(typed),
          refusal = std::move(refusal)](const drives::Disk& disk) -> std::optional<Refusal> {
    if (confirmCodeMatches(typed, eraseConfirmCode(disk))) return std::nullopt;
    return refusal;
  };
}

JobCheck requireWord(std::string typed, std::string word, std::string sentence) {
  return [typed = std::move(typed), word = std::move(word),
          sentence = std::move(sentence)](const drives::Disk&) -> std::optional<Refusal> {
    // This is plain string equality, so " ERASE" or "erase" against "ERASE" is refused.
    if (typed == word) return std::nullopt;
    return Refusal{.status = 400, .message = sentence};
  };
}

JobCheck requireFingerprint(std::string fp) {
  return [fp = std::move(fp)](const drives::Disk& disk) -> std::optional<Refusal> {
    auto checked = checkFingerprint(fp, disk);
    if (checked) return std::nullopt;
    return Refusal{.status = 409, .message = checked.error().message};
  };
}

JobCheck requireSameHardware(platform::Platform& platform) {
  return [&platform](const drives::Disk& disk) -> std::optional<Refusal> {
    auto verified = verifyOrError(platform, disk);
    if (verified) return std::nullopt;
    return Refusal{.status = 409, .message = verified.error().message};
  };
}

}  // namespace kel::jobs
