#pragma once
// The fingerprint of a drive as the page showed it: a later request carries it,
// and it must still match the drive list, since Windows disk numbers move when
// drives are unplugged and plugged in.

#include <string>

#include "drives/disk.h"
#include "platform/result.h"

namespace kel::jobs {

// "number|serial|size|model".
std::string fingerprint(const drives::Disk& disk);

// Nothing when `fp` is the fingerprint of the listed record, letter case
// included; otherwise the sentence that tells the user the list changed.
Result<void> checkFingerprint(const std::string& fp, const drives::Disk& listed);

}  // namespace kel::jobs
