#pragma once
// The checks a route lists in its JobPlan before it may change a drive, ready
// made: protection of the system drive, the typed confirmation, the
// fingerprint of the drive on screen and the identity on the hardware. Each
// route gives its own sentences; the statuses and comparison rules live here.

#include <string>

#include "jobs/job_start.h"
#include "jobs/unlock_set.h"
#include "platform/platform.h"

namespace kel::jobs {

// 403 with `sentence` when the listed drive boots or holds the system or
// Windows. For the actions an unlock never lifts (writes, erases, partition
// changes).
JobCheck refuseProtected(std::string sentence);

// 403 with `sentence` when the listed drive is protected and not unlocked at
// the moment the check runs, so a lock set since the last listing counts. For
// the read-only tests.
JobCheck refuseLocked(const UnlockSet& unlocks, std::string sentence);

// 400 with `sentence` unless `typed`, trimmed and with letter case ignored, is
// the drive's confirmation code (eraseConfirmCode).
JobCheck requireConfirmationCode(std::string typed, std::string sentence);

// Like requireConfirmationCode with a status of the route's choosing (the
// partition operations answer 403).
JobCheck requireConfirmationCode(std::string typed, Refusal refusal);

// 400 with `sentence` unless `typed` is exactly `word` ("ERASE", "SPOT",
// "BLANK"): nothing trimmed, letter case counts.
JobCheck requireWord(std::string typed, std::string word, std::string sentence);

// 409 with checkFingerprint's sentence unless `fp` is the fingerprint of the
// listed drive.
JobCheck requireFingerprint(std::string fp);

// 409 with verifyOrError's sentence unless the drive at the listed number
// still is the listed drive. Opens and reads the drive's first sectors.
// `platform` outlives the check.
JobCheck requireSameHardware(platform::Platform& platform);

}  // namespace kel::jobs
